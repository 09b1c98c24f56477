/*
 * Drives a navigation controller inside a key window with injected touches and a run loop moved by
 * hand, and checks when a swipe from the left edge may go back a screen. Each test begins with one
 * root controller and a second already run off the loop. The size of the controller stack then
 * shows whether a pop happened, while duringPushAnimation shows whether the gesture is being held
 * back.
 */
#include <gtest/gtest.h>

#include "foundation/RunLoop.h"
#include "shell/SwipeNavigationController.h"
#include "uikit/UIApplication.h"
#include "uikit/UITouchInjection.h"
#include "uikit/UIWindow.h"

namespace lvt {
namespace {

using namespace UIKit;

class SwipeNavigationTest : public ::testing::Test {
  protected:
    void SetUp() override {
        window = make<UIWindow>();
        navigation = make<SwipeNavigationController>(make<UIViewController>());
        window->setRootViewController(navigation);
        window->makeKeyAndVisible();
        Foundation::RunLoop::main().advance(1);
    }

    // A drag from the left edge across half the screen.
    void edgeSwipe() {
        TouchInjector::pan(CGPoint{2, 300}, {{60, 0}, {120, 0}, {190, 0}}, TouchEnd::ended, window);
        Foundation::RunLoop::main().advance(1);
    }

    std::shared_ptr<UIWindow> window;
    std::shared_ptr<SwipeNavigationController> navigation;
};

TEST_F(SwipeNavigationTest, AnEdgeSwipeAtTheRootPopsNothing) {
    auto& gesture = *navigation->interactivePopGestureRecognizer();
    // With the root alone on the stack there is nothing to go back to, so the gesture is refused
    // even before a finger moves.
    EXPECT_FALSE(navigation->gestureRecognizerShouldBegin(gesture));
    edgeSwipe();
    EXPECT_EQ(navigation->viewControllers().size(), 1u);
}

TEST_F(SwipeNavigationTest, TheSwipeBackWaitsUntilThePushedScreenIsShown) {
    auto& gesture = *navigation->interactivePopGestureRecognizer();
    auto pushed = make<UIViewController>();
    navigation->pushViewController(pushed, true);
    EXPECT_TRUE(navigation->duringPushAnimation);
    EXPECT_FALSE(navigation->gestureRecognizerShouldBegin(gesture));
    // Another recogniser is never held back.
    UIPanGestureRecognizer other;
    EXPECT_TRUE(navigation->gestureRecognizerShouldBegin(other));

    // The extra 0.01 s carries the loop past the end of the transition, which is what clears the
    // flag.
    Foundation::RunLoop::main().advance(UINavigationController::transitionDuration + 0.01);
    EXPECT_FALSE(navigation->duringPushAnimation);
    EXPECT_TRUE(navigation->gestureRecognizerShouldBegin(gesture));
    edgeSwipe();
    EXPECT_EQ(navigation->viewControllers().size(), 1u);
}

TEST_F(SwipeNavigationTest, APushThatIsNeverShownKeepsTheSwipeBackOff) {
    navigation->pushViewController(make<UIViewController>(), false);
    Foundation::RunLoop::main().advance(1);
    // The unanimated push has long settled by now, so the flag alone is what keeps the stack at
    // two.
    navigation->duringPushAnimation = true;  // as a caller that sets it before its own push
    edgeSwipe();
    EXPECT_EQ(navigation->viewControllers().size(), 2u);
}

TEST_F(SwipeNavigationTest, TheStatusBarIsHiddenWhenTheNavigationAppears) {
    EXPECT_TRUE(UIApplication::shared().isStatusBarHidden());
    EXPECT_FALSE(navigation->prefersStatusBarHidden());
    navigation->isHiddenStatusBar = true;
    EXPECT_TRUE(navigation->prefersStatusBarHidden());
}

}  // namespace
}  // namespace lvt
