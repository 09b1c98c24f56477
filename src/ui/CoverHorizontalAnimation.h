#pragma once
// Slides the view in from the right or the left side of the container, and back out.

#include "ui/PresenterAnimation.h"

namespace lvt {

class CoverHorizontalAnimation : public PresenterAnimation {
  public:
    explicit CoverHorizontalAnimation(bool fromRight,
                                      AnimationOptions options = AnimationOptions::normal(0.4))
        : PresenterAnimation(options), fromRight(fromRight) {}
    bool fromRight;
    UIKit::CGRect startFrame(const UIKit::CGRect& containerFrame,
                             const UIKit::CGRect& finalFrame) const override;
};

}  // namespace lvt
