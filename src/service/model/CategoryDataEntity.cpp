/*
 * Maps the envelope first, then the page parts under "data".
 */
#include "service/model/CategoryDataEntity.h"

#include "service/JsonReader.h"

namespace lvt {

void CategoryDataEntity::mapping(const Json& object) {
    BaseEntity::mapping(object);
    JsonReader::object(JsonReader::member(object, "data"), data);
}

}  // namespace lvt
