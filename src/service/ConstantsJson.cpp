/*
 * Builds request URLs as plain strings and sends nothing itself. Each builder starts from
 * apiBase() or staticHost(), adds a fixed path, and passes text values through component(); the
 * exceptions are the listen path in topicPlaylistSongsUrl and the dot-only codes in qrLoginUrl.
 * The class keeps no state: hosts and access code are read from the build settings on each call,
 * and only listenInfoUrl fetches the session id itself. Search URLs take one more step, from
 * searchBase through encodeSearchUrl.
 */
#include "service/ConstantsJson.h"

#include "foundation/BuildSettings.h"
#include "foundation/URLEncoding.h"
#include "service/GlobalEntity.h"
#include "service/LibsBase.h"
#include "service/StringUtils.h"

namespace lvt {

namespace {
// Yields only decimal digits and perhaps a leading minus, so numeric ids go into a URL without
// component().
std::string id(int64_t value) {
    return std::to_string(value);
}
}  // namespace

// Paths are appended without a leading slash, so the setting has to bring the final "/" or the
// host and path run together.
std::string ConstantsJson::apiBase() {
    return Foundation::BuildSettings::shared().get("api_base_url");
}

std::string ConstantsJson::staticHost() {
    return Foundation::BuildSettings::shared().get("static_host");
}

// For single values only, as separators are escaped as well: "a&b/c" becomes "a%26b%2Fc". A whole
// path or URL passed here would lose its structure.
std::string ConstantsJson::component(const std::string& value) {
    return Foundation::percentEncodeComponent(value);
}

std::string ConstantsJson::userProfileUrl(const std::string& userId, const std::string& sid) {
    return apiBase() + "user/profile/" + component(userId) + profileSidJoin + component(sid);
}

std::string ConstantsJson::artistProfileUrl(const std::string& artistId, const std::string& sid) {
    return apiBase() + "artist/profile?sid=" + component(sid) + "&artist_id=" + component(artistId) +
           "&page_music=2";
}

// The join constants carry all the punctuation between the values. With session id "ab", song "12"
// and kind "x" the result ends in "listen_info_music?sid=abs&music_id=12type=x".
std::string ConstantsJson::listenInfoUrl(const std::string& songId, const std::string& kind) {
    const std::string sid = GlobalEntity::currentSid();
    return apiBase() + "listen_info_music" + listenInfoSidPrefix + component(sid) + listenInfoMusicIdJoin +
           component(songId) + listenInfoTypeJoin + component(kind);
}

// Shared start of both search URLs. It already holds a query, so callers append further keys with
// "&".
std::string ConstantsJson::searchBase(const std::string& text) {
    return apiBase() + "search?" + "q=" + component(text) + "&" +
           "code=" + component(Foundation::BuildSettings::shared().get("access_code"));
}

// The text inside is already escaped by component(), so this pass must keep existing escapes:
// "%26" stays "%26" and does not turn into "%2526". If encoding yields an empty string, the URL is
// returned as it came.
std::string ConstantsJson::encodeSearchUrl(const std::string& url) {
    std::string encoded =
        Foundation::percentEncodeKeepingEscapes(url, Foundation::CharacterSet::urlQueryAllowed());
    return LibsBase::isEmpty(encoded) ? url : encoded;
}

std::string ConstantsJson::searchUrl(const std::string& text) {
    return encodeSearchUrl(searchBase(text) + "&rows=3");
}

// The tab type becomes part of the key: "video" with page 2 ends in "&rows=50&page_video=2". A
// blank type sends no page at all, and the URL then ends in "&".
std::string ConstantsJson::searchPageUrl(const std::string& text, const std::string& tabType, int64_t page) {
    std::string url = searchBase(text) + "&rows=50&";
    if (!StringUtils::isBlank(tabType))
        url += "page_" + component(tabType) + "=" + id(page);
    return encodeSearchUrl(url);
}

// Two similar keys: "type" carries the like state as the word true or false, while "type_of"
// carries the kind.
std::string ConstantsJson::favouriteUrl(const std::string& songKey, const std::string& sid,
                                        const std::string& kind, bool like) {
    return apiBase() + "music/favourite?sid=" + component(sid) + "&type=" + (like ? "true" : "false") +
           "&type_of=" + component(kind) + "&music_id=" + component(songKey);
}

std::string ConstantsJson::addMusicToPlaylistUrl(const std::string& sid, int64_t playlistId,
                                                 const std::string& songId, const std::string& artistId,
                                                 const std::string& artist) {
    return apiBase() + "user/playlist/add-music-playlist?sid=" + component(sid) +
           "&music_id=" + component(songId) + "&playlist_id=" + id(playlistId) +
           "&artist_id=" + component(artistId) + "&artist=" + component(artist);
}

// Sends the title along with the song to remove, so the caller has to supply the playlist's title
// even when only a song goes.
std::string ConstantsJson::editPlaylistUrl(const std::string& sid, const PlaylistTitle& title,
                                           int64_t playlistId, const std::string& songKey,
                                           const std::string& artist, const std::string& artistId) {
    return apiBase() + "user/playlist/them?submit_action=edit&playlist_title=" + component(title.text) +
           "&sid=" + component(sid) + "&playlist_id=" + id(playlistId) +
           "&remove_music=" + component(songKey) + "&remove_artist=" + component(artist) +
           "&remove_artist_id=" + component(artistId);
}

std::string ConstantsJson::createPlaylistUrl(const std::string& sid, const PlaylistTitle& title) {
    return apiBase() + "user/playlist/" + "create-playlist?sid=" + component(sid) +
           "&playlist_title=" + component(title.text);
}

// Same path and submit_action as editPlaylistUrl, but without the remove_ keys, so no song is
// named for removal.
std::string ConstantsJson::renamePlaylistUrl(const std::string& sid, int64_t playlistId,
                                             const PlaylistTitle& title) {
    return apiBase() + "user/playlist/" + "them?sid=" + component(sid) +
           "&playlist_title=" + component(title.text) + "&submit_action=edit&playlist_id=" + id(playlistId);
}

std::string ConstantsJson::deletePlaylistUrl(const std::string& sid, int64_t playlistId) {
    return apiBase() + "user/playlist/" + "delete?sid=" + component(sid) + "&playlist_id=" + id(playlistId);
}

std::string ConstantsJson::homeUrl() {
    return apiBase() + "home";
}
std::string ConstantsJson::albumPageUrl() {
    return apiBase() + "album.php?return=json";
}
std::string ConstantsJson::topicListUrl() {
    return apiBase() + "chu-de/danh-sach-chu-de";
}
std::string ConstantsJson::chartsUrl() {
    return apiBase() + "nhac-hot.html";
}
std::string ConstantsJson::categoryListUrl() {
    return apiBase() + "list_category";
}

// The defaults apply only to values that are not set. A level set to an empty string goes out
// empty, not as "1". The page is fixed at 1.
std::string ConstantsJson::categoryTabUrl(const std::optional<std::string>& categoryValue,
                                          const std::optional<std::string>& categoryLevel,
                                          const std::string& tabValue) {
    return apiBase() + "tab_category?page=1&cat_id=" + component(categoryValue.value_or("")) +
           "&cat_level=" + component(categoryLevel.value_or("1")) + "&tab=" + component(tabValue);
}

std::string ConstantsJson::albumSongsUrl(const std::string& coverId) {
    return apiBase() + "nghe-album_info_id?cover_id=" + component(coverId);
}

std::string ConstantsJson::adsPrerollUrl() {
    return apiBase() + "code_ads/ios_preroll";
}
std::string ConstantsJson::loginUrl() {
    return apiBase() + "auth/login";
}
std::string ConstantsJson::registerUrl() {
    return apiBase() + "auth/register";
}

// component() leaves dots alone, which is why these two codes need their own branch. Longer codes
// containing dots, such as "a.b", take the normal way.
std::string ConstantsJson::qrLoginUrl(const std::string& code) {
    // A segment of dots alone would be resolved away as "." or "..": its dots go encoded.
    if (code == "." || code == "..")
        return apiBase() + "user/qr_code/login/" + (code == "." ? "%2E" : "%2E%2E");
    return apiBase() + "user/qr_code/login/" + component(code);
}

std::string ConstantsJson::socialLoginUrl(const std::string& provider, const std::string& token,
                                          const std::string& driver) {
    return apiBase() + "auth/login/" + component(provider) + "?token=" + component(token) +
           "&driver=" + component(driver);
}

std::string ConstantsJson::logoutUrl(const std::string& sid, const std::string& userId) {
    return apiBase() + "login.php?logout=true&sid=" + component(sid) + "&user_id=" + component(userId) +
           "&code=" + component(Foundation::BuildSettings::shared().get("access_code"));
}

std::string ConstantsJson::upgradeUrl(const std::string& versionText) {
    return apiBase() + "upgrade.php?" + "version=" + component(versionText) + "&device=" + "ios";
}

// The kind is part of the path: "music" gives "user/music_favourite?sid=".
std::string ConstantsJson::userFavouritesUrl(const std::string& kind, const std::string& sid,
                                             const std::string& userId) {
    return apiBase() + "user/" + component(kind) + "_favourite?sid=" + component(sid) +
           "&per_page=1&user_id=" + component(userId);
}

std::string ConstantsJson::historyListenUrl(const std::string& sid) {
    return apiBase() + "music/history_listen?sid=" + component(sid);
}

std::string ConstantsJson::userPlaylistsUrl(const std::string& userId) {
    return apiBase() + "user/playlist/" + component(userId);
}

std::string ConstantsJson::topicPlaylistsUrl(const std::string& topicId) {
    return apiBase() + "chu-de/" + component(topicId);
}

std::string ConstantsJson::userPlaylistDetailUrl(int64_t playlistId, const std::string& sid) {
    return apiBase() + "user/playlist/cap-nhat/" + id(playlistId) + "?sid=" + component(sid);
}

// Same path as userPlaylistDetailUrl, differing only in the join: playlist 7 and session id "ab"
// give "cap-nhat/7&sid=ab" here and "cap-nhat/7?sid=ab" there.
std::string ConstantsJson::userPlaylistSongsToPlayUrl(int64_t playlistId, const std::string& sid) {
    return apiBase() + "user/playlist/cap-nhat/" + id(playlistId) + playlistSongsToPlaySidJoin +
           component(sid);
}

// The listen path is expected to bring its own leading "/", so one final slash is taken off the
// base to avoid a double one: a base ending in "v1/" and the path "/a b" give "v1/a%20b". A path
// without that slash would fuse with the base. Escapes already in the path are kept, and its "/",
// "?" and "&" stay as separators, which component() would destroy.
std::string ConstantsJson::topicPlaylistSongsUrl(const std::string& playlistUrl) {
    std::string base = apiBase();
    if (!base.empty() && base.back() == '/')
        base.pop_back();
    return base +
           Foundation::percentEncodeKeepingEscapes(playlistUrl, Foundation::CharacterSet::urlQueryAllowed());
}

std::string ConstantsJson::aboutPageUrl(const std::string& versionText) {
    return staticHost() + "app/gioithieu.php?v=" + component(versionText);
}

// The order is fixed as Vietnam, US/UK, Korea, Japan. The array carries no labels, so a caller
// picking by index depends on it.
std::array<std::string, 4> ConstantsJson::chartBannerUrls() {
    const std::string base = staticHost() + "images/bxh/";
    return {base + "BXH_Vietnam_245x140.png", base + "BXH_Usuk_245x140.png", base + "BXH_Korea_245x140.png",
            base + "BXH_Japan_245x140.png"};
}

}  // namespace lvt
