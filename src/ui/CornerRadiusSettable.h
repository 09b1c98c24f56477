#pragma once
// A presented screen whose own container view takes the presentation's corner radius.

#include "uikit/UIGeometry.h"

namespace lvt {

class CornerRadiusSettable {
  public:
    virtual ~CornerRadiusSettable() = default;
    virtual void setContainerCornerRadius(UIKit::CGFloat radius) = 0;
};

}  // namespace lvt
