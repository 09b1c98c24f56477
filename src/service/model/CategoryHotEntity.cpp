/*
 * Fills a category's hot songs and their total from one JSON object through a table of
 * key-to-member rules.
 */
#include "service/model/CategoryHotEntity.h"

#include "service/JsonReader.h"

namespace lvt {

// The total is read as text and is not compared with the length of the list.
void CategoryHotEntity::mapping(const Json& object) {
    static constexpr std::array<MappingRule<CategoryHotEntity>, 2> kRules{{
        {"hot_total", read::text<&CategoryHotEntity::hotTotal>},
        {"music", read::list<&CategoryHotEntity::listHot>},
    }};
    applyMapping(*this, object, kRules);
}

}  // namespace lvt
