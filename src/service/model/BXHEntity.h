#pragma once
// One chart tile of the home page.

#include <string>

#include "service/Mappable.h"

namespace lvt {

class BXHEntity : public Mappable {
  public:
    BXHEntity() = default;
    BXHEntity(std::string bxhName, std::string bxhValue, std::string bxhImage, std::string bxhImageUrl,
              int position)
        : bxhName(std::move(bxhName)),
          bxhValue(std::move(bxhValue)),
          bxhImage(std::move(bxhImage)),
          bxhImageUrl(std::move(bxhImageUrl)),
          position(position) {}

    std::string bxhName;
    std::string bxhValue;  // key of the chart a tap opens, such as "vietnam"
    std::string bxhImage;
    std::string bxhImageUrl;
    int position = 0;

    // Built on the device: a mapping reads no key.
    void mapping(const Json&) override {}
};

}  // namespace lvt
