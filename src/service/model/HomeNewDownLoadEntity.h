#pragma once
// A block of most downloaded songs with their total.

#include <memory>
#include <vector>

#include "service/Mappable.h"
#include "service/model/SongEntity.h"

namespace lvt {

class HomeNewDownLoadEntity : public Mappable {
  public:
    int downloadTotal = 0;
    SongList listMusic;

    void mapping(const Json& object) override;
};

}  // namespace lvt
