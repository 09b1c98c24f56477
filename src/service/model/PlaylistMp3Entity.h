#pragma once
// A titled song list. It is not mapped from JSON.

#include <memory>
#include <string>
#include <vector>

#include "service/model/SongEntity.h"

namespace lvt {

class PlaylistMp3Entity {
  public:
    std::string title;
    SongList songList;
};

}  // namespace lvt
