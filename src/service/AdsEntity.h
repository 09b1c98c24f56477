#pragma once
// The list of pre-roll video ads.

#include <memory>

#include "service/AdsData.h"
#include "service/BaseEntity.h"

namespace lvt {

class AdsEntity : public BaseEntity {
  public:
    std::shared_ptr<AdsData> data;

    void mapping(const Json& object) override;
};

}  // namespace lvt
