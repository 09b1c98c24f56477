#pragma once
// A block of related songs with their total as text.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "service/Mappable.h"
#include "service/model/SongEntity.h"

namespace lvt {

class SongListenRelateEntity : public Mappable {
  public:
    std::optional<std::string> musicTotal;
    SongList listSong;

    void mapping(const Json& object) override;
};

}  // namespace lvt
