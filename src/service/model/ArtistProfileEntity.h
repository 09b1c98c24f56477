#pragma once
// The reply of an artist profile.

#include <memory>

#include "service/model/ArtistProfile.h"
#include "service/model/BaseEntity.h"

namespace lvt {

class ArtistProfileEntity : public BaseEntity {
  public:
    std::shared_ptr<ArtistProfile> data;

    void mapping(const Json& object) override;
};

}  // namespace lvt
