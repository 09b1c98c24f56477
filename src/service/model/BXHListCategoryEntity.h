#pragma once
// A list of chart categories.

#include <memory>
#include <vector>

#include "service/Mappable.h"
#include "service/model/BXHCategoryEntity.h"

namespace lvt {

class BXHListCategoryEntity : public Mappable {
  public:
    std::vector<std::shared_ptr<BXHCategoryEntity>> listCategory;

    void mapping(const Json& object) override;
};

}  // namespace lvt
