/*
 * Maps the most downloaded songs and their total, the total as an integer and the songs from
 * "music".
 */
#include "service/model/HomeNewDownLoadEntity.h"

#include "service/JsonReader.h"

namespace lvt {

void HomeNewDownLoadEntity::mapping(const Json& object) {
    static constexpr std::array<MappingRule<HomeNewDownLoadEntity>, 2> kRules{{
        {"download_total", read::integer<&HomeNewDownLoadEntity::downloadTotal>},
        {"music", read::list<&HomeNewDownLoadEntity::listMusic>},
    }};
    applyMapping(*this, object, kRules);
}

}  // namespace lvt
