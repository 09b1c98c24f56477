#pragma once
// The songs of one of the user's online playlists, and the commands that add a song to a playlist or
// remove one. Outcomes as in PlaylistOnlineService.

#include <memory>
#include <string>
#include <vector>

#include "service/Mappable.h"
#include "service/model/SongEntity.h"
#include "tasks/Task.h"

namespace lvt {

using SongList = SongList;

class PlaylistOnlineDetailService {
  public:
    static PlaylistOnlineDetailService& shared();

    // "user/playlist/cap-nhat/" + playlist id + "?sid=" + sid: the `songs` of the reply's `data`, empty
    // without `data`.
    Tasks::Task<SongList> loadSongs(const std::string& url) const;
    // Adds one song: the reply is an object with "return" (done) or "error".
    Tasks::Task<Json> addMusic(const std::string& url) const;
    // Removes one song.
    Tasks::Task<Json> editPlaylist(const std::string& url) const;

  private:
    PlaylistOnlineDetailService() = default;
};

}  // namespace lvt
