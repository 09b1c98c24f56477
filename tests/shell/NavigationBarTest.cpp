// The app's bar in a navigation controller, and the search bar look once the app's chrome is up.

#include <gtest/gtest.h>

#include <memory>

#include "shell/AppNavigationBar.h"
#include "shell/AppSearchBar.h"
#include "support/TestSupport.h"
#include "ui/BackHeaderView.h"
#include "uikit/UINavigationController.h"
#include "uikit/UIScreen.h"
#include "uikit/UISearchBar.h"
#include "uikit/UIWindow.h"

namespace lvt {
namespace {

using namespace UIKit;

// Sets the screen to 414 by 896 before the window is made, so the widths the tests expect, such as
// the bar's 414, follow from this size. The layout pass at the end of SetUp means that a test can
// read frames at once.
class AppNavigationTest : public ::testing::Test {
  protected:
    void SetUp() override {
        UIScreen::main().setSize({414, 896});
        window = make<UIWindow>();
        rootScreen = make<UIViewController>();
        navigation = make<UINavigationController>(
            UINavigationController::navigationBarClass<AppNavigationBar>(), rootScreen);
        window->setRootViewController(navigation);
        window->makeKeyAndVisible();
        window->layoutIfNeeded();
    }

    // Finds the platform's own background view by its class name; null when the bar has none, so a
    // caller asserts the result before reading its frame.
    std::shared_ptr<UIView> barBackground() const {
        for (const auto& sub : navigation->navigationBar()->subviews())
            if (sub->className() == "_UIBarBackground")
                return sub;
        return nullptr;
    }

    std::shared_ptr<UIWindow> window;
    std::shared_ptr<UIViewController> rootScreen;
    std::shared_ptr<UINavigationController> navigation;
};

TEST_F(AppNavigationTest, TheBarIsTheAppsFiftyPointBarWithItsLook) {
    const auto& bar = navigation->navigationBar();
    ASSERT_TRUE(std::dynamic_pointer_cast<AppNavigationBar>(bar));
    EXPECT_EQ(bar->bounds().size, (CGSize{414, 50}));
    EXPECT_EQ(bar->transform(), CGAffineTransform::makeTranslation(0, -3))
        << "made as an interface file makes it";
    const CGRect placed = bar->frame();
    auto background = barBackground();
    ASSERT_TRUE(background);
    // From -17 over 70 points the background reaches 53 in the bar's coordinates, 3 below the
    // 50-point bar, which makes up for the shift of 3 points upwards.
    EXPECT_DOUBLE_EQ(background->frame().origin.y, -17);
    EXPECT_DOUBLE_EQ(background->frame().size.height, 70);

    // A frame includes the transform, so a layout that took the shifted frame as its starting
    // point would move the bar again on each pass; three passes would show the drift.
    for (int pass = 0; pass < 3; ++pass) {
        navigation->view()->setNeedsLayout();
        window->layoutIfNeeded();
    }
    EXPECT_EQ(bar->frame(), placed) << "layout passes leave the shifted bar where it is";
}

TEST_F(AppNavigationTest, ThePushedScreensHeaderFillsTheTitleArea) {
    auto screen = make<UIViewController>();
    auto header = make<BackHeaderView>(CGRect{0, 0, 414, 50});
    screen->navigationItem().titleView = header;
    navigation->pushViewController(screen, false);
    window->layoutIfNeeded();
    EXPECT_EQ(header->frame().size.width, 414 - 16);
    EXPECT_EQ(header->superview(), navigation->navigationBar());
}

TEST(SearchBarLook, EverySearchBarTakesTheAppsLookOnceTheAppsBarIsUp) {
    auto before = make<UISearchBar>(CGRect{0, 0, 300, 56});
    before->layoutIfNeeded();
    EXPECT_EQ(before->searchTextField()->frame(), (CGRect{8, 6, 284, 44})) << "the platform's own layout";

    // The instance isn't kept: making it is enough to change search bars made later. The field's
    // insets go from 8 and 6 to 5 on each side, so 300 by 56 leaves 290 by 46.
    make<AppNavigationBar>(NSCoder{});
    auto plain = make<UISearchBar>(CGRect{0, 0, 300, 56});
    plain->layoutIfNeeded();
    EXPECT_EQ(plain->searchTextField()->frame(), (CGRect{5, 5, 290, 46}));
    EXPECT_EQ(plain->searchTextField()->backgroundColor(), UIColor::white());
}

}  // namespace
}  // namespace lvt
