#pragma once
// A block of new videos with their total; the service sends the videos under "music".

#include <memory>
#include <vector>

#include "service/Mappable.h"
#include "service/model/SongEntity.h"

namespace lvt {

class HomeNewVideoEntity : public Mappable {
  public:
    int newVideoTotal = 0;
    SongList listVideo;

    void mapping(const Json& object) override;
};

}  // namespace lvt
