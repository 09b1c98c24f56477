/*
 * Maps the user's playlists, read straight from "data" as a list.
 */
#include "service/model/ListUserPlayList.h"

#include "service/JsonReader.h"

namespace lvt {

void ListUserPlayList::mapping(const Json& object) {
    BaseEntity::mapping(object);
    JsonReader::list(JsonReader::member(object, "data"), data);
}

}  // namespace lvt
