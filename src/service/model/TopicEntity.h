#pragma once
// One topic.

#include <string>

#include "service/Mappable.h"

namespace lvt {

class TopicEntity : public Mappable {
  public:
    std::string keyUrl;  // key of the topic, used to open it
    std::string caption;
    std::string label;  // name shown
    std::string image;  // picture address

    void mapping(const Json& object) override;
};

}  // namespace lvt
