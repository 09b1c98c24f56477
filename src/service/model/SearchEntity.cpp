/*
 * Maps the search reply: the base part, then the result tabs under "data".
 */
#include "service/model/SearchEntity.h"

#include "service/JsonReader.h"

namespace lvt {

void SearchEntity::mapping(const Json& object) {
    // This override replaces the base mapping, so without the call the base part would stay
    // unread.
    BaseEntity::mapping(object);
    JsonReader::object(JsonReader::member(object, "data"), data);
}

}  // namespace lvt
