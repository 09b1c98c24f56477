/*
 * Reads the base reply's fields, then "data" as the playlist's song holder.
 */
#include "service/model/UserPlaylistEntity.h"

#include "service/JsonReader.h"

namespace lvt {

void UserPlaylistEntity::mapping(const Json& object) {
    BaseEntity::mapping(object);
    JsonReader::object(JsonReader::member(object, "data"), data);
}

}  // namespace lvt
