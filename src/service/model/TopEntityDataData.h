#pragma once
// One chart: its title and its songs and videos in chart order.

#include <memory>
#include <string>
#include <vector>

#include "service/Mappable.h"
#include "service/model/SongEntity.h"

namespace lvt {

class TopEntityDataData : public Mappable {
  public:
    std::string catName;
    std::string catUrl;
    SongList music;
    SongList video;

    void mapping(const Json& object) override;
};

}  // namespace lvt
