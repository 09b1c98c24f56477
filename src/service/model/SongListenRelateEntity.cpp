/*
 * Maps a block of related songs: "music_list" becomes the song list, while "music_total" stays
 * text and is not compared with the list's length.
 */
#include "service/model/SongListenRelateEntity.h"

#include "service/JsonReader.h"

namespace lvt {

void SongListenRelateEntity::mapping(const Json& object) {
    static constexpr std::array<MappingRule<SongListenRelateEntity>, 2> kRules{{
        {"music_total", read::text<&SongListenRelateEntity::musicTotal>},
        {"music_list", read::list<&SongListenRelateEntity::listSong>},
    }};
    applyMapping(*this, object, kRules);
}

}  // namespace lvt
