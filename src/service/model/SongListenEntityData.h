#pragma once
// The data part of the listen information: the song and the suggested next songs. Created blank it
// holds a blank song and an empty suggestion list; created from JSON, missing keys stay none.

#include <memory>
#include <optional>
#include <vector>

#include "service/Mappable.h"
#include "service/model/SongEntity.h"

namespace lvt {

class SongListenEntityData : public Mappable {
  public:
    SongListenEntityData() : music(std::make_shared<SongEntity>()), _sugessgion(SongList{}) {}
    explicit SongListenEntityData(FromJson) {}

    std::shared_ptr<SongEntity> music;
    std::optional<SongList> _sugessgion;  // "sug", in the service's order

    void mapping(const Json& object) override;
};

}  // namespace lvt
