#pragma once
// The URLs of the service's requests, on the API base URL of the build settings (ending with "/").
//
// Every value inserted into a URL (ids, texts typed by the user, tokens, codes, the session id) is
// per-cent encoded as one component: only ASCII letters, digits and "-._~" stay, so a value can never
// add a query key or change the path. Ids, digits and letters come out as they are, Vietnamese text as
// the escapes of its UTF-8 bytes.
//
// A few URLs join their parts in ways the live service reads as they are; those joins are kept
// byte-exact (see the constants below).

#include <array>
#include <cstdint>
#include <optional>
#include <string>

namespace lvt {

// The title of a playlist, kept apart from ids so that the two cannot be swapped in a call.
struct PlaylistTitle {
    std::string text;
};

class ConstantsJson {
  public:
    ConstantsJson() = delete;

    // The profile URL has no "?": the session id follows the user id in the path.
    static constexpr const char* profileSidJoin = "&sid=";
    // The listen-information query: "?sid=" + sid + "s&music_id=" + song id + "type=" + kind.
    static constexpr const char* listenInfoSidPrefix = "?sid=";
    static constexpr const char* listenInfoMusicIdJoin = "s&music_id=";
    static constexpr const char* listenInfoTypeJoin = "type=";
    // The songs of an online playlist to play from the list: the session id is joined with "&".
    static constexpr const char* playlistSongsToPlaySidJoin = "&sid=";

    static std::string apiBase();
    // The static web content's host, ending with "/".
    static std::string staticHost();
    // One value as a URL component.
    static std::string component(const std::string& value);

    // Builders of the shared requests.
    static std::string userProfileUrl(const std::string& userId, const std::string& sid);
    static std::string artistProfileUrl(const std::string& artistId, const std::string& sid);
    // Takes the session id of the current user itself (after its profile refresh).
    static std::string listenInfoUrl(const std::string& songId, const std::string& kind);
    static std::string searchUrl(const std::string& text);
    static std::string searchPageUrl(const std::string& text, const std::string& tabType, int64_t page);
    static std::string favouriteUrl(const std::string& songKey, const std::string& sid,
                                    const std::string& kind, bool like);
    static std::string addMusicToPlaylistUrl(const std::string& sid, int64_t playlistId,
                                             const std::string& songId, const std::string& artistId,
                                             const std::string& artist);
    static std::string editPlaylistUrl(const std::string& sid, const PlaylistTitle& title, int64_t playlistId,
                                       const std::string& songKey, const std::string& artist,
                                       const std::string& artistId);
    static std::string createPlaylistUrl(const std::string& sid, const PlaylistTitle& title);
    static std::string renamePlaylistUrl(const std::string& sid, int64_t playlistId,
                                         const PlaylistTitle& title);
    static std::string deletePlaylistUrl(const std::string& sid, int64_t playlistId);

    // Catalogue and browsing.
    static std::string homeUrl();
    static std::string albumPageUrl();
    static std::string topicListUrl();
    static std::string chartsUrl();
    static std::string categoryListUrl();
    // A category value that is not set goes as the empty text, a level that is not set as "1".
    static std::string categoryTabUrl(const std::optional<std::string>& categoryValue,
                                      const std::optional<std::string>& categoryLevel,
                                      const std::string& tabValue);
    static std::string albumSongsUrl(const std::string& coverId);
    static std::string adsPrerollUrl();

    // Account.
    static std::string loginUrl();
    static std::string registerUrl();
    static std::string qrLoginUrl(const std::string& code);
    // provider "facebook" or "google"; driver the device model name, or "iOS".
    static std::string socialLoginUrl(const std::string& provider, const std::string& token,
                                      const std::string& driver);
    static std::string logoutUrl(const std::string& sid, const std::string& userId);
    static std::string upgradeUrl(const std::string& versionText);

    // Favourites, history and playlists.
    static std::string userFavouritesUrl(const std::string& kind, const std::string& sid,
                                         const std::string& userId);
    static std::string historyListenUrl(const std::string& sid);
    static std::string userPlaylistsUrl(const std::string& userId);
    static std::string topicPlaylistsUrl(const std::string& topicId);
    static std::string userPlaylistDetailUrl(int64_t playlistId, const std::string& sid);
    static std::string userPlaylistSongsToPlayUrl(int64_t playlistId, const std::string& sid);
    // The playlist's listen path, as the service gave it, on the API base without its final "/".
    static std::string topicPlaylistSongsUrl(const std::string& playlistUrl);

    // Static web content.
    static std::string aboutPageUrl(const std::string& versionText);
    static std::array<std::string, 4> chartBannerUrls();

  private:
    static std::string searchBase(const std::string& text);
    // The whole search URL made safe for the wire, keeping its escapes.
    static std::string encodeSearchUrl(const std::string& url);
};

}  // namespace lvt
