#pragma once
// The user's favourite songs and videos.

#include <memory>

#include "service/model/BaseEntity.h"
#include "service/model/SongLikeEntityData.h"

namespace lvt {

class SongLikeEntity : public BaseEntity {
  public:
    std::shared_ptr<SongLikeEntityData> data;

    void mapping(const Json& object) override;
};

}  // namespace lvt
