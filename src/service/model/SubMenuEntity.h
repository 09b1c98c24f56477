#pragma once
// One row of the left menu.

#include <string>

#include "service/Mappable.h"

namespace lvt {

class SubMenuEntity : public Mappable {
  public:
    SubMenuEntity() = default;
    SubMenuEntity(std::string menuName, std::string menuValue, std::string menuImage, bool isActive = false)
        : menuName(std::move(menuName)),
          menuValue(std::move(menuValue)),
          menuImage(std::move(menuImage)),
          isActive(isActive) {}

    std::string menuName;
    std::string menuValue;  // key of the row's action: "home", "setting", a category id...
    std::string menuImage;  // name of the row's icon
    bool isActive = false;

    // Built on the device: a mapping reads no key.
    void mapping(const Json&) override {}
};

}  // namespace lvt
