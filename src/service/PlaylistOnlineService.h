#pragma once
// The lists of online playlists (the user's and a topic's) and the commands that create, rename and
// delete the user's playlists. Every operation takes the complete URL (see ConstantsJson) and returns its
// task at once.
//
// A list whose request fails ends cancelled; a reply that is not the expected JSON object fails with the
// unreadable-reply error. A command ends as the request layer's task did (cancelled for an empty URL,
// failed with its error), else with the reply's JSON value.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "service/Mappable.h"
#include "service/model/PlaylistEntity.h"
#include "tasks/Task.h"

namespace lvt {

using PlaylistList = std::vector<std::shared_ptr<PlaylistEntity>>;

class PlaylistOnlineService {
  public:
    static PlaylistOnlineService& shared();

    // "user/playlist/" + user id: the reply's `data`.
    Tasks::Task<PlaylistList> loadUserPlaylists(const std::string& url) const;
    // "chu-de/" + topic id: the `playlist` list of the reply's `data`, empty without `data`.
    Tasks::Task<PlaylistList> loadTopicPlaylists(const std::string& url) const;
    // Creation or renaming.
    Tasks::Task<Json> savePlaylist(const std::string& url) const;
    Tasks::Task<Json> deletePlaylist(const std::string& url) const;

    // Sends a GET through the plain client and hands the reply text to `parser`, which gives the list or
    // none when the text does not map.
    static Tasks::Task<PlaylistList> loadPlaylists(
        const std::string& url, std::function<std::optional<PlaylistList>(const std::string&)> parser);
    // POST through the request layer with no parameters and the 30-second time-out.
    static Tasks::Task<Json> postPlaylistCommand(const std::string& url);

  private:
    PlaylistOnlineService() = default;
};

}  // namespace lvt
