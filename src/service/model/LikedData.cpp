/*
 * Maps a favourite's song and video, each from its own key, with no check that just one is
 * present.
 */
#include "service/model/LikedData.h"

#include "service/JsonReader.h"

namespace lvt {

void LikedData::mapping(const Json& object) {
    static constexpr std::array<MappingRule<LikedData>, 2> kRules{{
        {"music", read::object<&LikedData::music>},
        {"video", read::object<&LikedData::video>},
    }};
    applyMapping(*this, object, kRules);
}

}  // namespace lvt
