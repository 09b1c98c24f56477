/*
 * Fills a song record from the service's JSON through one key table and answers what is derived
 * from it: the file URL for a quality, the kind and the numeric key. Mapping copies the keys
 * first, then sets the album and artist flags from the copied text. The file list it fills is the
 * source of the per-quality getters, which keep their first answer in `urls_`, so a getter should
 * be called only once the list is in place.
 */
#include "service/model/SongEntity.h"

#include "service/JsonReader.h"
#include "service/StringUtils.h"

namespace lvt {

namespace {

using S = SongEntity;

// The service's keys of a song record, in one pass. "album_aritst" and "music_deleted" are spelled as the
// service sends them.
constexpr std::array<MappingRule<SongEntity>, 63> kSongRules{{
    {"music_id", read::textOrNumber<&S::musicId>},
    {"cat_id", read::text<&S::catId>},
    {"cat_level", read::text<&S::catLevel>},
    {"cat_sublevel", read::text<&S::catSubLevel>},
    {"music_title_url", read::text<&S::musicTitleUrl>},
    {"music_artist", read::text<&S::musicArtist>},
    {"music_album", read::text<&S::musicAlbum>},
    {"music_album_id", read::text<&S::musicAlbumId>},
    {"music_year", read::text<&S::musicYear>},
    {"music_bitrate", read::text<&S::musicBitrate>},
    {"music_length", read::text<&S::musicLength>},
    {"music_tracklist", read::text<&S::musicTrackList>},
    {"cover_img", read::text<&S::coverImg>},
    {"id", read::textOrNumber<&S::id>},
    {"music_title", read::text<&S::musicTitle>},
    {"music_width", read::text<&S::musicWidth>},
    {"music_height", read::text<&S::musicHeight>},
    {"thumbnail_url", read::text<&S::thumbnailUrl>},
    {"thumbnail", read::text<&S::thumbnail>},
    {"artist_face_url", read::text<&S::artistFaceUrl>},
    {"music_downloads", read::text<&S::musicDownloads>},
    {"music_listen", read::text<&S::musicListen>},
    {"music_track_id", read::text<&S::musicTrackId>},
    {"music_shortlyric", read::text<&S::musicShortLyric>},
    {"music_thumbs_time", read::text<&S::musicThumbsTime>},
    {"cat_custom", read::text<&S::catCustom>},
    {"music_downloads_today", read::text<&S::musicDownloadToday>},
    {"music_deleted", read::text<&S::musicDelete>},
    {"cover_id", read::textOrNumber<&S::coverId>},
    {"music_composer", read::text<&S::musicComposer>},
    {"music_production", read::text<&S::musicProduction>},
    {"music_time", read::text<&S::musicTime>},
    {"music_username", read::text<&S::musicUserName>},
    {"music_lyric", read::text<&S::musicLyric>},
    {"music_img_height", read::text<&S::musicImgHeight>},
    {"music_img_width", read::text<&S::musicImgWidth>},
    {"music_img", read::text<&S::musicImg>},
    {"video_thumbnail", read::text<&S::videoThumbnail>},
    {"video_preview", read::text<&S::videoPreview>},
    {"album_url", read::text<&S::albumUrl>},
    {"album_cover", read::textOrNumber<&S::albumCover>},
    {"music_cover", read::textOrNumber<&S::musicCover>},
    {"type", read::textOrNumber<&S::type>},
    {"music_artist_id", read::textOrNumber<&S::musicArtistId>},
    {"full_url", read::text<&S::fullUrl>},
    {"music_genre", read::text<&S::musicGenre>},
    {"preview_url", read::text<&S::previewUrl>},
    {"preview_img", read::text<&S::previewImg>},
    {"music_kara", read::object<&S::musicKara>},
    {"file_urls", read::list<&S::fileUrls>},
    {"cover_url", read::text<&S::coverUrl>},
    {"cover_thumb_url", read::text<&S::coverThumb>},
    {"cover_html", read::text<&S::coverHtml>},
    {"video_cover", read::textOrNumber<&S::videoCover>},
    {"video_title", read::textOrNumber<&S::videoTitle>},
    {"video_artist", read::textOrNumber<&S::videoArtist>},
    {"album_aritst", read::textOrNumber<&S::albumArtist>},
    {"cover_image", read::textOrNumber<&S::coverImage>},
    {"video_id", read::textOrNumber<&S::videoId>},
    {"artist_id", read::textOrNumber<&S::artistId>},
    {"artist_nickname", read::textOrNumber<&S::artistName>},
    {"artist_cover", read::textOrNumber<&S::artistCover>},
    {"artist_avatar", read::textOrNumber<&S::artistAvatar>},
}};

// The label each per-quality URL looks up, by Quality. The plain `fileUrl` is the 128 kbps file.
constexpr std::string_view kQualityLabels[] = {"128kbps", "32kbps", "320kbps", "m4a",  "flac",
                                               "180p",    "360p",   "720p",    "1080p"};

}  // namespace

// The parameters share their names with fields; inside std::move the names mean the parameters.
// Fields not listed here keep the defaults of the header.
SongEntity::SongEntity(std::string musicTitle, std::string musicArtist, std::string musicBitrate)
    : musicArtist(std::move(musicArtist)),
      musicBitrate(std::move(musicBitrate)),
      musicTitle(std::move(musicTitle)) {}

void SongEntity::mapping(const Json& object) {
    applyMapping(*this, object, kSongRules);
    // Both flags come from text that the table has just written, so they must follow applyMapping;
    // they are set afresh on each mapping.
    isAlbum = !StringUtils::isBlank(albumUrl);
    isArtist = !StringUtils::isBlank(artistId);
}

// A label that is not found falls back to the first file: with files labelled "320kbps" and
// "128kbps", asking for "flac" gives the 320kbps URL, so a URL coming back is no proof that the
// quality exists. Null entries are passed over in the search, and a null first entry gives an
// empty text.
std::string SongEntity::urlForLabel(std::string_view label) const {
    if (fileUrls.empty())
        return {};
    for (const auto& file : fileUrls)
        if (file && file->label == label)
            return file->url;
    return fileUrls.front() ? fileUrls.front()->url : std::string();
}

std::string SongEntity::cachedUrl(Quality quality) const {
    // The enum value is the index into both `urls_` and `kQualityLabels`, so the enum and the
    // labels must keep the same order. An unset optional means not looked up yet, while an empty
    // string is a kept answer: a read before `fileUrls` is filled goes on giving an empty text
    // until a setter replaces it. This const method writes `urls_`, so threads sharing a record
    // must not race on a first read.
    std::optional<std::string>& kept = urls_[static_cast<std::size_t>(quality)];
    if (!kept)
        kept = urlForLabel(kQualityLabels[static_cast<std::size_t>(quality)]);
    return *kept;
}

std::string SongEntity::kindText() const {
    if (!StringUtils::isBlank(type))
        return type;
    // Only the exact text "1" counts as a video; an empty `catId` or "01" gives "music".
    return catId == "1" ? "video" : "music";
}

std::string SongEntity::keyId() const {
    // The search stops at the first candidate that is not blank: with `id` blank, `musicId` "a12"
    // and `videoId` "7", the key is "12".
    for (const std::string* candidate : {&id, &musicId, &videoId, &artistId})
        if (!StringUtils::isBlank(*candidate))
            return StringUtils::numericCharacters(*candidate);
    return {};
}

}  // namespace lvt
