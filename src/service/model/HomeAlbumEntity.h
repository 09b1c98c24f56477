#pragma once
// Albums of two regions, Vietnamese and US-UK, with their totals.

#include <memory>

#include "service/Mappable.h"
#include "service/model/HomeAlbumListEntity.h"

namespace lvt {

class HomeAlbumEntity : public Mappable {
  public:
    int albumVNTotal = 0;
    std::shared_ptr<HomeAlbumListEntity> listAlbumVN;
    int albumUSTotal = 0;
    std::shared_ptr<HomeAlbumListEntity> listAlbumUS;

    void mapping(const Json& object) override;
};

}  // namespace lvt
