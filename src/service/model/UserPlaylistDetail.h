#pragma once
// The songs of one online playlist.

#include <memory>
#include <vector>

#include "service/Mappable.h"
#include "service/model/SongEntity.h"

namespace lvt {

class UserPlaylistDetail : public Mappable {
  public:
    SongList songs;

    void mapping(const Json& object) override;
};

}  // namespace lvt
