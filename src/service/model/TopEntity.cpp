/*
 * Reads the base reply's fields, then "data" as the object holding the charts.
 */
#include "service/model/TopEntity.h"

#include "service/JsonReader.h"

namespace lvt {

void TopEntity::mapping(const Json& object) {
    BaseEntity::mapping(object);
    JsonReader::object(JsonReader::member(object, "data"), data);
}

}  // namespace lvt
