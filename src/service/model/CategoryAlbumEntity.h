#pragma once
// The new and the older albums of a category, with their totals as text.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "service/Mappable.h"
#include "service/model/SongEntity.h"

namespace lvt {

class CategoryAlbumEntity : public Mappable {
  public:
    std::optional<std::string> albumTotal;
    SongList listAlbumNew;
    std::optional<std::string> oldAlbumTotal;
    SongList listAldumOld;

    void mapping(const Json& object) override;
};

}  // namespace lvt
