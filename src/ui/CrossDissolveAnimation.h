#pragma once
// Fades the view in or out in place; it is left opaque either way.

#include "ui/PresenterAnimation.h"

namespace lvt {

class CrossDissolveAnimation : public PresenterAnimation {
  public:
    using PresenterAnimation::PresenterAnimation;
    void setUpAnimation(const PresenterTransitionContext& context) override;
    void runAnimation(const PresenterTransitionContext& context) override;
    void finishAnimation(const PresenterTransitionContext& context) override;
};

}  // namespace lvt
