#pragma once
// One favourite: a song in `music` or a video in `video`. The four ids are not mapped.

#include <memory>
#include <optional>
#include <string>

#include "service/Mappable.h"
#include "service/model/SongEntity.h"

namespace lvt {

class LikedData : public Mappable {
  public:
    std::optional<std::string> id;
    std::optional<std::string> userId;
    std::optional<std::string> musicId;
    std::optional<std::string> createdAt;
    std::shared_ptr<SongEntity> music;
    std::shared_ptr<SongEntity> video;

    void mapping(const Json& object) override;
};

}  // namespace lvt
