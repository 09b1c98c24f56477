#pragma once
// An artist's identity and pictures, read with the tolerant readers: after a mapping the texts are
// never none.

#include <cstdint>
#include <optional>
#include <string>

#include "service/Mappable.h"

namespace lvt {

class ArtistProfileData : public Mappable {
  public:
    int64_t id = 0;
    std::optional<std::string> nickName;
    std::optional<std::string> name;
    std::optional<std::string> cover;
    std::optional<std::string> avatar;

    void mapping(const Json& object) override;
};

}  // namespace lvt
