#pragma once
// The time-coded karaoke text of a song, which the player screens parse.

#include <string>

#include "service/Mappable.h"

namespace lvt {

class KaraokeInfo : public Mappable {
  public:
    std::string musicKara;

    void mapping(const Json& object) override;
};

}  // namespace lvt
