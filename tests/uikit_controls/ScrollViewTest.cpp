/*
 * Checks how scroll views move, settle and report to their delegate, first through simulated drags
 * on a single view, then through injected touches in a window with nested scroll views. Both
 * fixtures attach a log that turns delegate calls into text, so a test can compare order and
 * offsets together. The touch tests advance the main run loop's clock by hand, which lets them
 * look at a glide or a settling page midway and at its end. The last test reads pixels to show
 * that content is clipped.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "foundation/RunLoop.h"
#include "uikit/UIActivityIndicatorView.h"
#include "uikit/UIButton.h"
#include "uikit/UICollectionView.h"
#include "uikit/UICollectionViewFlowLayout.h"
#include "uikit/UIRefreshControl.h"
#include "uikit/UIScrollView.h"
#include "uikit/UISlider.h"
#include "uikit/UITableView.h"
#include "uikit/UITouchInjection.h"
#include "uikit/UIWindow.h"

using namespace UIKit;

namespace {

// Writes down the delegate calls it receives, in order, as short texts. Two hooks let a test step
// in: replaceTarget overrides where a drag is to settle, and onEndDragging runs the test's own
// code while the end of the drag is still being handled.
struct ScrollLog : UIScrollViewDelegate {
    std::vector<std::string> calls;
    std::vector<CGFloat> scrolledTo;  // the vertical offset of each did-scroll
    std::optional<CGPoint> replaceTarget;
    // Runs inside the did-end call, before any deceleration is reported; an empty function is
    // skipped.
    std::function<void(UIScrollView&)> onEndDragging;

    void scrollViewDidScroll(UIScrollView& s) override {
        calls.push_back("scroll " + CoreGraphics::toString(s.contentOffset()));
        scrolledTo.push_back(s.contentOffset().y);
    }
    void scrollViewWillBeginDragging(UIScrollView&) override { calls.push_back("begin"); }
    void scrollViewWillEndDragging(UIScrollView&, CGPoint, CGPoint& target) override {
        // The target is logged before it is replaced, so the log shows what the scroll view itself
        // proposed.
        calls.push_back("will end, target " + CoreGraphics::toString(target));
        if (replaceTarget)
            target = *replaceTarget;
    }
    void scrollViewDidEndDragging(UIScrollView& s, bool decelerate) override {
        calls.push_back(std::string("did end") + (decelerate ? ", decelerating" : ""));
        if (onEndDragging)
            onEndDragging(s);
    }
    void scrollViewWillBeginDecelerating(UIScrollView&) override { calls.push_back("decelerate"); }
    void scrollViewDidEndDecelerating(UIScrollView& s) override {
        calls.push_back("stopped " + CoreGraphics::toString(s.contentOffset()));
    }
};

// 100 x 100 over content 100 x 300: offsets 0...200 vertically.
class ScrollViewTest : public ::testing::Test {
  protected:
    void SetUp() override {
        scroll = make<UIScrollView>(CGRect{0, 0, 100, 100});
        scroll->setContentSize({100, 300});
        log = std::make_shared<ScrollLog>();
        scroll->setDelegate(log);
    }
    std::shared_ptr<UIScrollView> scroll;
    std::shared_ptr<ScrollLog> log;
};

}  // namespace

TEST_F(ScrollViewTest, ADragReportsInOrderAndSettlesWithinTheContent) {
    // The offset moves against the finger: 50 points down from 0 gives -50. That is outside
    // 0...200, so the proposed target is already the nearest edge, 0.
    scroll->simulateDrag({0, 50});  // pulled down past the top
    EXPECT_EQ(log->calls, (std::vector<std::string>{"begin", "scroll (0, -50)", "will end, target (0, 0)",
                                                    "did end, decelerating", "decelerate", "scroll (0, 0)",
                                                    "stopped (0, 0)"}));

    // Clearing leaves only the second drag in the log. Its target equals the offset the finger
    // reached, 80, so nothing is left to travel and the calls stop at did-end.
    log->calls.clear();
    scroll->simulateDrag({0, -80});  // within the content: no deceleration
    EXPECT_EQ(log->calls,
              (std::vector<std::string>{"begin", "scroll (0, 80)", "will end, target (0, 80)", "did end"}));
}

TEST_F(ScrollViewTest, TheDelegateMayMoveTheTargetWhichIsStillClamped) {
    // The largest offset is 300 - 100 = 200, so the delegate's 500 is cut back to that. Without
    // the hook the drag would stay at 40.
    log->replaceTarget = CGPoint{0, 500};
    scroll->simulateDrag({0, -40});
    EXPECT_EQ(scroll->contentOffset(), (CGPoint{0, 200}));
}

TEST_F(ScrollViewTest, AFlickCarriesOnByTheDecelerationRate) {
    scroll->setDecelerationRate(UIScrollViewDecelerationRateFast);  // 99 points per point/ms
    // The second argument is the velocity at lifting, in points per millisecond and in the
    // direction of the offset. The finger gives 10 points and the rate adds 0.5 * 99 = 49.5, which
    // ends well inside the content.
    scroll->simulateDrag({0, -10}, {0, 0.5});
    EXPECT_NEAR(scroll->contentOffset().y, 10 + 49.5, 1e-9);
}

TEST_F(ScrollViewTest, WithoutBouncesTheContentStopsAtItsEdges) {
    scroll->setBounces(false);
    // The drag is split into begin, move and end so that the offset can be read while the finger
    // is still down, which is when a bounce would show.
    scroll->simulateBeginDragging();
    scroll->simulateDragMove({0, 40});
    EXPECT_EQ(scroll->contentOffset(), (CGPoint{0, 0}));
    scroll->simulateDragMove({30, -500});
    EXPECT_EQ(scroll->contentOffset(), (CGPoint{0, 200})) << "no horizontal room, so no horizontal move";
    scroll->simulateEndDragging();
}

TEST_F(ScrollViewTest, PagingSnapsToWholePages) {
    scroll->setPagingEnabled(true);
    // A page is as tall as the view, 100 points. An offset of 40 is nearer to 0 and goes back; one
    // of 60 is nearer to 100 and goes on.
    scroll->simulateDrag({0, -40});
    EXPECT_EQ(scroll->contentOffset().y, 0);
    scroll->simulateDrag({0, -60});
    EXPECT_EQ(scroll->contentOffset().y, 100);
    scroll->simulateDrag({0, -10}, {0, 1});  // a flick moves one page at most
    EXPECT_EQ(scroll->contentOffset().y, 200);
}

TEST_F(ScrollViewTest, AStrongPullBeginsRefreshingAndRestsWithTheControlInView) {
    auto refresh = make<UIRefreshControl>();
    int changes = 0;
    // Counts the value-changed events, which tell a pull by the user from a refresh begun in code.
    refresh->addAction([&](UIControl&, const UIEvent*) { ++changes; }, UIControlEventValueChanged);
    scroll->setContentSize({100, 50});  // short content still bounces with a refresh control
    scroll->addSubview(refresh);

    // 99 and 100 points lie on either side of the pull that begins a refresh. One point short, the
    // content returns to 0 as after an ordinary drag.
    scroll->simulateDrag({0, 99});
    EXPECT_FALSE(refresh->isRefreshing());
    EXPECT_EQ(scroll->contentOffset().y, 0);

    scroll->simulateDrag({0, 100});
    EXPECT_TRUE(refresh->isRefreshing());
    EXPECT_EQ(changes, 1);
    // While refreshing, the content rests lower by the control's height, 60 points, instead of
    // returning to 0.
    EXPECT_EQ(scroll->contentOffset().y, -UIRefreshControl::height);
    EXPECT_EQ(log->calls.back(), "stopped (0, -60)");

    refresh->endRefreshing();
    EXPECT_EQ(scroll->contentOffset().y, 0);
    refresh->beginRefreshing();  // from code: no event
    EXPECT_EQ(changes, 1);
}

TEST_F(ScrollViewTest, RefreshingBegunAtTheEndOfADragKeepsTheRoomForTheControl) {
    auto refresh = make<UIRefreshControl>();
    scroll->addSubview(refresh);
    refresh->setEnabled(false);  // only the page's own check begins refreshing
    // Called while the offset is still -80. The refresh begun here has to count when the content
    // settles, or the content would go back to 0 and leave the control no room.
    log->onEndDragging = [&](UIScrollView& s) {
        if (s.contentOffset().y <= -80)
            refresh->beginRefreshing();
    };
    scroll->simulateDrag({0, 80});
    EXPECT_TRUE(refresh->isRefreshing());
    EXPECT_EQ(scroll->contentOffset().y, -60);
}

// The refresh control's spinner turns from the pull on: while the content is held down past its top
// (drawn in the room the pull opens, listed as turning), through the refresh a long pull begins, until
// the refresh ends; after a short pull it stops once the content is back at its top.
TEST_F(ScrollViewTest, TheRefreshSpinnerTurnsFromThePullUntilTheRefreshEnds) {
    // The white window is what the pixel count below relies on: any other colour in the spinner's
    // place is taken for a mark of the spinner.
    auto window = make<UIWindow>(CGRect{0, 0, 100, 200});
    window->setBackgroundColor(UIColor::white());
    window->addSubview(scroll);
    window->makeKeyAndVisible();
    auto refresh = make<UIRefreshControl>();
    scroll->addSubview(refresh);
    std::shared_ptr<UIActivityIndicatorView> spinner;
    for (const auto& view : refresh->subviews())
        if (auto found = std::dynamic_pointer_cast<UIActivityIndicatorView>(view))
            spinner = found;
    ASSERT_TRUE(spinner) << "the refresh control's spinner";
    // The pixels of the spinner's place in the window that are not the white background.
    const auto drawn = [&] {
        // Layout comes first so that the spinner's place and the picture agree.
        window->layoutIfNeeded();
        const auto picture = window->snapshot(1);
        // A null view asks for window coordinates. Cutting the rectangle to the window keeps the
        // reads inside the picture, where a scale of 1 makes one pixel of each point.
        const CGRect at = spinner->convertRectTo(spinner->bounds(), nullptr).intersection(window->bounds());
        int marks = 0;
        for (int y = static_cast<int>(at.minY()); y < static_cast<int>(at.maxY()); ++y)
            for (int x = static_cast<int>(at.minX()); x < static_cast<int>(at.maxX()); ++x)
                marks += picture->pixel(x, y) != CoreGraphics::CGColor{1, 1, 1, 1} ? 1 : 0;
        return marks;
    };
    // The class name and the word are searched for separately, anywhere in the window's dump.
    const auto listedTurning = [&] {
        return window->dump().find("UIActivityIndicatorView") != std::string::npos &&
               window->dump().find("\"animating\"") != std::string::npos;
    };
    EXPECT_FALSE(spinner->isAnimating());
    EXPECT_FALSE(listedTurning());

    {
        // The sequence lives only in this block, so the finger is down for the checks inside and
        // gone after them. Moves count from the starting point: the second one means 50 points in
        // all, not 70.
        TouchSequence pull(CGPoint{50, 20}, window);
        pull.moveBy({0, 20});
        pull.moveBy({0, 50});
        EXPECT_LT(scroll->contentOffset().y, -20);
        EXPECT_TRUE(spinner->isAnimating()) << "held down";
        EXPECT_TRUE(listedTurning()) << window->dump();
        EXPECT_GT(drawn(), 10);
    }
    EXPECT_FALSE(refresh->isRefreshing()) << "too short for a refresh";
    // The way back to the top takes time on the clock, so the spinner can be judged only after
    // this step.
    Foundation::RunLoop::main().advance(2);
    EXPECT_EQ(scroll->contentOffset().y, 0);
    EXPECT_FALSE(spinner->isAnimating()) << "back at the top";
    EXPECT_FALSE(listedTurning());

    TouchInjector::pan(CGPoint{50, 20}, {{0, 50}, {0, 120}}, TouchEnd::ended, window);
    Foundation::RunLoop::main().advance(2);
    ASSERT_TRUE(refresh->isRefreshing());
    EXPECT_EQ(scroll->contentOffset().y, -60);
    EXPECT_TRUE(spinner->isAnimating()) << "while refreshing";
    EXPECT_TRUE(listedTurning());
    EXPECT_GT(drawn(), 10);
    // No clock step follows: the spinner stops and disappears from the picture as soon as the
    // refresh ends.
    refresh->endRefreshing();
    EXPECT_FALSE(spinner->isAnimating()) << "the refresh ended";
    EXPECT_EQ(drawn(), 0);
}

TEST_F(ScrollViewTest, TouchesDragTheContentAndCanPullToRefresh) {
    auto window = make<UIWindow>(CGRect{0, 0, 100, 200});
    window->addSubview(scroll);
    window->makeKeyAndVisible();

    // A quick upward stroke flings the content to its end.
    TouchInjector::pan(CGPoint{50, 80}, {{0, -30}, {0, -60}}, TouchEnd::ended, window);
    EXPECT_EQ(log->calls.front(), "begin");
    // The finger travels only 60 points; the fling covers the rest of the way to 200 as the clock
    // advances.
    Foundation::RunLoop::main().advance(2);
    EXPECT_EQ(scroll->contentOffset(), (CGPoint{0, 200}));

    // A short touch is no drag.
    log->calls.clear();
    // 5 points are too few to turn a touch into a drag, so not even the begin call is made.
    TouchInjector::pan(CGPoint{50, 50}, {{0, 5}}, TouchEnd::ended, window);
    EXPECT_TRUE(log->calls.empty());

    auto refresh = make<UIRefreshControl>();
    int changes = 0;
    refresh->addAction([&](UIControl&, const UIEvent*) { ++changes; }, UIControlEventValueChanged);
    scroll->addSubview(refresh);
    // The fling left the content at 200, and the pull must start from the top to open room for the
    // control.
    scroll->setContentOffset({0, 0});
    TouchInjector::pan(CGPoint{50, 20}, {{0, 50}, {0, 120}}, TouchEnd::ended, window);
    // The event has been sent by the time the touch ends, while the content settles at -60 only as
    // the clock runs.
    EXPECT_EQ(changes, 1);
    Foundation::RunLoop::main().advance(2);
    EXPECT_EQ(scroll->contentOffset().y, -60);
}

namespace {

// A window holding a vertical list (200 x 300 over content 200 x 1000: offsets 0...700) whose content
// holds a horizontal row (200 x 100 at y 100, over content 600 x 100), a slider (at y 205) and a button
// (at y 250); and beside the list a pager of three 100-point pages.
class ScrollByTouch : public ::testing::Test {
  protected:
    // The row, button and slider are children of the list, so a touch on one of them can become a
    // drag of the list. The pager is the list's sibling and starts at x 210, clear of it.
    void SetUp() override {
        window = make<UIWindow>(CGRect{0, 0, 320, 480});
        window->makeKeyAndVisible();
        list = make<UIScrollView>(CGRect{0, 0, 200, 300});
        list->setContentSize({200, 1000});
        log = std::make_shared<ScrollLog>();
        list->setDelegate(log);
        row = make<UIScrollView>(CGRect{0, 100, 200, 100});
        row->setContentSize({600, 100});
        button = make<UIButton>(CGRect{0, 250, 200, 40});
        // The two events tell the outcomes apart: a tap ends in "up", a drag that takes the touch
        // away ends in "cancel".
        button->addAction([this](UIControl&, const UIEvent*) { buttonEvents.push_back("up"); },
                          UIControlEventTouchUpInside);
        button->addAction([this](UIControl&, const UIEvent*) { buttonEvents.push_back("cancel"); },
                          UIControlEventTouchCancel);
        slider = make<UISlider>(CGRect{0, 205, 200, 40});
        for (const auto& view : std::vector<std::shared_ptr<UIView>>{row, button, slider})
            list->addSubview(view);
        pager = make<UIScrollView>(CGRect{210, 0, 100, 300});
        pager->setContentSize({300, 300});
        pager->setPagingEnabled(true);
        window->addSubview(list);
        window->addSubview(pager);
        window->layoutIfNeeded();
    }

    // A stroke from `start` through `steps` moves, evenly, to `start + by`, then lifted.
    static void stroke(CGPoint start, CGPoint by, int steps = 6) {
        // Each move is measured from the start, not from the move before: -60 in 3 steps gives
        // -20, -40, -60. Fewer steps over the same distance make a faster stroke.
        std::vector<CGPoint> moves;
        for (int i = 1; i <= steps; ++i)
            moves.push_back({by.x * i / steps, by.y * i / steps});
        TouchInjector::pan(start, moves);
    }
    static void advance(double seconds) { Foundation::RunLoop::main().advance(seconds); }

    std::shared_ptr<UIWindow> window;
    std::shared_ptr<UIScrollView> list, row, pager;
    std::shared_ptr<UIButton> button;
    std::shared_ptr<UISlider> slider;
    std::shared_ptr<ScrollLog> log;
    std::vector<std::string> buttonEvents;
};

}  // namespace

TEST_F(ScrollByTouch, AFlickGlidesOnTheRunLoopsClockSlowingDownUntilItStops) {
    stroke({100, 280}, {0, -60}, 3);  // 20 points a step: 1.2 points per millisecond
    EXPECT_EQ(list->contentOffset().y, 60);
    EXPECT_TRUE(list->isDecelerating());
    // Cleared so that the offsets compared below belong to the glide alone, not to the finger's
    // moves.
    log->scrolledTo.clear();
    // 1.9 seconds and then 0.2 more bracket the limit: still moving just before two seconds, at
    // rest just after.
    advance(1.9);
    EXPECT_TRUE(list->isDecelerating());
    advance(0.2);
    EXPECT_FALSE(list->isDecelerating()) << "a glide lasts two seconds at the most";
    const auto& steps = log->scrolledTo;
    ASSERT_GT(steps.size(), 100u) << "a glide, not a jump";
    // Comparing two neighbouring distances takes three offsets, so the loop starts at 2. The tiny
    // tolerance allows for rounding.
    for (std::size_t i = 2; i < steps.size(); ++i)
        EXPECT_LE(steps[i] - steps[i - 1], steps[i - 1] - steps[i - 2] + 1e-9) << "slowing down, step " << i;
    // 1.2 * 499 = 598.8 brings the end to 658.8, still inside 0...700. A faster stroke would be
    // stopped by the edge and no longer show the distance.
    EXPECT_NEAR(list->contentOffset().y, 60 + 1.2 * 499, 1e-6) << "as far as the velocity carries";
    EXPECT_EQ(log->calls.back(), "stopped " + CoreGraphics::toString(list->contentOffset()));
}

TEST_F(ScrollByTouch, AFingerThatRestsBeforeLiftingFlicksNothing) {
    TouchSequence touch({100, 280});
    touch.moveBy({0, -30});
    touch.moveBy({0, -60});
    // The last move covered 30 points in one step, fast enough for a flick. Time passing without a
    // move takes that velocity away before the finger lifts.
    advance(0.2);
    touch.end();
    EXPECT_EQ(list->contentOffset().y, 60);
    EXPECT_FALSE(list->isDecelerating());
}

TEST_F(ScrollByTouch, ATouchStopsAGlideWhereItIsAndCodeThatSetsTheOffsetToo) {
    for (const bool byTouch : {true, false}) {
        SCOPED_TRACE(byTouch ? "a touch" : "code");
        list->setContentOffset({0, 0});
        stroke({100, 280}, {0, -60}, 3);
        advance(0.2);
        // Read in mid-glide, before the log is cleared, so the first call logged next must be the
        // stop at this very offset. When code sets the offset, the stop is reported before the
        // move to the new place.
        const CGPoint where = list->contentOffset();
        log->calls.clear();
        if (byTouch)
            TouchInjector::tap(CGPoint{100, 20}, window);
        else
            list->setContentOffset({0, where.y + 10});
        EXPECT_FALSE(list->isDecelerating());
        EXPECT_EQ(log->calls.front(), "stopped " + CoreGraphics::toString(where));
        const CGPoint stopped = list->contentOffset();
        // Longer than a glide can last, so one that was merely paused would show up here.
        advance(2);
        EXPECT_EQ(list->contentOffset(), stopped);
    }
}

// The innermost scroll view that can move along the drag's axis takes it; a drag the pager cannot take
// moves nothing.
TEST_F(ScrollByTouch, NestedScrollViewsShareTheDragsByTheirAxis) {
    struct Case {
        const char* what;
        CGPoint start, by;
        CGFloat listY, rowX;
    };
    // The row is exactly as tall as its content, so an upward drag passes to the list. A drag of
    // -40 by -30 counts as horizontal: the row takes the 40 and the 30 are dropped. Beside the row
    // only the list is under the finger, and it has no room sideways.
    const Case cases[] = {
        {"up over the row", {100, 150}, {0, -40}, 40, 0},
        {"left over the row", {100, 150}, {-40, 0}, 0, 40},
        {"mostly left over the row", {100, 150}, {-40, -30}, 0, 40},
        {"left beside the row", {100, 50}, {-40, 0}, 0, 0},
        {"up on the pager", {260, 150}, {0, -40}, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        list->setContentOffset({0, 0});
        row->setContentOffset({0, 0});
        TouchSequence touch(c.start, window);
        // The offsets are read while the finger is still down, so no glide adds to them.
        touch.moveBy({c.by.x / 2, c.by.y / 2});
        touch.moveBy(c.by);
        EXPECT_EQ(list->contentOffset(), (CGPoint{0, c.listY}));
        EXPECT_EQ(row->contentOffset(), (CGPoint{c.rowX, 0}));
        EXPECT_EQ(pager->contentOffset(), (CGPoint{0, 0}));
        // Cancelling and letting two seconds pass leaves nothing in motion when the next case
        // resets the offsets.
        touch.cancel();
        advance(2);
    }
}

TEST_F(ScrollByTouch, APagerSettlesOnAPageOnTheRunLoopsClock) {
    // The finger travels sideways by the given distance, pauses before lifting if it rests, and
    // the pager should end at the offset in page.
    struct Case {
        const char* what;
        CGFloat by;
        int steps;
        bool rests;
        CGFloat page;
    };
    // After a pause the nearest page wins: 40 returns to 0, 60 goes on to 100. A flick reaches the
    // next page even from 30, while one that got to 180, nearer to 200, still settles at 100, one
    // page from its start.
    const Case cases[] = {
        {"less than half a page, slowly", -40, 4, true, 0},
        {"more than half a page, slowly", -60, 6, true, 100},
        {"a short flick", -30, 2, false, 100},
        {"a long flick moves one page", -180, 2, false, 100},
        {"back past the start", 40, 4, true, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        pager->setContentOffset({0, 0});
        {
            TouchSequence touch({260, 150}, window);
            for (int i = 1; i <= c.steps; ++i)
                touch.moveBy({c.by * i / c.steps, 0});
            if (c.rests)
                advance(0.2);
        }
        // Lifting alone moves nothing: the offset is still the finger's travel with its sign
        // turned, 60 for -60. The clock then shows the pager on its way and finally at rest.
        EXPECT_EQ(pager->contentOffset().x, -c.by);
        advance(0.05);
        EXPECT_NE(pager->contentOffset().x, c.page) << "on its way";
        advance(2);
        EXPECT_EQ(pager->contentOffset().x, c.page);
        EXPECT_FALSE(pager->isDecelerating());
    }
}

// A drag that begins on a button scrolls and takes the touch from it; a slider's thumb keeps the touch,
// its track does not.
TEST_F(ScrollByTouch, ADragThatBeginsOnAControlScrollsUnlessASliderThumbFollowsIt) {
    // Starts at y 270, in the middle of the button's 250...290. The button gets a cancel and no
    // "up", so scrolling does not set off its action.
    stroke({100, 270}, {0, -40});
    EXPECT_EQ(list->contentOffset().y, 40);
    EXPECT_EQ(buttonEvents, (std::vector<std::string>{"cancel"}));

    TouchInjector::tap(button);
    EXPECT_EQ(buttonEvents.back(), "up") << "a touch that does not move is the button's";

    // A disabled button takes no tap, yet a drag that begins on it still scrolls.
    list->setContentOffset({0, 0});
    advance(2);
    buttonEvents.clear();
    button->setEnabled(false);
    TouchInjector::tap(button);
    stroke({100, 270}, {0, -40});
    EXPECT_EQ(list->contentOffset().y, 40);
    // The disabled button hears of neither the tap nor the drag, so not even a cancel is noted.
    EXPECT_TRUE(buttonEvents.empty());
    button->setEnabled(true);

    list->setContentOffset({0, 0});
    advance(2);
    slider->setValue(0.5f);
    window->layoutIfNeeded();
    // At 0.5 the thumb of the 200-point slider is at x 100, halfway down its 40 points of height.
    const CGPoint thumb = slider->convertPointTo({100, 20}, nullptr);
    // 40 points to the right on 200 add 0.2 and make 0.7. The 30 points upward do not scroll the
    // list, as the thumb has the touch.
    TouchInjector::pan(thumb, {{20, -15}, {40, -30}});
    EXPECT_EQ(list->contentOffset().y, 0);
    EXPECT_FLOAT_EQ(slider->value(), 0.7f);
    // x 20 is on the track, far from the thumb, which is now near 140, so the list takes this drag
    // and the value stays.
    TouchInjector::pan({20, 225}, {{0, -20}, {0, -40}});
    EXPECT_GT(list->contentOffset().y, 0);
    EXPECT_FLOAT_EQ(slider->value(), 0.7f);
}

// Scrolled content stays inside the scroll area: a header above it and a footer below keep their
// colour, whichever kind of scroll view holds the content and however far it is scrolled.
TEST(ScrollViewClipping, ContentIsDrawnOnlyWithinTheBounds) {
    const CGRect area{0, 50, 100, 100};
    // Functions rather than views, so that each round of the loops below works on a view of its
    // own.
    const std::vector<std::pair<const char*, std::function<std::shared_ptr<UIScrollView>()>>> kinds = {
        {"scroll view", [&] { return make<UIScrollView>(area); }},
        {"table view", [&] { return make<UITableView>(area); }},
        {"collection view",
         [&] { return make<UICollectionView>(area, std::make_shared<UICollectionViewFlowLayout>()); }},
    };
    const CoreGraphics::CGColor blue{0, 0, 1, 1}, red{1, 0, 0, 1};
    for (const auto& [name, makeScroll] : kinds) {
        for (const CGFloat offset : {0.0, 100.0, 200.0}) {
            SCOPED_TRACE(std::string(name) + " at " + std::to_string(offset));
            auto window = make<UIWindow>(CGRect{0, 0, 100, 200});
            window->setBackgroundColor(UIColor::blue());
            auto scroll = makeScroll();
            EXPECT_TRUE(scroll->clipsToBounds());
            scroll->setContentSize({100, 300});
            // Content taller than the area, reaching above and below it whatever the offset.
            auto content = make<UIView>(CGRect{0, -100, 100, 500});
            // In the window the content spans -50...450 at offset 0 and -250...250 at offset 200.
            // Unclipped, it would cover all three points sampled below.
            content->setBackgroundColor(UIColor::red());
            scroll->addSubview(content);
            window->addSubview(scroll);
            scroll->setContentOffset({0, offset});
            auto picture = window->snapshot(1);
            ASSERT_TRUE(picture);
            EXPECT_EQ(picture->pixel(50, 25), blue) << "above the area";
            EXPECT_EQ(picture->pixel(50, 100), red) << "inside the area";
            EXPECT_EQ(picture->pixel(50, 175), blue) << "below the area";
        }
    }
}
