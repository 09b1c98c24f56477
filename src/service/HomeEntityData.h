#pragma once
// The song, album and video lists of the home and album pages. A list missing from the reply stays
// none.

#include <memory>
#include <optional>
#include <vector>

#include "service/Mappable.h"
#include "service/SongEntity.h"

namespace lvt {

class HomeEntityData : public Mappable {
  public:
    std::optional<std::vector<std::shared_ptr<SongEntity>>> albumHotHome;
    std::optional<std::vector<std::shared_ptr<SongEntity>>> albumNewHome;
    std::optional<std::vector<std::shared_ptr<SongEntity>>> musicNewHome;
    std::optional<std::vector<std::shared_ptr<SongEntity>>> videoNewHome;
    std::optional<std::vector<std::shared_ptr<SongEntity>>> albumCatNewVN;
    std::optional<std::vector<std::shared_ptr<SongEntity>>> albumCatNewUS;
    std::optional<std::vector<std::shared_ptr<SongEntity>>> albumCatNewCN;
    std::optional<std::vector<std::shared_ptr<SongEntity>>> albumCatNewKR;
    std::optional<std::vector<std::shared_ptr<SongEntity>>> albumCatNewJP;
    std::optional<std::vector<std::shared_ptr<SongEntity>>> musicNewTab;
    std::optional<std::vector<std::shared_ptr<SongEntity>>> albumNewTab;

    void mapping(const Json& object) override;
};

}  // namespace lvt
