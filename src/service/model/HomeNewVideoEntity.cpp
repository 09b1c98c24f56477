/*
 * Maps the new videos and their total; the videos become song entities, like the audio blocks'
 * entries.
 */
#include "service/model/HomeNewVideoEntity.h"

#include "service/JsonReader.h"

namespace lvt {

void HomeNewVideoEntity::mapping(const Json& object) {
    static constexpr std::array<MappingRule<HomeNewVideoEntity>, 2> kRules{{
        {"new_video_total", read::integer<&HomeNewVideoEntity::newVideoTotal>},
        {"music", read::list<&HomeNewVideoEntity::listVideo>},
    }};
    applyMapping(*this, object, kRules);
}

}  // namespace lvt
