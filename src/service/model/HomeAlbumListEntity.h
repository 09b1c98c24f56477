#pragma once
// Up to six albums held under the numbered keys "1" to "6" of one JSON object; higher numbers are
// not read.

#include <memory>

#include "service/Mappable.h"
#include "service/model/SongEntity.h"

namespace lvt {

class HomeAlbumListEntity : public Mappable {
  public:
    std::shared_ptr<SongEntity> one;
    std::shared_ptr<SongEntity> two;
    std::shared_ptr<SongEntity> three;
    std::shared_ptr<SongEntity> four;
    std::shared_ptr<SongEntity> five;
    std::shared_ptr<SongEntity> six;

    void mapping(const Json& object) override;
};

}  // namespace lvt
