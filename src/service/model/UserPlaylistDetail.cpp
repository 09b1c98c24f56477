/*
 * Reads the playlist's songs from "list_music_video", the one key used here.
 */
#include "service/model/UserPlaylistDetail.h"

#include "service/JsonReader.h"

namespace lvt {

void UserPlaylistDetail::mapping(const Json& object) {
    JsonReader::list(JsonReader::member(object, "list_music_video"), songs);
}

}  // namespace lvt
