/*
 * Tests short messages that queue up on a host view, and the activity indicator that is kept apart
 * from them. The free functions such as makeToast() act on the shared ToastManager, which the
 * tests then ask for the active and queued toasts of a host. One toast is active at a time, and
 * the next follows when the fade of the last one is over, driven by the run loop's clock. Each
 * test makes its own host, so toasts of different tests do not mix.
 */
#include <gtest/gtest.h>

#include <memory>

#include "foundation/RunLoop.h"
#include "hud/ToastManager.h"

using namespace HUD;
using Foundation::RunLoop;

namespace {
class ToastTest : public ::testing::Test {
  protected:
    void SetUp() override { host = UIKit::make<UIKit::UIView>(UIKit::CGRect{0, 0, 320, 480}); }
    // Counts by type what is attached to the host, so a toast view left behind is found even when
    // the manager no longer lists it. Other subviews, such as the activity indicator, are skipped.
    std::size_t toastViewsOnHost() const {
        std::size_t n = 0;
        for (const auto& v : host->subviews())
            n += std::dynamic_pointer_cast<ToastView>(v) ? 1 : 0;
        return n;
    }
    ToastManager& toasts() { return ToastManager::shared(); }
    std::shared_ptr<UIKit::UIView> host;
};
}  // namespace

TEST_F(ToastTest, ToastsAreQueuedAndShownOneAtATime) {
    makeToast(host, "Đã thêm", 3);
    makeToast(host, "Đã xoá", 2);
    ASSERT_EQ(toasts().activeToasts(host).size(), 1u);
    EXPECT_EQ(toasts().activeToasts(host)[0]->message(), "Đã thêm");
    EXPECT_EQ(toasts().queuedToasts(host).size(), 1u);

    // At 3.0 s the first toast stops being active, but the second has to wait for the fade of 0.2
    // s and becomes active at 3.2 s.
    RunLoop::main().advance(3.0);
    EXPECT_TRUE(toasts().activeToasts(host).empty()) << "the first is fading";
    RunLoop::main().advance(0.2);
    ASSERT_EQ(toasts().activeToasts(host).size(), 1u);
    EXPECT_EQ(toasts().activeToasts(host)[0]->message(), "Đã xoá");
    EXPECT_EQ(toastViewsOnHost(), 1u);
    // The second toast takes its 2 s and another 0.2 s to fade, so both are gone 5.4 s after the
    // start.
    RunLoop::main().advance(2.2);
    EXPECT_TRUE(toasts().activeToasts(host).empty());
    EXPECT_EQ(toastViewsOnHost(), 0u);
}

TEST_F(ToastTest, HidingAllClearsTheQueueAndKeepsTheActivityUnlessAsked) {
    makeToastActivity(host, ToastPosition::center);
    makeToast(host, "một");
    makeToast(host, "hai");
    // The flags say, in this order, whether the activity indicator goes too and whether the queue
    // is cleared. Here the indicator stays and the waiting toast is dropped.
    hideAllToasts(host, false, true);
    EXPECT_TRUE(toasts().queuedToasts(host).empty());
    EXPECT_TRUE(toasts().activeToasts(host).empty());
    EXPECT_NE(toasts().toastActivity(host), nullptr);
    RunLoop::main().advance(5);
    EXPECT_EQ(toastViewsOnHost(), 0u) << "nothing followed the cleared queue";

    makeToast(host, "ba");
    makeToast(host, "bốn");
    // The opposite flags: the indicator goes and the queue is kept, so the waiting toast follows
    // after the fade.
    hideAllToasts(host, true, false);
    EXPECT_EQ(toasts().toastActivity(host), nullptr);
    RunLoop::main().advance(0.2);
    ASSERT_EQ(toasts().activeToasts(host).size(), 1u) << "a kept queue goes on";
    EXPECT_EQ(toasts().activeToasts(host)[0]->message(), "bốn");
}

TEST_F(ToastTest, OneActivityIndicatorPerViewUntilHidden) {
    makeToastActivity(host, ToastPosition::center);
    auto activity = toasts().toastActivity(host);
    makeToastActivity(host, ToastPosition::center);
    // While an indicator is shown, a second request changes nothing: it is still the same object.
    EXPECT_EQ(toasts().toastActivity(host), activity);
    EXPECT_EQ(activity->center(), (UIKit::CGPoint{160, 240}));
    hideToastActivity(host);
    // The manager forgets the indicator at once, while its view has until the end of the fade to
    // leave the host.
    EXPECT_EQ(toasts().toastActivity(host), nullptr);
    RunLoop::main().advance(0.2);
    EXPECT_EQ(activity->superview(), nullptr);
    hideToastActivity(host);  // none shown: nothing
}

TEST_F(ToastTest, StyleTitleAndPositionShapeTheToast) {
    ToastStyle style;
    style.messageFont = UIKit::UIFont::systemFont(14);
    style.messageAlignment = UIKit::NSTextAlignment::center;
    makeToast(host, "Kiểm tra kết nối internet", 3, ToastPosition::center, "Thông báo", style);
    auto toast = toasts().activeToasts(host).at(0);
    EXPECT_EQ(toast->titleLabel()->text(), "Thông báo");
    EXPECT_EQ(toast->messageLabel()->font().pointSize(), 14);
    EXPECT_EQ(toast->messageLabel()->textAlignment(), UIKit::NSTextAlignment::center);
    EXPECT_EQ(toast->center(), (UIKit::CGPoint{160, 240}));
    // At most 80 % of the host's width, here 256 of 320.
    EXPECT_LE(toast->frame().size.width, 320 * 0.8);
    EXPECT_LT(toast->titleLabel()->frame().origin.y, toast->messageLabel()->frame().origin.y);

    auto other = UIKit::make<UIKit::UIView>(UIKit::CGRect{0, 0, 320, 480});
    makeToast(other, "dưới", 3, ToastPosition::bottom);
    auto bottom = toasts().activeToasts(other).at(0);
    // The toast ends 10 above the host's lower edge, 480 - 10 = 470. The tolerance absorbs
    // rounding in the measured height.
    EXPECT_NEAR(bottom->frame().origin.y + bottom->frame().size.height, 470, 0.001);
}
