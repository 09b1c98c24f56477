#pragma once
// One chart category with its songs.

#include <memory>
#include <string>
#include <vector>

#include "service/Mappable.h"
#include "service/model/SongEntity.h"

namespace lvt {

class BXHCategoryEntity : public Mappable {
  public:
    std::string catId;
    std::string title;
    std::string catLevel;
    std::string catUrl;
    SongList listMusic;

    void mapping(const Json& object) override;
};

}  // namespace lvt
