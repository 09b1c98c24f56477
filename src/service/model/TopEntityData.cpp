#include "service/model/TopEntityData.h"

#include "service/JsonReader.h"

namespace lvt {

void TopEntityData::mapping(const Json& object) {
    static constexpr std::array<MappingRule<TopEntityData>, 2> kRules{{
        {"dataBxh", read::map<&TopEntityData::dataBxh>},
        {"titleBxh", read::text<&TopEntityData::titleBxh>},
    }};
    applyMapping(*this, object, kRules);
}

}  // namespace lvt
