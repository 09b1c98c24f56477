#pragma once
// The playlists of a topic.

#include <memory>

#include "service/model/BaseEntity.h"
#include "service/model/ListPlayListDataEntity.h"

namespace lvt {

class ListPlayListEntity : public BaseEntity {
  public:
    std::shared_ptr<ListPlayListDataEntity> data;

    void mapping(const Json& object) override;
};

}  // namespace lvt
