/*
 * Tests the two ways a presented sheet moves after it has appeared: dragged by a finger, or pushed
 * by the keyboard. Swipe tests inject touches and look at the sheet's frame and at whether root
 * still presents it. Keyboard tests post the notifications themselves, with or without their user
 * info, and compare frames, recorded animations and observer counts. The frame arithmetic is also
 * tested on its own through translatedFrame(), without a window.
 */
#include <gtest/gtest.h>

#include "PresentationFixture.h"
#include "foundation/Log.h"
#include "foundation/NotificationCenter.h"
#include "support/TestSupport.h"
#include "uikit/UIKeyboard.h"
#include "uikit/UITouchInjection.h"

using namespace UIKit;
using lvt::DismissSwipeDirection;
using lvt::KeyboardTranslationType;
using lvt::PresentationType;
using lvt::Presenter;

namespace {

class Swipe : public lvt::testing::PresentationTest {
  protected:
    // Leaves dismissOnSwipeDirection unset, so the direction follows from the presentation type:
    // down for bottomHalf, up for topHalf.
    std::shared_ptr<Presenter> swipeable(PresentationType type = PresentationType::bottomHalf()) {
        auto p = Presenter::create(type);
        p->dismissOnSwipe = true;
        return p;
    }
};

TEST_F(Swipe, DismissesPastOneHundredPointsInTheAllowedDirectionOnly) {
    struct Case {
        const char* name;
        PresentationType type;
        std::vector<CGPoint> drag;
        bool dismisses;
    };
    // Drag points are offsets from where the touch began, not steps to be added up. The limit is
    // strict: 100 keeps the sheet, 100.5 dismisses it.
    const Case cases[] = {
        {"down exactly 100", PresentationType::bottomHalf(), {{0, 40}, {0, 100}}, false},
        {"down 100.5", PresentationType::bottomHalf(), {{0, 40}, {0, 100.5}}, true},
        {"up 150 on a bottom sheet", PresentationType::bottomHalf(), {{0, -40}, {0, -150}}, false},
        {"up 100.5 on a top half", PresentationType::topHalf(), {{0, -40}, {0, -100.5}}, true},
        {"down 150 on a top half", PresentationType::topHalf(), {{0, 40}, {0, 150}}, false},
    };
    for (const auto& c : cases) {
        SetUp();
        present(swipeable(c.type));
        auto view = sheet->view();
        // Taken before the drag, so that a refused swipe can be shown to bring the sheet back to
        // exactly this frame.
        CGRect home = view->frame();
        TouchInjector::pan(view, c.drag);
        settle();
        EXPECT_EQ(root->presentedViewController() == nullptr, c.dismisses) << c.name;
        if (!c.dismisses) {
            EXPECT_EQ(view->frame(), home) << c.name;
        }
    }
}

TEST_F(Swipe, TheSheetFollowsTheDragAndSpringsBackWhenLetGoBeforeTheThreshold) {
    present(swipeable());
    auto view = sheet->view();
    CGRect home = view->frame();
    TouchSequence touch(TouchInjector::centerInWindow(view));
    touch.moveBy({0, 30});
    touch.moveBy({0, 80});
    // The offset counts from the touch's start, so the sheet is 80 lower, not 30 + 80 = 110.
    EXPECT_EQ(view->frame().origin.y, home.origin.y + 80);
    touch.moveBy({0, -20});  // above the start: a bottom sheet does not follow
    EXPECT_EQ(view->frame().origin.y, home.origin.y + 80);
    touch.end();
    const AnimationRecord* spring = nullptr;
    auto back = lastChange(view, "frame", &spring);
    ASSERT_TRUE(back);
    // Lets go at 80 or less, below the limit of 100, so the sheet returns to its first frame by a
    // spring animation.
    EXPECT_EQ(std::get<CGRect>(back->to), home);
    EXPECT_EQ(spring->kind, AnimationRecord::Kind::spring);
    EXPECT_EQ(spring->duration, 0.5);
    EXPECT_EQ(spring->damping, 0.5);
    EXPECT_EQ(spring->velocity, 1.0);
}

TEST_F(Swipe, APanPastTheThresholdDismissesOnce) {
    present(swipeable());
    auto view = sheet->view();
    // Started before the drag, so that a second dismissal attempt during the later moves would
    // show up in the captured text.
    Foundation::LogCapture out;
    TouchSequence touch(TouchInjector::centerInWindow(view));
    touch.moveBy({0, 40});
    touch.moveBy({0, 120});
    // The dismissal begins when the drag passes the limit, here at 120, while the finger is still
    // down.
    EXPECT_TRUE(sheet->isBeingDismissed());
    CGRect leaving = view->frame();
    touch.moveBy({0, 160});
    touch.moveBy({0, 200});
    touch.end();
    // The moves to 160 and 200 must not shift a sheet that is already on its way out.
    EXPECT_EQ(view->frame(), leaving);
    settle();
    EXPECT_EQ(root->presentedViewController(), nullptr);
    EXPECT_EQ(out.text().find("Attempt to dismiss"), std::string::npos) << out.text();
}

TEST_F(Swipe, WithoutSwipeDismissalThereIsNoPanRecognizer) {
    present(Presenter::bottomSheet(250));
    EXPECT_TRUE(sheet->view()->gestureRecognizers().empty());
    TouchInjector::pan(sheet->view(), {{0, 40}, {0, 200}});
    settle();
    EXPECT_EQ(root->presentedViewController(), sheet);
}

TEST(KeyboardTranslation, FramesOnA667PointScreenWithA300PointKeyboard) {
    const CGRect keyboard{0, 367, 375, 300};
    const CGRect sheet{0, 417, 375, 250};
    const CGRect popup{30, 113.5, 315, 440};
    const CGRect small{30, 100, 315, 200};
    struct Case {
        KeyboardTranslationType type;
        CGRect frame;
        CGRect expected;
    };
    // The keyboard's top is at 367. The sheet ends on the screen's bottom edge and rises by 667 -
    // 367 = 300 to sit flush on the keyboard. The popup ends at 553.5 and gets a gap of 20: it
    // rises by 186.5 + 20 = 206.5, from 113.5 to -93. stickToTop stops that rise at y = 20 and
    // keeps the height of 440; compress also cuts the height to 327, so that it ends at 347.
    const Case cases[] = {
        {KeyboardTranslationType::none, sheet, sheet},
        {KeyboardTranslationType::moveUp, sheet, {0, 117, 375, 250}},
        {KeyboardTranslationType::stickToTop, sheet, {0, 117, 375, 250}},
        {KeyboardTranslationType::compress, sheet, {0, 117, 375, 250}},
        {KeyboardTranslationType::moveUp, popup, {30, -93, 315, 440}},
        {KeyboardTranslationType::stickToTop, popup, {30, 20, 315, 440}},
        {KeyboardTranslationType::compress, popup, {30, 20, 315, 327}},
        {KeyboardTranslationType::compress, small, small},  // ends 20 above the keyboard top or higher
    };
    for (const auto& c : cases)
        EXPECT_EQ(lvt::translatedFrame(c.type, keyboard, c.frame), c.expected) << int(c.type);
}

class KeyboardAvoidance : public lvt::testing::PresentationTest {
  protected:
    // A missing argument leaves its key out of the user info altogether, which is how the tests
    // reach the fallbacks for an absent frame or duration.
    static void post(const std::string& name, std::optional<CGRect> frame, std::optional<double> duration) {
        Foundation::UserInfo info;
        if (frame)
            info[UIKeyboardFrameEndUserInfoKey] = *frame;
        if (duration)
            info[UIKeyboardAnimationDurationUserInfoKey] = *duration;
        Foundation::NotificationCenter::defaultCenter().post(name, nullptr, info);
    }
    // The translation type has to be set before presenting; it is what makes the controller
    // observe the keyboard here.
    std::shared_ptr<Presenter> movingUp() {
        auto p = Presenter::bottomSheet(250);
        p->keyboardTranslationType = KeyboardTranslationType::moveUp;
        return p;
    }
};

TEST_F(KeyboardAvoidance, TheSheetRisesAboveTheKeyboardStaysThereAndComesBack) {
    present(movingUp());
    auto view = sheet->view();
    post(UIKeyboardWillShowNotification, CGRect{0, 367, 375, 300}, 0.25);
    EXPECT_EQ(view->frame(), (CGRect{0, 117, 375, 250}));
    const AnimationRecord* rise = nullptr;
    ASSERT_TRUE(lastChange(view, "frame", &rise));
    EXPECT_EQ(rise->duration, 0.25);
    EXPECT_TRUE(controller()->keyboardIsShowing());
    // A layout pass while the keyboard shows must not put the sheet back at its normal place, y =
    // 417.
    view->superview()->setNeedsLayout();
    view->superview()->layoutIfNeeded();
    EXPECT_EQ(view->frame(), (CGRect{0, 117, 375, 250}));

    // Without a duration in the user info the way back takes 0.5 s, as checked below.
    post(UIKeyboardWillHideNotification, std::nullopt, std::nullopt);
    EXPECT_EQ(view->frame(), (CGRect{0, 417, 375, 250}));
    const AnimationRecord* fall = nullptr;
    ASSERT_TRUE(lastChange(view, "frame", &fall));
    EXPECT_EQ(fall->duration, 0.5);
    EXPECT_FALSE(controller()->keyboardIsShowing());
}

TEST_F(KeyboardAvoidance, ANotificationWithoutAKeyboardFrameIsIgnored) {
    present(movingUp());
    post(UIKeyboardWillShowNotification, std::nullopt, 0.25);
    EXPECT_FALSE(controller()->keyboardIsShowing());
    EXPECT_EQ(sheet->view()->frame(), (CGRect{0, 417, 375, 250}));
}

TEST_F(KeyboardAvoidance, AKeyboardThatLeavesRoomMovesNothingButStillHoldsTheLayout) {
    present(movingUp());
    auto view = sheet->view();
    auto before = UIViewAnimationRecorder::shared().records().size();
    // The keyboard's top is at 667, just where the sheet ends, so there is no overlap and no
    // animation may be recorded.
    post(UIKeyboardWillShowNotification, CGRect{0, 667, 375, 0}, 0.25);
    EXPECT_EQ(UIViewAnimationRecorder::shared().records().size(), before);
    EXPECT_TRUE(controller()->keyboardIsShowing());
    // A frame set by hand makes the hold visible: had the layout pass placed the sheet, y would be
    // 417 again instead of 300.
    view->setFrame({0, 300, 375, 250});
    view->superview()->setNeedsLayout();
    view->superview()->layoutIfNeeded();
    EXPECT_EQ(view->frame(), (CGRect{0, 300, 375, 250}));
}

TEST_F(KeyboardAvoidance, ObserversEndWithTheDismissalAndWithTheController) {
    auto& centre = Foundation::NotificationCenter::defaultCenter();
    // Counts are compared with this starting value, so observers registered elsewhere do not
    // matter.
    auto base = centre.observerCount(UIKeyboardWillShowNotification);
    present(Presenter::bottomSheet(250));
    EXPECT_EQ(centre.observerCount(UIKeyboardWillShowNotification), base);  // nothing to avoid: not observed
    sheet->dismiss(false);

    present(movingUp());
    EXPECT_EQ(centre.observerCount(UIKeyboardWillShowNotification), base + 1);
    sheet->dismiss(true);
    settle();
    EXPECT_EQ(centre.observerCount(UIKeyboardWillShowNotification), base);

    {
        // This controller is never presented. It observes from its creation, and leaving the block
        // destroys it, which has to remove its observers without any dismissal.
        auto other = make<UIViewController>();
        lvt::PresenterController::Settings settings;
        settings.keyboardTranslationType = KeyboardTranslationType::compress;
        auto pc = lvt::PresenterController::create(other, root, settings);
        EXPECT_TRUE(pc->observesKeyboard());
        EXPECT_EQ(centre.observerCount(UIKeyboardWillHideNotification), base + 1);
    }
    EXPECT_EQ(centre.observerCount(UIKeyboardWillHideNotification), base);
}

}  // namespace
