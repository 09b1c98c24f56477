/*
 * Maps the topic reply, whose "data" is the list itself, without an object around it.
 */
#include "service/model/ListTopicEntity.h"

#include "service/JsonReader.h"

namespace lvt {

void ListTopicEntity::mapping(const Json& object) {
    BaseEntity::mapping(object);
    JsonReader::list(JsonReader::member(object, "data"), data);
}

}  // namespace lvt
