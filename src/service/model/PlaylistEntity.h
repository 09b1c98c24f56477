#pragma once
// One playlist: online (from the service) or offline (a playlist of the local library, with its local
// fields).

#include <cstdint>
#include <string>

#include "service/Mappable.h"

namespace lvt {

class PlaylistEntity : public Mappable {
  public:
    std::string id;  // row id of an offline playlist, as text
    std::string name;
    int num_song = 0;
    int64_t playlistId = 0;
    int playlistCatId = 0;
    int playlistCatLevel = 0;
    std::string playlistTitle;  // "playlist_title", else "title"
    std::string playlistDesc;
    std::string playlistCover;
    std::string playlistMusicTotal = "0";
    bool isPlaylistOnline = false;
    std::string playlistUrl;  // "playlist_listen_url", else "url"

    void mapping(const Json& object) override;
};

}  // namespace lvt
