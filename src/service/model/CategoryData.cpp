/*
 * Maps the three tabs of a category page, each a separate object of the same type under its own
 * key.
 */
#include "service/model/CategoryData.h"

#include "service/JsonReader.h"

namespace lvt {

void CategoryData::mapping(const Json& object) {
    static constexpr std::array<MappingRule<CategoryData>, 3> kRules{{
        {"music", read::object<&CategoryData::music>},
        {"video", read::object<&CategoryData::video>},
        {"cover", read::object<&CategoryData::cover>},
    }};
    applyMapping(*this, object, kRules);
}

}  // namespace lvt
