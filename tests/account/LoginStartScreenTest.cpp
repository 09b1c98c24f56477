// The start screen of signing in, pushed in the launched app: what its loading sets up (the menu's row,
// the screen view, the gradient button and the introduction's runs, as they show in its picture) and
// its button, which puts the sign-in screen in its place.

#include <gtest/gtest.h>

#include <algorithm>

#include "ScreenFixture.h"
#include "account/LoginStartViewController.h"
#include "analytics/GAI.h"
#include "shell/ConstantsColor.h"
#include "shell/UIColorExtension.h"
#include "uikit/UIWindow.h"

namespace lvt::testing {
namespace {

using namespace UIKit;

// Every test here starts with open(), which launches the app, pushes the screen on the root
// navigation controller without animation and keeps it in a shared member that the checks then
// read. The loading test goes from plain state and recorded analytics hits to the built layer and
// text, and ends with pixels of a window snapshot. The button test compares the navigation stack
// before and after a tap.
class LoginStartScreenTest : public AccountScreenTest {
  protected:
    std::shared_ptr<LoginStartViewController> open() {
        launchMenu();
        screen = make<LoginStartViewController>();
        app->rootViewController->pushViewController(screen, false);
        settle();
        return screen;
    }
    // Counts the recorded hits whose "&cd" value is this screen's name. The count() test comes
    // first because at() throws for a hit without that key.
    std::size_t screenViews() const {
        const auto& hits = Analytics::GAI::sharedInstance()->hits();
        return static_cast<std::size_t>(std::count_if(hits.begin(), hits.end(), [](const auto& hit) {
            return hit.count("&cd") && hit.at("&cd") == LoginStartViewController::kScreenName;
        }));
    }

    // Held here so that the pointer stays valid after the tap has taken the screen off the stack,
    // where the last test still searches for it.
    std::shared_ptr<LoginStartViewController> screen;
};

TEST_F(LoginStartScreenTest, LoadingMarksTheSignInRowAndShowsTheGradientButtonAndTheIntroduction) {
    open();
    EXPECT_EQ(screen->menuValue, "login");
    EXPECT_TRUE(rowOf("login")->isActive);
    EXPECT_EQ(screenViews(), 1u);
    EXPECT_EQ(screen->headerType, HeaderType::back_bar);
    EXPECT_TRUE(screen->isHaveAutoSmallView);
    EXPECT_EQ(screen->viewPlayMp3BottomParent.lock(), screen->miniPlayerSlot());

    auto button = screen->startButton();
    ASSERT_TRUE(button);
    // The gradient has to be the lowest sublayer, since later sublayers are drawn over it and
    // would otherwise be covered.
    auto gradient =
        std::dynamic_pointer_cast<QuartzCore::CAGradientLayer>(button->layer()->sublayers().at(0));
    ASSERT_TRUE(gradient);
    EXPECT_EQ(gradient->frame(), button->bounds());
    EXPECT_EQ(gradient->startPoint(), (CGPoint{0, 0}));
    // Layer points run from 0 to 1, so (0,0) to (1,0) is a purely horizontal gradient whatever the
    // button's size.
    EXPECT_EQ(gradient->endPoint(), (CGPoint{1, 0}));
    EXPECT_EQ(gradient->colors(),
              (std::vector<CoreGraphics::CGColor>{ConstantsColor::gradientStart().cgColor(),
                                                  ConstantsColor::gradientEnd().cgColor()}));

    auto text = screen->introduceLabel()->attributedText();
    ASSERT_TRUE(text);
    struct Run {
        const char* text;
        const char* colour;
    } expected[] = {{"Đăng nhập", "#B7B5B4"},
                    {" Lyravontel ", "#FF2D55"},
                    {"và trải nghiệm. Một số địa chỉ liên hệ và bạn bè của bạn đã ở đây!", "#B7B5B4"}};
    // Stops the test on another count, because the loop below indexes three runs.
    ASSERT_EQ(text->runs().size(), 3u);
    for (std::size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(expected[i].text);
        const auto& run = text->runs()[i];
        EXPECT_EQ(run.text, expected[i].text);
        ASSERT_TRUE(run.attributes.font && run.attributes.foregroundColor);
        EXPECT_EQ(run.attributes.font->fontName(), "SFProDisplay-Regular");
        EXPECT_EQ(run.attributes.font->pointSize(), 14);
        EXPECT_EQ(*run.attributes.foregroundColor, UIColorExtension::fromHex(expected[i].colour));
    }

    // The picture: the gradient fills the button from one end to the other, under its title.
    app->window->layoutIfNeeded();
    auto picture = app->window->snapshot(1);
    ASSERT_TRUE(picture);
    // Converting to a null view gives window coordinates, which the snapshot of the window shares.
    const CGRect frame = button->convertRectTo(button->bounds(), nullptr);
    auto at = [&](CGFloat x) {
        return picture->pixel(static_cast<int>(frame.origin.x + x), static_cast<int>(frame.origin.y + 6));
    };
    const auto left = at(24), right = at(frame.size.width - 24);
    EXPECT_GT(left.red, 0.9);
    // The limits leave room around the real values: green 0x6B is 107/255, about 0.42, on the
    // left, and 0x2E is 46/255, about 0.18, on the right.
    EXPECT_GT(left.green, 0.35) << "#FB6B60 on the left";
    EXPECT_LT(right.green, 0.25) << "#FF2E55 on the right";
    EXPECT_GT(right.red, 0.9);
}

TEST_F(LoginStartScreenTest, TheButtonPutsTheSignInScreenInItsPlace) {
    open();
    // Taken with the screen already pushed, so an equal size afterwards means a replacement; a
    // plain push would give one more.
    const auto depth = app->rootViewController->viewControllers().size();
    tap(screen->openLoginButton());
    settle();
    const auto stack = app->rootViewController->viewControllers();
    EXPECT_EQ(stack.size(), depth);
    EXPECT_TRUE(std::dynamic_pointer_cast<LoginViewController>(stack.back()));
    EXPECT_EQ(std::find(stack.begin(), stack.end(), screen), stack.end());
}

}  // namespace
}  // namespace lvt::testing
