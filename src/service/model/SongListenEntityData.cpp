/*
 * Reads the song from "music" and the suggested next songs from "sug", independently of each
 * other.
 */
#include "service/model/SongListenEntityData.h"

#include "service/JsonReader.h"

namespace lvt {

void SongListenEntityData::mapping(const Json& object) {
    JsonReader::object(JsonReader::member(object, "music"), music);
    JsonReader::list(JsonReader::member(object, "sug"), _sugessgion);
}

}  // namespace lvt
