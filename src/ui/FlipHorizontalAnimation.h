#pragma once
// Turns the outgoing view edge-on about the vertical axis, then the incoming one back to face the
// viewer, in two fixed 0.6-second steps.

#include "ui/PresenterAnimation.h"

namespace lvt {

class FlipHorizontalAnimation : public PresenterAnimation {
  public:
    using PresenterAnimation::PresenterAnimation;
    void runAnimation(const PresenterTransitionContext& context) override;
};

}  // namespace lvt
