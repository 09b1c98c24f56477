/*
 * Sends injected touches to small controls in a visible window and checks the values they keep and
 * the events they report. The fixture's place() sizes a control, adds it to the window and lays it
 * out, so that touch points given in window coordinates meet finished frames. Action handlers
 * append to local lists or counters, which show both what was sent and what was not.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "uikit/UIActivityIndicatorView.h"
#include "uikit/UIPageControl.h"
#include "uikit/UIProgressView.h"
#include "uikit/UISlider.h"
#include "uikit/UISwitch.h"
#include "uikit/UITouchInjection.h"
#include "uikit/UIWindow.h"

using namespace UIKit;

namespace {

class ControlsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        window = make<UIWindow>(CGRect{0, 0, 320, 480});
        window->makeKeyAndVisible();
    }
    template <class T>
    std::shared_ptr<T> place(std::shared_ptr<T> view, CGRect frame) {
        view->setFrame(frame);
        window->addSubview(view);
        window->layoutIfNeeded();
        return view;
    }
    std::shared_ptr<UIWindow> window;
};

}  // namespace

TEST_F(ControlsTest, PageControlTapsStepOnePageWithinTheRange) {
    auto pages = place(make<UIPageControl>(), {0, 0, 200, 40});
    pages->setNumberOfPages(3);
    std::vector<long> seen;
    pages->addAction(
        [&](UIControl& c, const UIEvent*) { seen.push_back(static_cast<UIPageControl&>(c).currentPage()); },
        UIControlEventValueChanged);

    // The control is 200 wide: a tap at 150, in the right half, steps forward and one at 20 steps
    // back.
    TouchInjector::tap(CGPoint{150, 20}, window);
    TouchInjector::tap(CGPoint{150, 20}, window);
    TouchInjector::tap(CGPoint{150, 20}, window);  // already on the last page: nothing sent
    TouchInjector::tap(CGPoint{20, 20}, window);
    EXPECT_EQ(seen, (std::vector<long>{1, 2, 1}));

    pages->setCurrentPage(7);
    // Page numbers start at 0, so 7 is limited to 2 with three pages, and to 0 once a single page
    // is left.
    EXPECT_EQ(pages->currentPage(), 2);
    pages->setNumberOfPages(1);
    EXPECT_EQ(pages->currentPage(), 0);
}

TEST_F(ControlsTest, SliderDragsFromItsThumbAndReportsThePhase) {
    auto slider = place(make<UISlider>(), {0, 0, 200, 40});
    slider->setValue(0.25f);
    window->layoutIfNeeded();
    EXPECT_EQ(slider->trackView()->frame(), (CGRect{0, 19, 200, 2}));
    // A quarter of the 200 points of track: 0.25 * 200 = 50.
    EXPECT_EQ(slider->thumbView()->frame().midX(), 50);

    std::vector<std::pair<float, UITouchPhase>> changes;
    slider->addAction(
        [&](UIControl& c, const UIEvent* e) {
            changes.emplace_back(static_cast<UISlider&>(c).value(), e->allTouches().front()->phase());
        },
        UIControlEventValueChanged);
    // The offsets count from the start of the touch, not from each other: 0.25 + 20 / 200 = 0.35,
    // then 0.25 + 100 / 200 = 0.75, and the last would be 1.75. The end of the touch is reported
    // as a fourth change.
    TouchInjector::pan(CGPoint{50, 20}, {{20, 0}, {100, 0}, {300, 0}}, TouchEnd::ended, window);
    ASSERT_EQ(changes.size(), 4u);
    EXPECT_FLOAT_EQ(changes[0].first, 0.35f);
    EXPECT_FLOAT_EQ(changes[1].first, 0.75f);
    EXPECT_FLOAT_EQ(changes[2].first, 1.0f) << "clamped to the maximum";
    EXPECT_EQ(changes[3].second, UITouchPhase::ended);

    // A touch away from the thumb does not move it; a non-continuous slider reports only the end.
    changes.clear();
    TouchInjector::pan(CGPoint{20, 20}, {{40, 0}}, TouchEnd::ended, window);
    EXPECT_TRUE(changes.empty());
    slider->isContinuous = false;
    // The thumb is at the far end since the first drag. The touch starts at 199 because 200 is
    // already outside the view, and ends at 1 - 100 / 200 = 0.5.
    TouchInjector::pan(CGPoint{200 - 1, 20}, {{-50, 0}, {-100, 0}}, TouchEnd::ended, window);
    ASSERT_EQ(changes.size(), 1u);
    EXPECT_FLOAT_EQ(changes[0].first, 0.5f);
}

TEST_F(ControlsTest, SliderTrackComesFromTheOverridableRectangle) {
    struct ThickSlider : UISlider {
        // Keeps the base rectangle and changes its height alone; the track view must take its
        // frame from this method.
        CGRect trackRect(const CGRect& b) const override {
            CGRect r = UISlider::trackRect(b);
            r.size.height = 6;
            return r;
        }
    };
    auto slider = place(make<ThickSlider>(), {0, 0, 100, 30});
    EXPECT_EQ(slider->trackView()->frame().size.height, 6);
}

TEST_F(ControlsTest, SwitchFlipsOnATapOnly) {
    auto toggle = place(make<UISwitch>(), {10, 10, 0, 0});
    // The switch has a fixed size and ignores the empty one it was given.
    EXPECT_EQ(toggle->frame().size, (CGSize{51, 31}));
    int changes = 0;
    toggle->addAction([&](UIControl&, const UIEvent*) { ++changes; }, UIControlEventValueChanged);
    TouchInjector::tap(toggle);
    EXPECT_TRUE(toggle->isOn());
    toggle->setOn(false);
    // Only the tap is counted: setting the state from code sends no event.
    EXPECT_EQ(changes, 1);
}

TEST_F(ControlsTest, ProgressAndActivityIndicatorKeepTheirState) {
    auto progress = place(make<UIProgressView>(), {0, 0, 200, 2});
    progress->setProgress(1.5f);
    EXPECT_EQ(progress->progress(), 1.0f);
    progress->setProgress(0.25f);
    window->layoutIfNeeded();
    EXPECT_EQ(progress->progressBar()->frame().size.width, 50);

    auto spinner = make<UIActivityIndicatorView>();
    // Hidden from the start, as it hides while stopped unless told otherwise.
    EXPECT_TRUE(spinner->isHidden());
    spinner->startAnimating();
    EXPECT_FALSE(spinner->isHidden());
    spinner->setHidesWhenStopped(false);
    spinner->stopAnimating();
    EXPECT_FALSE(spinner->isHidden());
    EXPECT_FALSE(spinner->isAnimating());
}
