#pragma once
// An artist's songs in the service's order.

#include <memory>
#include <optional>
#include <vector>

#include "service/Mappable.h"
#include "service/model/SongEntity.h"

namespace lvt {

class ArtistMusicList : public Mappable {
  public:
    std::optional<SongList> data;

    void mapping(const Json& object) override;
};

}  // namespace lvt
