/*
 * Maps the home reply whole, reading code and message here because the class derives from Mappable
 * and not from BaseEntity.
 */
#include "service/model/HomeEntity.h"

#include "service/JsonReader.h"

namespace lvt {

void HomeEntity::mapping(const Json& object) {
    static constexpr std::array<MappingRule<HomeEntity>, 3> kRules{{
        {"code", read::integer<&HomeEntity::code>},
        {"data", read::object<&HomeEntity::data>},
        {"message", read::text<&HomeEntity::message>},
    }};
    applyMapping(*this, object, kRules);
}

}  // namespace lvt
