/*
 * Fills a category's new songs and their total from one JSON object through a table of
 * key-to-member rules.
 */
#include "service/model/CategoryNewEntity.h"

#include "service/JsonReader.h"

namespace lvt {

// The songs come under "music", the same key the hot block uses, so only the total's key differs.
void CategoryNewEntity::mapping(const Json& object) {
    static constexpr std::array<MappingRule<CategoryNewEntity>, 2> kRules{{
        {"new_total", read::text<&CategoryNewEntity::newTotal>},
        {"music", read::list<&CategoryNewEntity::listNew>},
    }};
    applyMapping(*this, object, kRules);
}

}  // namespace lvt
