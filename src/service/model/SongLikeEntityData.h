#pragma once
// One page of favourite songs and one of favourite videos.

#include <memory>

#include "service/Mappable.h"
#include "service/model/SongLikeData.h"

namespace lvt {

class SongLikeEntityData : public Mappable {
  public:
    std::shared_ptr<SongLikeData> musicFavourite;
    std::shared_ptr<SongLikeData> videoFavourite;

    void mapping(const Json& object) override;
};

}  // namespace lvt
