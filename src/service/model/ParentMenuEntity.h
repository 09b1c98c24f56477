#pragma once
// One section of the left menu with its rows.

#include <memory>
#include <string>
#include <vector>

#include "service/Mappable.h"
#include "service/model/SubMenuEntity.h"

namespace lvt {

class ParentMenuEntity : public Mappable {
  public:
    ParentMenuEntity() = default;
    ParentMenuEntity(std::string menuName, std::string menuValue,
                     std::vector<std::shared_ptr<SubMenuEntity>> menuSubList)
        : menuName(std::move(menuName)),
          menuValue(std::move(menuValue)),
          menuSubList(std::move(menuSubList)) {}

    std::string menuName;
    std::string menuValue;
    std::vector<std::shared_ptr<SubMenuEntity>> menuSubList;  // in display order
    bool isExpanded = true;

    // Built on the device: a mapping reads no key.
    void mapping(const Json&) override {}
};

}  // namespace lvt
