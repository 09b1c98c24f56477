#pragma once
// The root navigation controller: every full screen is pushed onto it. It keeps the edge-swipe back
// gesture while refusing it when there is nothing to go back to or while a pushed screen has not been
// shown yet, and it answers whether the status bar is hidden.

#include <memory>

#include "uikit/UIGestureRecognizer.h"
#include "uikit/UINavigationController.h"

namespace lvt {

class SwipeNavigationController : public UIKit::UINavigationController,
                                  public UIKit::UINavigationControllerDelegate,
                                  public UIKit::UIGestureRecognizerDelegate {
  public:
    // With the app's bar.
    explicit SwipeNavigationController(std::shared_ptr<UIKit::UIViewController> rootViewController);
    explicit SwipeNavigationController(std::optional<std::string> nibName)
        : UINavigationController(std::move(nibName)) {}

    // Set by the video player while it is full screen.
    bool isHiddenStatusBar = false;
    // A push has started and its screen has not been shown yet.
    bool duringPushAnimation = false;

    void pushViewController(const std::shared_ptr<UIKit::UIViewController>& viewController,
                            bool animated) override;
    void didShow(UIKit::UINavigationController& navigationController,
                 const std::shared_ptr<UIKit::UIViewController>& viewController, bool animated) override;
    bool gestureRecognizerShouldBegin(UIKit::UIGestureRecognizer& gestureRecognizer) override;
    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;
    bool prefersStatusBarHidden() const override { return isHiddenStatusBar; }

  protected:
    void didInit() override;
};

}  // namespace lvt
