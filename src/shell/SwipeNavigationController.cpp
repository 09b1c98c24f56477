/*
 * Guards the edge-swipe back gesture with one flag, duringPushAnimation. A push sets it, didShow
 * clears it, and gestureRecognizerShouldBegin reads it. This works only because the controller is
 * both its own navigation delegate and the delegate of the pop gesture.
 */
#include "shell/SwipeNavigationController.h"

#include "shell/AppNavigationBar.h"
#include "uikit/UIApplication.h"

namespace lvt {

using namespace UIKit;

SwipeNavigationController::SwipeNavigationController(std::shared_ptr<UIViewController> rootViewController)
    : UINavigationController(navigationBarClass<AppNavigationBar>(), std::move(rootViewController)) {}

// Without this delegate didShow would not arrive here, and the first push would leave the swipe
// refused for good.
void SwipeNavigationController::didInit() {
    UINavigationController::didInit();
    setDelegate(selfAs<SwipeNavigationController>());
}

void SwipeNavigationController::pushViewController(const std::shared_ptr<UIViewController>& viewController,
                                                   bool animated) {
    // Set before the base call, so that a didShow arriving during the push is not overwritten.
    duringPushAnimation = true;
    UINavigationController::pushViewController(viewController, animated);
}

void SwipeNavigationController::didShow(UINavigationController& navigationController,
                                        const std::shared_ptr<UIViewController>&, bool) {
    if (auto* swipe = dynamic_cast<SwipeNavigationController*>(&navigationController))
        swipe->duringPushAnimation = false;
}

bool SwipeNavigationController::gestureRecognizerShouldBegin(UIGestureRecognizer& gestureRecognizer) {
    // Recognizers other than the pop gesture are not restricted.
    if (&gestureRecognizer != interactivePopGestureRecognizer().get())
        return true;
    if (viewControllers().size() < 2)
        return false;
    return !duringPushAnimation;
}

void SwipeNavigationController::viewDidLoad() {
    UINavigationController::viewDidLoad();
    interactivePopGestureRecognizer()->setDelegate(selfAs<SwipeNavigationController>());
}

void SwipeNavigationController::viewDidAppear(bool animated) {
    UINavigationController::viewDidAppear(animated);
    UIApplication::shared().setStatusBarHidden(true);
}

}  // namespace lvt
