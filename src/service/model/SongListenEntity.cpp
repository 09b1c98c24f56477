/*
 * Reads message, code and data itself, since this reply derives from Mappable and has no base
 * mapping to call.
 */
#include "service/model/SongListenEntity.h"

#include "service/JsonReader.h"

namespace lvt {

void SongListenEntity::mapping(const Json& object) {
    JsonReader::text(JsonReader::member(object, "message"), message);
    JsonReader::integer(JsonReader::member(object, "code"), code);
    JsonReader::object(JsonReader::member(object, "data"), data);
}

}  // namespace lvt
