/*
 * Maps the reply with a topic's playlists: the base part, then the object under "data".
 */
#include "service/model/ListPlayListEntity.h"

#include "service/JsonReader.h"

namespace lvt {

void ListPlayListEntity::mapping(const Json& object) {
    BaseEntity::mapping(object);
    JsonReader::object(JsonReader::member(object, "data"), data);
}

}  // namespace lvt
