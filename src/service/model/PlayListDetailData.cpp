/*
 * Maps the detail of an album or playlist: one song and two lists.
 */
#include "service/model/PlayListDetailData.h"

#include "service/JsonReader.h"

namespace lvt {

// "music" is a single object here, not a list as in the home blocks; "sug" fills suggestion.
void PlayListDetailData::mapping(const Json& object) {
    static constexpr std::array<MappingRule<PlayListDetailData>, 3> kRules{{
        {"music", read::object<&PlayListDetailData::music>},
        {"playlist", read::list<&PlayListDetailData::playlist>},
        {"sug", read::list<&PlayListDetailData::suggestion>},
    }};
    applyMapping(*this, object, kRules);
}

}  // namespace lvt
