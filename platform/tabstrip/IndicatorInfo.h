#pragma once
// What a page shows in the button bar, and the protocol of pages that give it.

#include <string>

namespace TabStrip {

struct IndicatorInfo {
    std::string title;
};

class IndicatorInfoProvider {
  public:
    virtual ~IndicatorInfoProvider() = default;
    virtual IndicatorInfo indicatorInfo() const = 0;
};

}  // namespace TabStrip
