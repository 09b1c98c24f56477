/*
 * Maps one chart category through a table of keys, readers and fields.
 */
#include "service/model/BXHCategoryEntity.h"

#include "service/JsonReader.h"

namespace lvt {

void BXHCategoryEntity::mapping(const Json& object) {
    // The id and level are read as texts, not numbers, and "music_info" holds the songs for
    // `listMusic`.
    static constexpr std::array<MappingRule<BXHCategoryEntity>, 5> kRules{{
        {"cat_id", read::text<&BXHCategoryEntity::catId>},
        {"title", read::text<&BXHCategoryEntity::title>},
        {"cat_level", read::text<&BXHCategoryEntity::catLevel>},
        {"cat_url", read::text<&BXHCategoryEntity::catUrl>},
        {"music_info", read::list<&BXHCategoryEntity::listMusic>},
    }};
    applyMapping(*this, object, kRules);
}

}  // namespace lvt
