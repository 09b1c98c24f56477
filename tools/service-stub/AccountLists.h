#pragma once
// What the stub keeps for each account while it runs: the songs and videos it likes and its playlists
// (made, renamed, removed, songs added and removed), as the service would. A route of the catalogue
// names, in its "account" member, how it takes part:
//   "sign-in"          its reply signs an account in: the session id it gives ("data.sid" with "data.id",
//                      or "sid" with "user_id") stands for that user from then on;
//   "like"             a like ("type=true") or unlike ("type=false") of "music_id" of kind "type_of";
//   "music-favourites", "video-favourites"
//                      the favourites page of that kind: its "data.musicFavourite.data" (or
//                      "videoFavourite") is the account's list, "total" and "to" its count;
//   "playlists"        the account's playlists ("data"), the user's id the path's last segment;
//   "playlist-songs"   the songs of the playlist in the path's last segment ("data.list_music_video");
//   "playlist-play"    the same songs as a bare list;
//   "playlist-create"  a new playlist named "playlist_title";
//   "playlist-add"     "music_id" added to "playlist_id";
//   "playlist-edit"    "remove_music" taken out of "playlist_id", or, without it, the playlist renamed to
//                      "playlist_title";
//   "playlist-delete"  "playlist_id" removed.
// Changes answer with the route's own reply. An account's lists start as the replies of the first routes
// of their kind (its favourites, its playlists, and for each of those the songs of "playlist-songs"),
// taken when the account first needs them. A request names its account by its session id ("sid" in the
// query, or after "&sid=" in the path) once that id signed in; an id that never did is an account of its
// own; the playlists' list names its user. A liked or added song is taken from the catalogue's songs as
// `SongRecord` finds them, else kept by its id alone. Safe to use from several threads.

#include <nlohmann/json.hpp>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "service-stub/ServiceStub.h"

namespace lvt::stub {

class AccountLists {
  public:
    enum class Use {
        signIn,
        like,
        musicFavourites,
        videoFavourites,
        playlists,
        playlistSongs,
        playlistPlay,
        playlistCreate,
        playlistAdd,
        playlistEdit,
        playlistDelete,
    };
    // The use a route's "account" member names, or none.
    static std::optional<Use> useNamed(const std::string& name);
    static std::string nameOf(Use use);

    // The reply of the first route of a use, as the stub would send it; none when no route has it.
    using StartingReply = std::function<std::optional<std::string>(Use)>;
    // A song ("music") or video ("video") of the catalogue by its id, as JSON text.
    using SongRecord =
        std::function<std::optional<std::string>(const std::string& kind, const std::string& id)>;

    AccountLists(StartingReply startingReply, SongRecord songRecord);
    ~AccountLists();
    AccountLists(const AccountLists&) = delete;
    AccountLists& operator=(const AccountLists&) = delete;

    // Takes in `request` for a route of `use` whose own reply is `reply`, and gives the reply to send.
    std::string answer(Use use, const LoggedRequest& request, const std::string& reply);

  private:
    struct Account;
    struct Playlist;
    Account& accountOf(const LoggedRequest& request);
    std::vector<Playlist>& playlistsOf(Account& account);
    // The playlist of that id with its songs taken, or none.
    Playlist* playlistOf(Account& account, const std::string& id);
    std::vector<nlohmann::ordered_json>& favouritesOf(Account& account, std::size_t kind);
    // The catalogue's record of a song or video, else one of its id alone.
    nlohmann::ordered_json songOf(const std::string& kind, const std::string& key) const;
    void signIn(const std::string& reply);
    void like(const LoggedRequest& request);
    void changePlaylists(Use use, const LoggedRequest& request);

    StartingReply startingReply_;
    SongRecord songRecord_;
    std::mutex mutex_;
    std::map<std::string, std::string> users_;  // session id → user id
    std::map<std::string, std::unique_ptr<Account>> accounts_;
    std::int64_t lastPlaylistId_ = 0;
    std::int64_t lastFavouriteId_ = 0;
};

}  // namespace lvt::stub
