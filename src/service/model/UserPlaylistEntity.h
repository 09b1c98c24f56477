#pragma once
// The songs of one online playlist.

#include <memory>

#include "service/model/BaseEntity.h"
#include "service/model/UserPlaylistDetail.h"

namespace lvt {

class UserPlaylistEntity : public BaseEntity {
  public:
    std::shared_ptr<UserPlaylistDetail> data;

    void mapping(const Json& object) override;
};

}  // namespace lvt
