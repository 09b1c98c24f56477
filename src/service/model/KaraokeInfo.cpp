/*
 * Reads the karaoke text as it is, without parsing its time codes.
 */
#include "service/model/KaraokeInfo.h"

#include "service/JsonReader.h"

namespace lvt {

void KaraokeInfo::mapping(const Json& object) {
    JsonReader::text(JsonReader::member(object, "music_lyric_karaoke"), musicKara);
}

}  // namespace lvt
