#pragma once
// The category tree of the menu.

#include <memory>

#include "service/model/BaseEntity.h"
#include "service/model/ListCategoryData.h"

namespace lvt {

class ListCategoryEntity : public BaseEntity {
  public:
    std::shared_ptr<ListCategoryData> data;

    void mapping(const Json& object) override;
};

}  // namespace lvt
