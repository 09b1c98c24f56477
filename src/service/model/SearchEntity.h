#pragma once
// The reply of a search, in its suggestion form and in its paged form.

#include <memory>

#include "service/model/BaseEntity.h"
#include "service/model/SearchDataEntity.h"

namespace lvt {

class SearchEntity : public BaseEntity {
  public:
    std::shared_ptr<SearchDataEntity> data;

    void mapping(const Json& object) override;
};

}  // namespace lvt
