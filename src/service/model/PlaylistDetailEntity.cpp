/*
 * Maps the detail reply: the base part first, then the songs' object under "data".
 */
#include "service/model/PlaylistDetailEntity.h"

#include "service/JsonReader.h"

namespace lvt {

void PlaylistDetailEntity::mapping(const Json& object) {
    BaseEntity::mapping(object);
    JsonReader::object(JsonReader::member(object, "data"), data);
}

}  // namespace lvt
