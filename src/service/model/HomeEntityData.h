#pragma once
// The song, album and video lists of the home and album pages. A list missing from the reply stays
// none.

#include <memory>
#include <optional>
#include <vector>

#include "service/Mappable.h"
#include "service/model/SongEntity.h"

namespace lvt {

class HomeEntityData : public Mappable {
  public:
    std::optional<SongList> albumHotHome;
    std::optional<SongList> albumNewHome;
    std::optional<SongList> musicNewHome;
    std::optional<SongList> videoNewHome;
    std::optional<SongList> albumCatNewVN;
    std::optional<SongList> albumCatNewUS;
    std::optional<SongList> albumCatNewCN;
    std::optional<SongList> albumCatNewKR;
    std::optional<SongList> albumCatNewJP;
    std::optional<SongList> musicNewTab;
    std::optional<SongList> albumNewTab;

    void mapping(const Json& object) override;
};

}  // namespace lvt
