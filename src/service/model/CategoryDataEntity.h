#pragma once
// The song lists of a category page.

#include <memory>

#include "service/model/BaseEntity.h"
#include "service/model/CategoryData.h"

namespace lvt {

class CategoryDataEntity : public BaseEntity {
  public:
    std::shared_ptr<CategoryData> data;

    void mapping(const Json& object) override;
};

}  // namespace lvt
