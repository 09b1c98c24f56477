#pragma once
// The user's listening history on the service.

#include <memory>
#include <vector>

#include "service/model/BaseEntity.h"
#include "service/model/SongEntity.h"

namespace lvt {

class SongHistoryEntity : public BaseEntity {
  public:
    SongList data;

    void mapping(const Json& object) override;
};

}  // namespace lvt
