/*
 * Tests a progress overlay from being shown on a host view, through its fade, to being hidden and
 * removed. The fixture gives each test a fresh window, host and counting delegate, and showHUD()
 * attaches a new overlay that is ready to be hidden. Time passes only when a test advances the
 * main run loop, so fades and delayed hides can be checked just before and just after they are
 * due. Separate tests cover the layout of the bezel, touches, and a delegate that has gone.
 */
#include <gtest/gtest.h>

#include <memory>

#include "foundation/RunLoop.h"
#include "hud/HUDView.h"
#include "uikit/UIButton.h"
#include "uikit/UITouchInjection.h"
#include "uikit/UIWindow.h"

using namespace HUD;
using Foundation::RunLoop;
using UIKit::make;

namespace {

struct CountingDelegate : HUDDelegate {
    // A count and not a flag, so that a second report for the same hide is noticed.
    int hidden = 0;
    void hudWasHidden(HUDView&) override { ++hidden; }
};

class HUDTest : public ::testing::Test {
  protected:
    void SetUp() override {
        window = make<UIKit::UIWindow>(UIKit::CGRect{0, 0, 320, 480});
        window->makeKeyAndVisible();
        host = make<UIKit::UIView>(UIKit::CGRect{0, 0, 320, 480});
        window->addSubview(host);
        delegate = std::make_shared<CountingDelegate>();
    }
    std::shared_ptr<HUDView> showHUD(bool animated = true) {
        auto hud = HUDView::forView(host);
        // The checks for a null superview depend on this flag, which is set before the overlay can
        // be hidden.
        hud->removeFromSuperViewOnHide = true;
        hud->setDelegate(delegate);
        host->addSubview(hud);
        hud->show(animated);
        return hud;
    }

    std::shared_ptr<UIKit::UIWindow> window;
    std::shared_ptr<UIKit::UIView> host;
    std::shared_ptr<CountingDelegate> delegate;
};

}  // namespace

TEST_F(HUDTest, AnAnimatedHideFadesThenReportsOnceAndLeavesItsHost) {
    auto hud = showHUD();
    EXPECT_EQ(hud->state(), HUDView::State::visible);
    EXPECT_EQ(hud->alpha(), 1);
    hud->hide(true);
    EXPECT_EQ(hud->state(), HUDView::State::hiding);
    // More hides during the fade must neither cut it short nor report again: at 0.29 s the overlay
    // is still on its host, and at 0.31 s it is gone with one report.
    hud->hide(true);
    hud->hide(false);  // hiding already: nothing
    RunLoop::main().advance(0.29);
    EXPECT_EQ(hud->superview(), host);
    EXPECT_EQ(delegate->hidden, 0);
    RunLoop::main().advance(0.02);
    EXPECT_EQ(hud->state(), HUDView::State::hidden);
    EXPECT_EQ(hud->superview(), nullptr);
    EXPECT_EQ(delegate->hidden, 1);
    hud->hide(true);
    hud->hide(false);
    RunLoop::main().advance(1);
    EXPECT_EQ(delegate->hidden, 1) << "hiding a hidden HUD does nothing";
}

TEST_F(HUDTest, AnUnanimatedHideEndsAtOnce) {
    auto hud = showHUD(false);
    hud->hide(false);
    // The run loop has not turned since the call, so the state, the removal and the report are all
    // complete when hide(false) returns.
    EXPECT_EQ(hud->state(), HUDView::State::hidden);
    EXPECT_EQ(hud->superview(), nullptr);
    EXPECT_EQ(delegate->hidden, 1);
}

TEST_F(HUDTest, DelayedHidesRunOnTheClockAndALateOneDoesNothing) {
    auto hud = showHUD();
    // The delay comes before the fade: the overlay starts to fade at 2.0 s and is gone at 2.3 s.
    hud->hide(true, 2.0);
    RunLoop::main().advance(1.9);
    EXPECT_EQ(hud->state(), HUDView::State::visible);
    RunLoop::main().advance(0.1);
    EXPECT_EQ(hud->state(), HUDView::State::hiding);
    RunLoop::main().advance(0.3);
    EXPECT_EQ(delegate->hidden, 1);

    auto second = showHUD();
    second->hide(true, 2.0);
    // This hide brings the count to 2. The earlier one, still due at 2.0 s, must find nothing to
    // do, or the count would be 3 after the five seconds.
    second->hide(false);  // replaced before its time, as a new toast does
    RunLoop::main().advance(5);
    EXPECT_EQ(delegate->hidden, 2);

    auto third = showHUD();
    third->hide(true, 1.0);
    third->show(false);  // a show cancels the pending hide
    EXPECT_FALSE(third->hasScheduledHide());
    // Goes past the 1.0 s at which the cancelled hide was due.
    RunLoop::main().advance(2);
    EXPECT_EQ(third->state(), HUDView::State::visible);
}

TEST_F(HUDTest, ANewHUDSitsAboveAFadingOne) {
    auto first = showHUD();
    first->hide(true);
    // The first overlay stays on the host while it fades, so there are two subviews for a moment;
    // the later one in the list is drawn on top.
    auto second = showHUD();
    ASSERT_EQ(host->subviews().size(), 2u);
    EXPECT_EQ(host->subviews().back(), second);
    RunLoop::main().advance(0.3);
    ASSERT_EQ(host->subviews().size(), 1u);
    EXPECT_EQ(host->subviews().front(), second);
    EXPECT_EQ(delegate->hidden, 1);
}

TEST_F(HUDTest, TheBezelIsTheContentPlusMarginsAtTheCentrePlusOffset) {
    auto hud = HUDView::forView(host);
    auto text = make<UIKit::UIView>(UIKit::CGRect{0, 0, 100, 21});
    hud->setMode(HUDMode::customView);
    hud->setCustomView(text);
    hud->margin = 10;
    hud->offset = {0, 250};
    host->addSubview(hud);
    hud->show(false);
    // The content of 100 x 21 plus a margin of 10 on each side makes 120 x 41. Centred in 320 x
    // 480 that gives x = (320 - 120) / 2 = 100 and y = (480 - 41) / 2 = 219.5, and the offset of
    // 250 moves y to 469.5. The result is not clamped: it reaches past the host's lower edge.
    EXPECT_EQ(hud->bezelView()->frame(), (UIKit::CGRect{100, 469.5, 120, 41}));
    EXPECT_EQ(text->superview(), hud->bezelView());
    EXPECT_TRUE(hud->activityIndicator()->isHidden());

    auto loading = HUDView::forView(host);
    loading->label()->setText("Đang tải");
    host->addSubview(loading);
    loading->show(false);
    auto bezel = loading->bezelView()->frame();
    EXPECT_FALSE(loading->activityIndicator()->isHidden());
    // The size depends on the text, so the centre is checked instead; with no offset it is the
    // host's own, (160, 240).
    EXPECT_NEAR(bezel.origin.x + bezel.size.width / 2, 160, 0.001);
    EXPECT_NEAR(bezel.origin.y + bezel.size.height / 2, 240, 0.001);
    EXPECT_GT(bezel.size.height, 37 + 2 * 20) << "spinner and label stacked";
}

TEST_F(HUDTest, AHUDSwallowsTouchesUnlessInteractionIsOff) {
    int taps = 0;
    auto button = make<UIKit::UIButton>(UIKit::CGRect{10, 10, 100, 44});
    button->addAction([&](UIKit::UIControl&, const UIKit::UIEvent*) { ++taps; },
                      UIKit::UIControlEventTouchUpInside);
    host->addSubview(button);
    auto hud = showHUD(false);
    // The point is inside the button, which spans 10 to 110 across and 10 to 54 down, so only the
    // overlay above can stop this tap.
    UIKit::TouchInjector::tap(UIKit::CGPoint{20, 20});
    EXPECT_EQ(taps, 0);
    hud->setUserInteractionEnabled(false);
    UIKit::TouchInjector::tap(UIKit::CGPoint{20, 20});
    EXPECT_EQ(taps, 1);
}

TEST_F(HUDTest, AGoneDelegateIsNotCalled) {
    auto hud = showHUD(false);
    // The fixture drops its reference while the overlay is still visible, so the hide has to
    // complete without the delegate.
    delegate.reset();
    hud->hide(false);
    EXPECT_EQ(hud->state(), HUDView::State::hidden);
}
