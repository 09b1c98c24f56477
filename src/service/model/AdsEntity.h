#pragma once
// The list of pre-roll video ads.

#include <memory>

#include "service/model/AdsData.h"
#include "service/model/BaseEntity.h"

namespace lvt {

class AdsEntity : public BaseEntity {
  public:
    std::shared_ptr<AdsData> data;

    void mapping(const Json& object) override;
};

}  // namespace lvt
