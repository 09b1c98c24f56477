#pragma once
// Slides the view down from above the container, and back up.

#include "ui/PresenterAnimation.h"

namespace lvt {

class CoverVerticalFromTopAnimation : public PresenterAnimation {
  public:
    using PresenterAnimation::PresenterAnimation;
    UIKit::CGRect startFrame(const UIKit::CGRect& containerFrame,
                             const UIKit::CGRect& finalFrame) const override;
};

}  // namespace lvt
