/*
 * Maps the shared envelope first, then the "data" object.
 */
#include "service/model/AdsEntity.h"

#include "service/JsonReader.h"

namespace lvt {

void AdsEntity::mapping(const Json& object) {
    BaseEntity::mapping(object);
    JsonReader::object(JsonReader::member(object, "data"), data);
}

}  // namespace lvt
