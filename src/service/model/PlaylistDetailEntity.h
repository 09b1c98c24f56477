#pragma once
// The songs of an album or of a playlist.

#include <memory>

#include "service/model/BaseEntity.h"
#include "service/model/PlayListDetailData.h"

namespace lvt {

class PlaylistDetailEntity : public BaseEntity {
  public:
    std::shared_ptr<PlayListDetailData> data;

    void mapping(const Json& object) override;
};

}  // namespace lvt
