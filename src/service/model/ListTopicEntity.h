/*
 * Declares the topic reply, a base reply plus shared topic entries.
 */
#pragma once
// The topic list.

#include <memory>
#include <vector>

#include "service/model/BaseEntity.h"
#include "service/model/TopicEntity.h"

namespace lvt {

class ListTopicEntity : public BaseEntity {
  public:
    // Empty before any mapping, never null.
    std::vector<std::shared_ptr<TopicEntity>> data;

    void mapping(const Json& object) override;
};

}  // namespace lvt
