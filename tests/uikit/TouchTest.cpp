/*
 * Sends simulated touches through a window and checks which view, control or gesture recognizer
 * reacts, and in what order. A shared fixture builds a window, a panel in it and a button in the
 * panel; most tests add recognizers or actions and then compare a log or a list of states. Touches
 * are given in window coordinates or aimed at a view. Long presses and drags take simulated time,
 * set by a step length that the tests share.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/RunLoop.h"
#include "uikit/UIApplication.h"
#include "uikit/UIButton.h"
#include "uikit/UIGestureRecognizer.h"
#include "uikit/UITouchInjection.h"
#include "uikit/UIWindow.h"

using namespace UIKit;

namespace {

// A window with a panel holding a button.
class TouchScreen : public ::testing::Test {
  protected:
    // The button's frame is relative to the panel, so in the window it covers x from 20 to 120 and
    // y from 120 to 164. The points used in the tests depend on this: {21, 121} is just inside the
    // button, {200, 150} on the bare panel.
    void SetUp() override {
        window = make<UIWindow>(CGRect{0, 0, 320, 480});
        window->makeKeyAndVisible();
        panel = make<UIView>(CGRect{0, 100, 320, 200});
        button = make<UIButton>(CGRect{20, 20, 100, 44});
        button->setTitle("Phát");
        window->addSubview(panel);
        panel->addSubview(button);
        // The event tells the two sources apart: a touch passes one, while sendActions called from
        // code passes null.
        button->addAction(
            [this](UIControl&, const UIEvent* e) { log.push_back(e ? "button" : "button(code)"); },
            UIControlEventTouchUpInside);
    }
    // Dumps the view tree, for the messages of failed checks.
    std::string screen() const { return window->dump(); }

    std::shared_ptr<UIWindow> window;
    std::shared_ptr<UIView> panel;
    std::shared_ptr<UIButton> button;
    std::vector<std::string> log;
};

}  // namespace

TEST_F(TouchScreen, TapReachesTheButtonUnderTheFinger) {
    EXPECT_TRUE(TouchInjector::tap(button)) << screen();
    EXPECT_TRUE(TouchInjector::tap(CGPoint{21, 121}));
    // The result says whether the touch reached a view, not whether anything acted on it, so a tap
    // on the bare panel is still true.
    EXPECT_TRUE(TouchInjector::tap(CGPoint{200, 121}));  // the panel: no action
    EXPECT_FALSE(TouchInjector::tap(CGPoint{400, 10}));  // outside the window
    EXPECT_EQ(log, (std::vector<std::string>{"button", "button"})) << screen();
    EXPECT_FALSE(button->isHighlighted());
    button->sendActions(UIControlEventTouchUpInside);
    EXPECT_EQ(log.back(), "button(code)");
}

TEST_F(TouchScreen, DisabledHiddenAndTransitionBlockedTouchesDoNothing) {
    auto panelTap =
        std::make_shared<UITapGestureRecognizer>([&](UIGestureRecognizer&) { log.push_back("panel"); });
    panel->addGestureRecognizer(panelTap);
    // The disabled button gets a recognizer of its own as well, so the empty log shows that
    // neither it nor the panel's took the touch.
    auto ownTap =
        std::make_shared<UITapGestureRecognizer>([&](UIGestureRecognizer&) { log.push_back("own tap"); });
    button->addGestureRecognizer(ownTap);
    button->setEnabled(false);
    TouchInjector::tap(button);
    EXPECT_TRUE(log.empty()) << "a touch on a disabled button does nothing, not even to the panel under it";
    // Removed before the button is enabled again, because a tap recognized on the button would
    // cancel the button's own touch and the last check would fail.
    button->removeGestureRecognizer(ownTap);
    button->setEnabled(true);
    button->setHidden(true);
    TouchInjector::tap(CGPoint{30, 130});
    EXPECT_EQ(log, (std::vector<std::string>{"panel"})) << "a hidden button lets the panel take the touch";
    button->setHidden(false);
    // Has to be matched by the end call, since it acts on the shared application and would
    // otherwise block touches in later tests.
    UIApplication::shared().beginIgnoringInteractionEvents();
    EXPECT_FALSE(TouchInjector::tap(button));
    UIApplication::shared().endIgnoringInteractionEvents();
    EXPECT_TRUE(TouchInjector::tap(button));
    EXPECT_EQ(log.back(), "button");
}

TEST_F(TouchScreen, ButtonsBeatAncestorTapsAndTheNearestRecognizerWins) {
    int panelTaps = 0, windowTaps = 0;
    panel->addGestureRecognizer(
        std::make_shared<UITapGestureRecognizer>([&](UIGestureRecognizer&) { ++panelTaps; }));
    window->addGestureRecognizer(
        std::make_shared<UITapGestureRecognizer>([&](UIGestureRecognizer&) { ++windowTaps; }));
    TouchInjector::tap(button);
    // The one entry is the button's own action; the taps waiting on both of its ancestors stay
    // silent.
    EXPECT_EQ(log.size(), 1u);
    EXPECT_EQ(panelTaps, 0);
    // On the bare panel both recognizers could match, and the one on the nearer view wins.
    TouchInjector::tap(CGPoint{200, 150});
    EXPECT_EQ(panelTaps, 1);
    EXPECT_EQ(windowTaps, 0);
}

TEST_F(TouchScreen, TapOnTheControlCancelsItsTouchUnlessToldNotTo) {
    auto tap = std::make_shared<UITapGestureRecognizer>([&](UIGestureRecognizer&) { log.push_back("tap"); });
    button->addGestureRecognizer(tap);
    button->addAction([&](UIControl&, const UIEvent*) { log.push_back("cancel"); },
                      UIControlEventTouchCancel);
    TouchInjector::tap(button);
    // The recognizer fires first and then cancels the touch, so the button never sends its
    // touch-up action.
    EXPECT_EQ(log, (std::vector<std::string>{"tap", "cancel"}));
    log.clear();
    tap->cancelsTouchesInView = false;
    TouchInjector::tap(button);
    EXPECT_EQ(log, (std::vector<std::string>{"tap", "button"}));
}

TEST_F(TouchScreen, ControlTrackingSendsDragAndUpOutsideEvents) {
    std::vector<std::string> events;
    // Builds an action that notes its name. The list is captured by reference and the name by
    // value, because the returned action outlives this call.
    auto record = [&](const char* name) {
        return [&events, name](UIControl&, const UIEvent*) { events.push_back(name); };
    };
    button->addAction(record("down"), UIControlEventTouchDown);
    button->addAction(record("inside"), UIControlEventTouchDragInside);
    button->addAction(record("exit"), UIControlEventTouchDragExit);
    button->addAction(record("outside"), UIControlEventTouchDragOutside);
    button->addAction(record("upOutside"), UIControlEventTouchUpOutside);
    // The touch goes down on construction, at the button's centre (70, 142), and stays down until
    // end or cancel.
    TouchSequence touch(TouchInjector::centerInWindow(button));
    EXPECT_TRUE(button->isHighlighted());
    touch.moveBy({5, 0});
    // Leaving the button in a single move sends both the exit event and the first drag outside.
    touch.moveBy({100, 0});  // past the right edge
    EXPECT_FALSE(button->isHighlighted());
    touch.end();
    EXPECT_EQ(events, (std::vector<std::string>{"down", "inside", "exit", "outside", "upOutside"}));
    // The fixture's action listens for a release inside, which this touch did not have.
    EXPECT_TRUE(log.empty());
}

TEST_F(TouchScreen, PanReportsStatesTranslationAndVelocity) {
    std::vector<UIGestureRecognizerState> states;
    std::vector<CGPoint> translations;
    auto pan = std::make_shared<UIPanGestureRecognizer>();
    pan->addAction([&](UIGestureRecognizer& g) {
        states.push_back(g.state());
        translations.push_back(static_cast<UIPanGestureRecognizer&>(g).translation(panel));
    });
    panel->addGestureRecognizer(pan);
    // Shared by all touch sequences, so it is set back right after the drag. A tenth of a second
    // per step gives round numbers for the velocity.
    TouchSequence::stepDuration = 0.1;
    EXPECT_TRUE(TouchInjector::pan(CGPoint{200, 150}, {{0, 10}, {0, 30}, {-5, 60}}));
    TouchSequence::stepDuration = 1.0 / 60.0;
    using S = UIGestureRecognizerState;
    EXPECT_EQ(states, (std::vector<S>{S::began, S::changed, S::changed, S::ended}));
    // The drag's points are offsets from its start, not from the previous point, and so are the
    // translations. The end repeats the last one because the finger lifts without moving.
    EXPECT_EQ(translations, (std::vector<CGPoint>{{0, 10}, {0, 30}, {-5, 60}, {-5, 60}}));
    // The last step goes from 30 to 60 in 0.1 seconds, which is 300 points a second.
    EXPECT_NEAR(pan->velocity(nullptr).y, 300, 1e-6);

    states.clear();
    TouchInjector::pan(CGPoint{200, 150}, {{10, 0}}, TouchEnd::cancelled);
    EXPECT_EQ(states, (std::vector<S>{S::began, S::cancelled}));

    // It begins once the touch has moved 10 points from where it began.
    states.clear();
    // Measured from the start these are 6, about 9.2 and about 9.5 points, all short of 10,
    // although the path travelled is longer. The pan fails at the lift without having called its
    // action.
    TouchInjector::pan(CGPoint{200, 150}, {{6, 0}, {6, 7}, {-3, 9}});
    EXPECT_TRUE(states.empty());
    EXPECT_EQ(pan->state(), S::failed);
}

TEST_F(TouchScreen, PanOverAButtonCancelsTheButtonsTouchButStillNeedsAStartOffIt) {
    auto pan = std::make_shared<UIPanGestureRecognizer>();
    int pans = 0;
    pan->addAction([&](UIGestureRecognizer&) { ++pans; });
    panel->addGestureRecognizer(pan);
    TouchInjector::pan(button, {{0, 20}});
    EXPECT_EQ(pans, 0) << "the button tracks touches that start on it";
    TouchInjector::pan(CGPoint{200, 150}, {{0, 20}});
    // A single long enough move begins the pan and the lift ends it, so the action runs twice.
    EXPECT_EQ(pans, 2);
}

TEST_F(TouchScreen, DelegateCanRefuseAGestureAndDisabledRecognizersSeeNothing) {
    struct Refuse : UIGestureRecognizerDelegate {
        bool gestureRecognizerShouldBegin(UIGestureRecognizer&) override { return false; }
    };
    auto refuse = std::make_shared<Refuse>();
    auto pan = std::make_shared<UIPanGestureRecognizer>();
    int pans = 0;
    pan->addAction([&](UIGestureRecognizer&) { ++pans; });
    panel->addGestureRecognizer(pan);
    pan->setDelegate(refuse);
    TouchInjector::pan(CGPoint{200, 150}, {{0, 20}});
    EXPECT_EQ(pans, 0);
    EXPECT_EQ(pan->state(), UIGestureRecognizerState::failed);
    // The refusing delegate is taken away first, so that being disabled is the only thing left to
    // stop the second pan.
    pan->setDelegate(nullptr);
    pan->setEnabled(false);
    TouchInjector::pan(CGPoint{200, 150}, {{0, 20}});
    EXPECT_EQ(pans, 0);
}

TEST_F(TouchScreen, SwipesAndLongPressesAreRecognized) {
    auto swipe =
        std::make_shared<UISwipeGestureRecognizer>([&](UIGestureRecognizer&) { log.push_back("down"); });
    swipe->direction = UISwipeGestureRecognizerDirectionDown;
    panel->addGestureRecognizer(swipe);
    TouchInjector::swipe(panel, UISwipeGestureRecognizerDirectionUp);
    TouchInjector::swipe(panel, UISwipeGestureRecognizerDirectionDown);
    EXPECT_EQ(log, (std::vector<std::string>{"down"}));

    auto press = std::make_shared<UILongPressGestureRecognizer>([&](UIGestureRecognizer& g) {
        // The action is called for other states as well, so the filter keeps one press from being
        // logged more than once.
        if (g.state() == UIGestureRecognizerState::began)
            log.push_back("press");
    });
    // Lies below the panel, which ends at 300, so the swipe recognizer there plays no part.
    auto other = make<UIView>(CGRect{0, 350, 320, 100});
    window->addSubview(other);
    other->addGestureRecognizer(press);
    // 0.3 seconds is too short to count as a long press; 0.6 is enough.
    TouchInjector::longPress(other, 0.3);
    EXPECT_EQ(log.size(), 1u);
    TouchInjector::longPress(other, 0.6);
    EXPECT_EQ(log.back(), "press");
}

TEST_F(TouchScreen, RecognizerBelongsToOneView) {
    auto tap = std::make_shared<UITapGestureRecognizer>();
    panel->addGestureRecognizer(tap);
    // Adding a recognizer to a second view takes it away from the first.
    window->addGestureRecognizer(tap);
    EXPECT_EQ(tap->view(), window);
    EXPECT_TRUE(panel->gestureRecognizers().empty());
}

TEST_F(TouchScreen, ViewsAnimatingWithoutAllowInteractionTakeNoTouches) {
    UIView::animate(0.3, [&] { button->setAlpha(0.5); });
    TouchInjector::tap(button);
    EXPECT_TRUE(log.empty()) << screen();
    // Runs the animation to its end, after which the button takes touches again although it stays
    // half transparent.
    Foundation::RunLoop::main().advance(0.3);
    TouchInjector::tap(button);
    EXPECT_EQ(log.size(), 1u);
    UIView::animate(0.3, 0, UIViewAnimationOptionAllowUserInteraction, [&] { button->setAlpha(1); });
    TouchInjector::tap(button);
    EXPECT_EQ(log.size(), 2u);
}

TEST_F(TouchScreen, ButtonStatesFallBackToNormal) {
    button->setTitle("Đang phát", UIControlStateSelected);
    button->setTitleColor(UIColor::red(), UIControlStateHighlighted);
    EXPECT_EQ(button->currentTitle(), "Phát");
    button->setSelected(true);
    EXPECT_EQ(button->currentTitle(), "Đang phát");
    EXPECT_EQ(button->titleLabel()->text(), "Đang phát");
    // A state without a title of its own falls back to the normal title, even while the button is
    // selected.
    EXPECT_EQ(button->title(UIControlStateHighlighted), "Phát");
    button->setSelected(false);
    // Holding the touch keeps the button highlighted, which brings up the red title; cancelling it
    // returns to the normal colour.
    TouchSequence touch(TouchInjector::centerInWindow(button));
    EXPECT_EQ(button->currentTitleColor(), UIColor::red());
    touch.cancel();
    EXPECT_EQ(button->currentTitleColor(), UIColor::white());
}
