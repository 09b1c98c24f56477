/*
 * Reads the base reply's fields, then the "data" list of history songs.
 */
#include "service/model/SongHistoryEntity.h"

#include "service/JsonReader.h"

namespace lvt {

void SongHistoryEntity::mapping(const Json& object) {
    BaseEntity::mapping(object);
    JsonReader::list(JsonReader::member(object, "data"), data);
}

}  // namespace lvt
