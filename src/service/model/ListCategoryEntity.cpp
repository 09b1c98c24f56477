/*
 * Maps the category reply: the base part first, then the tree under "data".
 */
#include "service/model/ListCategoryEntity.h"

#include "service/JsonReader.h"

namespace lvt {

void ListCategoryEntity::mapping(const Json& object) {
    BaseEntity::mapping(object);
    JsonReader::object(JsonReader::member(object, "data"), data);
}

}  // namespace lvt
