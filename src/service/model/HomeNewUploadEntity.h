#pragma once
// A block of newly uploaded songs with their total.

#include <memory>
#include <vector>

#include "service/Mappable.h"
#include "service/model/SongEntity.h"

namespace lvt {

class HomeNewUploadEntity : public Mappable {
  public:
    int newTotal = 0;
    SongList listMusic;

    void mapping(const Json& object) override;
};

}  // namespace lvt
