#pragma once
// One page of a pager.

#include <string>

#include "service/Mappable.h"

namespace lvt {

class TabEntity : public Mappable {
  public:
    TabEntity() = default;
    TabEntity(std::string tabName, std::string tabValue, int position, std::string catId, std::string tabType)
        : tabName(std::move(tabName)),
          tabValue(std::move(tabValue)),
          position(position),
          catId(std::move(catId)),
          tabType(std::move(tabType)) {}

    std::string tabName;   // title in the pager's strip
    std::string tabValue;  // key of the page
    int position = 0;      // index in the pager, from 0
    std::string catId;     // category or chart key of a page that loads one
    std::string tabType;   // kind of list: "music", "video", or empty

    // Built on the device: a mapping reads no key.
    void mapping(const Json&) override {}
};

}  // namespace lvt
