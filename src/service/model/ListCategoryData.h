#pragma once
// The top-level nodes of the category tree.

#include <memory>
#include <optional>
#include <vector>

#include "service/Mappable.h"
#include "service/model/CategoryEntity.h"

namespace lvt {

class ListCategoryData : public Mappable {
  public:
    std::optional<std::vector<std::shared_ptr<CategoryEntity>>> music;

    void mapping(const Json& object) override;
};

}  // namespace lvt
