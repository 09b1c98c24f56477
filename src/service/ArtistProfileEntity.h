#pragma once
// The reply of an artist profile.

#include <memory>

#include "service/ArtistProfile.h"
#include "service/BaseEntity.h"

namespace lvt {

class ArtistProfileEntity : public BaseEntity {
  public:
    std::shared_ptr<ArtistProfile> data;

    void mapping(const Json& object) override;
};

}  // namespace lvt
