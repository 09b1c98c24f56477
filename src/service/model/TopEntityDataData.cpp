/*
 * Maps one chart: its title and address as text, and its "music" and "video" entries as two lists
 * of the same song record type.
 */
#include "service/model/TopEntityDataData.h"

#include "service/JsonReader.h"

namespace lvt {

void TopEntityDataData::mapping(const Json& object) {
    static constexpr std::array<MappingRule<TopEntityDataData>, 4> kRules{{
        {"cat_name", read::text<&TopEntityDataData::catName>},
        {"cat_url", read::text<&TopEntityDataData::catUrl>},
        {"music", read::list<&TopEntityDataData::music>},
        {"video", read::list<&TopEntityDataData::video>},
    }};
    applyMapping(*this, object, kRules);
}

}  // namespace lvt
