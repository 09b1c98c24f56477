/*
 * Maps a playlist sent by the service, with second keys for its title and address.
 */
#include "service/model/PlaylistEntity.h"

#include "service/JsonReader.h"
#include "service/StringUtils.h"

namespace lvt {

// The fields id, name, num_song and isPlaylistOnline have no rule here, so mapping leaves them as
// they were.
void PlaylistEntity::mapping(const Json& object) {
    using P = PlaylistEntity;
    static constexpr std::array<MappingRule<PlaylistEntity>, 8> kRules{{
        {"playlist_id", read::integerOrText<&P::playlistId>},
        {"playlist_cat_id", read::integerOrText<&P::playlistCatId>},
        {"playlist_cat_level", read::integerOrText<&P::playlistCatLevel>},
        {"playlist_title", read::text<&P::playlistTitle>},
        {"playlist_desc", read::text<&P::playlistDesc>},
        {"playlist_cover_url", read::text<&P::playlistCover>},
        {"playlist_music_total", read::text<&P::playlistMusicTotal>},
        {"playlist_listen_url", read::text<&P::playlistUrl>},
    }};
    applyMapping(*this, object, kRules);
    // Must follow applyMapping, since it tests the title just read. With a "playlist_title" of
    // spaces and a "title" of "Hits", the title becomes "Hits"; a title that is not blank is kept.
    if (StringUtils::isBlank(playlistTitle))
        JsonReader::text(JsonReader::member(object, "title"), playlistTitle);
    if (StringUtils::isBlank(playlistUrl))
        JsonReader::text(JsonReader::member(object, "url"), playlistUrl);
}

}  // namespace lvt
