#pragma once
// The song to start with and the whole list of an album or playlist.

#include <memory>
#include <optional>
#include <vector>

#include "service/Mappable.h"
#include "service/model/SongEntity.h"

namespace lvt {

class PlayListDetailData : public Mappable {
  public:
    std::shared_ptr<SongEntity> music;
    std::optional<SongList> playlist;
    std::optional<SongList> suggestion;

    void mapping(const Json& object) override;
};

}  // namespace lvt
