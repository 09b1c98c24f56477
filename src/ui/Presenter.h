#pragma once
// The settings object of the presentation kit and the transitioning delegate of what it presents. A
// screen keeps one per kind of pop-up (or builds one on demand) and presents through it; each
// presentation gets a PresenterController with a snapshot of the settings and the animation objects of
// the transition types.

#include <functional>
#include <memory>
#include <optional>

#include "ui/PresenterSettings.h"
#include "ui/TransitionType.h"
#include "uikit/UIColor.h"
#include "uikit/UIViewController.h"
#include "uikit/UIViewControllerTransitioning.h"

namespace lvt {

class Presenter : public PresenterSettings,
                  public UIKit::UIViewControllerTransitioningDelegate,
                  public std::enable_shared_from_this<Presenter> {
  public:
    explicit Presenter(PresentationType type) { presentationType = type; }
    static std::shared_ptr<Presenter> create(PresentationType presentationType) {
        return std::make_shared<Presenter>(presentationType);
    }
    // The bottom sheet every pop-up of the app uses: full width, `height` high, its bottom edge on the
    // main screen's bottom (measured now), covering vertically both ways, square corners, a tap on the
    // chrome dismisses it animated. The chrome is `chromeColor` at `chromeOpacity`.
    static std::shared_ptr<Presenter> bottomSheet(UIKit::CGFloat height,
                                                  UIKit::UIColor chromeColor = UIKit::UIColor::black(),
                                                  float chromeOpacity = 0.5f);

    // None: the default of the presentation type.
    std::optional<TransitionType> transitionType;
    // None: transitionType, then the default.
    std::optional<TransitionType> dismissTransitionType;

    std::shared_ptr<UIKit::UIViewController> viewControllerForContext() const {
        return contextController_.lock();
    }
    // Also recomputes contextFrameForPresentation: the controller's view's frame in window coordinates, or
    // none without a controller.
    void setViewControllerForContext(const std::shared_ptr<UIKit::UIViewController>& controller);

    // Becomes `presented`'s transitioning delegate, makes its style custom and has `presenting` present it.
    void presentViewController(const std::shared_ptr<UIKit::UIViewController>& presenting,
                               const std::shared_ptr<UIKit::UIViewController>& presented, bool animated,
                               std::function<void()> completion = nullptr);

    // The animation objects this presenter hands out.
    std::shared_ptr<PresenterAnimation> presentingAnimation() const;
    std::shared_ptr<PresenterAnimation> dismissingAnimation() const;

    std::shared_ptr<UIKit::UIPresentationController> presentationController(
        const std::shared_ptr<UIKit::UIViewController>& presented,
        const std::shared_ptr<UIKit::UIViewController>& presenting,
        const std::shared_ptr<UIKit::UIViewController>& source) override;
    std::shared_ptr<UIKit::UIViewControllerAnimatedTransitioning> animationControllerForPresented(
        const std::shared_ptr<UIKit::UIViewController>& presented,
        const std::shared_ptr<UIKit::UIViewController>& presenting,
        const std::shared_ptr<UIKit::UIViewController>& source) override;
    std::shared_ptr<UIKit::UIViewControllerAnimatedTransitioning> animationControllerForDismissed(
        const std::shared_ptr<UIKit::UIViewController>& dismissed) override;

  private:
    TransitionType defaultTransition() const;
    std::weak_ptr<UIKit::UIViewController> contextController_;
};

}  // namespace lvt
