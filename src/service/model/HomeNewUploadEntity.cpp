/*
 * Maps the newly uploaded songs and their total, the total as an integer and the songs from
 * "music".
 */
#include "service/model/HomeNewUploadEntity.h"

#include "service/JsonReader.h"

namespace lvt {

void HomeNewUploadEntity::mapping(const Json& object) {
    static constexpr std::array<MappingRule<HomeNewUploadEntity>, 2> kRules{{
        {"new_total", read::integer<&HomeNewUploadEntity::newTotal>},
        {"music", read::list<&HomeNewUploadEntity::listMusic>},
    }};
    applyMapping(*this, object, kRules);
}

}  // namespace lvt
