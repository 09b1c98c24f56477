#pragma once
// Slides the view in diagonally from one corner of the container, and back out.

#include "ui/Corner.h"
#include "ui/PresenterAnimation.h"

namespace lvt {

class CoverFromCornerAnimation : public PresenterAnimation {
  public:
    explicit CoverFromCornerAnimation(Corner corner, AnimationOptions options = AnimationOptions::normal(0.4))
        : PresenterAnimation(options), corner(corner) {}
    Corner corner;
    UIKit::CGRect startFrame(const UIKit::CGRect& containerFrame,
                             const UIKit::CGRect& finalFrame) const override;
};

}  // namespace lvt
