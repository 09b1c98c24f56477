#pragma once
// The animation object of a presentation kit transition. It works out which view moves and whether the
// transition presents, then runs set-up, one view animation (run inside it) and finish around it. The
// base moves the view between an off-screen start frame below the container and its final frame;
// subclasses change the start frame or the steps.

#include <memory>

#include "ui/AnimationOptions.h"
#include "ui/PresenterTransitionContext.h"
#include "uikit/UIViewControllerTransitioning.h"

namespace lvt {

class PresenterAnimation : public UIKit::UIViewControllerAnimatedTransitioning,
                           public std::enable_shared_from_this<PresenterAnimation> {
  public:
    explicit PresenterAnimation(AnimationOptions options) : options(options) {}

    AnimationOptions options;

    double transitionDuration(UIKit::UITransitionContext* context) override;
    void animateTransition(UIKit::UITransitionContext& context) override;

    // The off-screen frame: the final frame moved down to y = container height + final height.
    virtual UIKit::CGRect startFrame(const UIKit::CGRect& containerFrame,
                                     const UIKit::CGRect& finalFrame) const;
    // Before the animation: start frame when presenting, final frame when dismissing.
    virtual void setUpAnimation(const PresenterTransitionContext& context);
    // Inside the animation: final frame when presenting, start frame when dismissing.
    virtual void runAnimation(const PresenterTransitionContext& context);
    // When the animation has ended, before the transition is reported.
    virtual void finishAnimation(const PresenterTransitionContext& context);

  protected:
    UIKit::CGRect startFrameOf(const PresenterTransitionContext& context) const;
};

}  // namespace lvt
