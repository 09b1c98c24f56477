/*
 * Maps the envelope first, then the profile under "data".
 */
#include "service/model/ArtistProfileEntity.h"

#include "service/JsonReader.h"

namespace lvt {

void ArtistProfileEntity::mapping(const Json& object) {
    BaseEntity::mapping(object);
    JsonReader::object(JsonReader::member(object, "data"), data);
}

}  // namespace lvt
