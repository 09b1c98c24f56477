/*
 * Fills the optional song list from the "data" member.
 */
#include "service/model/ArtistMusicList.h"

#include "service/JsonReader.h"

namespace lvt {

void ArtistMusicList::mapping(const Json& object) {
    JsonReader::list(JsonReader::member(object, "data"), data);
}

}  // namespace lvt
