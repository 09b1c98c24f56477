/*
 * Reads the base reply's fields, then "data" as one nested favourites object.
 */
#include "service/model/SongLikeEntity.h"

#include "service/JsonReader.h"

namespace lvt {

void SongLikeEntity::mapping(const Json& object) {
    BaseEntity::mapping(object);
    JsonReader::object(JsonReader::member(object, "data"), data);
}

}  // namespace lvt
