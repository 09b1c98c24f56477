/*
 * Drives a paged tab strip through calls, simulated drags and taps, and compares what it reports
 * with what its pages experienced. The fixture's pages log their view callbacks, while the strip
 * logs its indicator updates. Tests adjust settings first and then call showInWindow(), which
 * loads the strip, lays it out at 300 by 500 and discards the progressive reports made so far.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "foundation/RunLoop.h"
#include "tabstrip/TabStripViewController.h"
#include "uikit/UITouchInjection.h"
#include "uikit/UIWindow.h"

using namespace TabStrip;
using UIKit::make;

namespace {

struct Page : UIKit::UIViewController, IndicatorInfoProvider {
    explicit Page(std::string t) : title(std::move(t)) {}
    std::string title;
    // Hooks in the order they ran, so one comparison covers both which ran and when.
    std::vector<std::string> calls;
    IndicatorInfo indicatorInfo() const override { return {title}; }
    void viewDidLoad() override { calls.push_back("load"); }
    void viewDidAppear(bool) override { calls.push_back("appear"); }
    void viewDidDisappear(bool) override { calls.push_back("disappear"); }
};

// Leaves the progress fraction out, so reports can be compared exactly.
struct Report {
    int from, to;
    bool changed;
    bool operator==(const Report&) const = default;
};

// A strip that records both indicator updates, as the app's pager containers do.
struct Strip : TabStripViewController {
    std::vector<std::shared_ptr<UIKit::UIViewController>> list;
    std::vector<Report> progressive, stepwise;
    std::vector<std::shared_ptr<UIKit::UIViewController>> viewControllers() override { return list; }
    // Calls the base first, so the button bar still follows the move while it is being recorded.
    void updateIndicatorProgressive(int from, int to, double progress, bool changed) override {
        TabStripViewController::updateIndicatorProgressive(from, to, progress, changed);
        progressive.push_back({from, to, changed});
    }
    // This form has no `changed` argument; true is filled in so both lists can share one type.
    void updateIndicator(int from, int to) override { stepwise.push_back({from, to, true}); }
    void viewDidAppear(bool) override {}  // skips the base's hook, as one container does
};

class TabStripTest : public ::testing::Test {
  protected:
    void SetUp() override {
        for (const char* t : {"Home", "Chủ đề", "Album mới"})
            pages.push_back(make<Page>(t));
        strip = make<Strip>();
        // The strip gets the same page objects as `pages`, so a test can read a page's log while
        // the strip drives it.
        strip->list.assign(pages.begin(), pages.end());
        // These heights explain later frames: the pages get 500 - 50 = 450, and the selected bar
        // sits at 50 - 2 = 48.
        strip->settings.selectedBarHeight = 2;
        strip->settings.buttonBarHeight = 50;
    }
    // Clears only `progressive`. `stepwise` is kept, so a test that finds it empty also shows that
    // start-up added nothing.
    void showInWindow() {
        window = make<UIKit::UIWindow>(UIKit::CGRect{0, 0, 300, 500});
        window->setRootViewController(strip);
        window->makeKeyAndVisible();
        Foundation::RunLoop::main().runUntilIdle();  // the layout pass fits the pages to the window
        strip->progressive.clear();
    }

    std::vector<std::shared_ptr<Page>> pages;
    std::shared_ptr<Strip> strip;
    std::shared_ptr<UIKit::UIWindow> window;
};

}  // namespace

TEST_F(TabStripTest, MovingToAPageLoadsItSwapsAppearanceAndReports) {
    showInWindow();
    EXPECT_EQ(pages[0]->calls, (std::vector<std::string>{"load", "appear"}));
    EXPECT_TRUE(pages[1]->calls.empty()) << "a page loads when visited";
    // A jump over page 1 gives a single report from 0 to 2, and page 1 stays unloaded. Page 2
    // starts at 2 × 300 = 600.
    strip->moveToViewController(2, false);
    EXPECT_EQ(strip->currentIndex(), 2);
    EXPECT_EQ(strip->progressive, (std::vector<Report>{{0, 2, true}}));
    EXPECT_EQ(pages[0]->calls.back(), "disappear");
    EXPECT_EQ(pages[2]->calls, (std::vector<std::string>{"load", "appear"}));
    EXPECT_FALSE(pages[1]->isViewLoaded());
    EXPECT_EQ(strip->containerView()->contentOffset().x, 600);
    EXPECT_EQ(pages[2]->view()->frame(), (UIKit::CGRect{600, 0, 300, 450}));

    strip->moveToViewController(0, true);
    // Checked without running the loop: the index changes at once, even for an animated move.
    EXPECT_EQ(strip->currentIndex(), 0);
    EXPECT_EQ(strip->progressive.back(), (Report{2, 0, true}));
}

TEST_F(TabStripTest, ADragReportsEveryStepThenTheNewPage) {
    showInWindow();
    auto container = strip->containerView();
    container->simulateBeginDragging();
    // The moves add up to less than half a page of 300, and while the finger is down they are
    // reported with `changed` false. The index switches only on release.
    container->simulateDragMove({-40, 0});
    container->simulateDragMove({-100, 0});
    EXPECT_EQ(strip->progressive, (std::vector<Report>{{0, 1, false}, {0, 1, false}}));
    EXPECT_EQ(strip->currentIndex(), 0);
    container->simulateEndDragging({1, 0});
    EXPECT_EQ(strip->currentIndex(), 1);
    EXPECT_EQ(strip->progressive.back().changed, true);
    EXPECT_EQ(strip->progressive.back().to, 1);
    EXPECT_EQ(container->contentOffset().x, 300);
    EXPECT_TRUE(pages[1]->isViewLoaded());
}

TEST_F(TabStripTest, TheButtonBarShowsTitlesAndATapMoves) {
    std::vector<std::string> colouredChanges;
    // Set before the strip is shown, so an unwanted colour change during start-up would be
    // recorded too. Either cell may be null, hence the check before the labels are read.
    strip->changeCurrentIndexProgressive = [&](ButtonBarCell* oldCell, ButtonBarCell* newCell, double,
                                               bool changed, bool) {
        if (changed && oldCell && newCell)
            colouredChanges.push_back(*oldCell->label()->text() + ">" + *newCell->label()->text());
    };
    showInWindow();
    auto bar = strip->buttonBarView();
    ASSERT_EQ(bar->cells().size(), 3u);
    EXPECT_EQ(bar->cell(1)->label()->text(), "Chủ đề");
    EXPECT_EQ(bar->frame().size.height, 50);
    // Three cells share the width of 300, so the selected bar is 100 wide and moves to x = 100 for
    // the second one.
    EXPECT_EQ(bar->selectedBar()->frame(), (UIKit::CGRect{0, 48, 100, 2}));
    UIKit::TouchInjector::tap(bar->cell(1));
    EXPECT_EQ(strip->currentIndex(), 1);
    EXPECT_EQ(bar->selectedBar()->frame(), (UIKit::CGRect{100, 48, 100, 2}));
    EXPECT_EQ(colouredChanges, (std::vector<std::string>{"Home>Chủ đề"}));
}

TEST_F(TabStripTest, StepwiseUpdatesComeOnlyWithAnIndexChange) {
    strip->isProgressiveIndicator = false;
    showInWindow();
    auto container = strip->containerView();
    container->simulateBeginDragging();
    container->simulateDragMove({-40, 0});
    // The drag alone gives no stepwise update; the single one comes when the release changes the
    // index.
    EXPECT_TRUE(strip->stepwise.empty());
    container->simulateEndDragging({1, 0});
    EXPECT_EQ(strip->stepwise, (std::vector<Report>{{0, 1, true}}));
    EXPECT_TRUE(strip->progressive.empty());
}

TEST_F(TabStripTest, APageChosenBeforeLoadingIsTheFirstShown) {
    // The view isn't loaded yet, so the index has to be remembered. Page 0 is then skipped
    // altogether and the first offset is 1 × 300.
    strip->moveToViewController(1, false);
    showInWindow();
    EXPECT_EQ(strip->currentIndex(), 1);
    EXPECT_FALSE(pages[0]->isViewLoaded());
    EXPECT_EQ(pages[1]->calls, (std::vector<std::string>{"load", "appear"}));
    EXPECT_EQ(strip->containerView()->contentOffset().x, 300);
}

TEST_F(TabStripTest, ACollapsedBarGivesItsHeightToThePages) {
    showInWindow();
    auto bar = strip->buttonBarView();
    auto container = strip->containerView();
    // A copy, which keeps the old height of 50 after the bar's own frame is set to zero.
    auto barFrame = bar->frame();
    bar->setFrame({barFrame.origin.x, barFrame.origin.y, 0, 0});
    auto c = container->frame();
    // Moves the container up to where the bar began and adds the bar's height: 450 + 50 = 500.
    container->setFrame({c.origin.x, barFrame.origin.y, c.size.width, c.size.height + barFrame.size.height});
    // A loaded page follows the container at once, without a layout pass from the test; page 1,
    // loaded afterwards, gets the new height as well.
    EXPECT_EQ(pages[0]->view()->frame().size.height, 500);
    strip->moveToViewController(1, false);
    EXPECT_EQ(pages[1]->view()->frame().size.height, 500);
    EXPECT_EQ(strip->progressive.back(), (Report{0, 1, true}));
}
