#pragma once
// Slides the view up from below the container, and back down.

#include "ui/PresenterAnimation.h"

namespace lvt {

class CoverVerticalAnimation : public PresenterAnimation {
  public:
    using PresenterAnimation::PresenterAnimation;
    UIKit::CGRect startFrame(const UIKit::CGRect& containerFrame,
                             const UIKit::CGRect& finalFrame) const override;
};

}  // namespace lvt
