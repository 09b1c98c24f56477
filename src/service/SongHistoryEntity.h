#pragma once
// The user's listening history on the service.

#include <memory>
#include <vector>

#include "service/BaseEntity.h"
#include "service/SongEntity.h"

namespace lvt {

class SongHistoryEntity : public BaseEntity {
  public:
    SongList data;

    void mapping(const Json& object) override;
};

}  // namespace lvt
