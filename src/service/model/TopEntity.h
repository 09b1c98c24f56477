/*
 * Extends the base reply with a pointer to the charts, null until a mapping fills it.
 */
#pragma once
// The charts reply.

#include <memory>

#include "service/model/BaseEntity.h"
#include "service/model/TopEntityData.h"

namespace lvt {

class TopEntity : public BaseEntity {
  public:
    std::shared_ptr<TopEntityData> data;

    void mapping(const Json& object) override;
};

}  // namespace lvt
