/*
 * Checks a tab container that joins a button strip to swiped pages: what it tells its owner, how
 * the strip looks and how the pages are laid out when the strip is hidden. Each test builds the
 * container in a window through the fixture, then drags on the pages or calls the container
 * directly. A recorder set as the container's owner collects the reported index pairs, which are
 * compared with the page the container ends on.
 */
#include <gtest/gtest.h>

#include "foundation/RunLoop.h"
#include "shell/ConstantsColor.h"
#include "shell/ParentTabViewController.h"
#include "tabstrip/IndicatorInfo.h"
#include "uikit/UITouchInjection.h"
#include "uikit/UIWindow.h"

namespace lvt {
namespace {

using namespace UIKit;

struct Page : UIViewController, TabStrip::IndicatorInfoProvider {
    explicit Page(std::string title) : title_(std::move(title)) {}
    TabStrip::IndicatorInfo indicatorInfo() const override { return {title_}; }
    std::string title_;
};

struct Reports : TabChangeProtocol {
    std::vector<std::pair<int, int>> changes;
    void onTabChanged(int from, int to) override { changes.emplace_back(from, to); }
};

class ParentTabTest : public ::testing::Test {
  protected:
    // Must be called first in each test, since the container and window are null until then. The
    // name hides UIKit::make inside the class, which is why the calls below are qualified. Each
    // tab takes its index from the list's size before it is added: 0, 1, 2.
    void make(bool hidden) {
        std::vector<std::shared_ptr<TabEntity>> tabs;
        std::vector<std::shared_ptr<UIViewController>> pages;
        for (const char* name : {"Home", "Chủ đề", "Album mới"}) {
            tabs.push_back(std::make_shared<TabEntity>(name, name, static_cast<int>(tabs.size()), "", ""));
            pages.push_back(UIKit::make<Page>(name));
        }
        container = UIKit::make<ParentTabViewController>(tabs, pages, hidden);
        window = UIKit::make<UIWindow>();
        window->setRootViewController(container);
        window->makeKeyAndVisible();
        Foundation::RunLoop::main().advance(1);
    }

    // A drag on the pages from right to left, towards the next page.
    void dragLeft() {
        TouchInjector::pan(container->containerView(), {{-40, 0}, {-90, 0}, {-140, 0}, {-200, 0}});
        Foundation::RunLoop::main().advance(1);
    }

    std::shared_ptr<ParentTabViewController> container;
    std::shared_ptr<UIWindow> window;
};

TEST_F(ParentTabTest, ADragFromTheFirstPageReportsAtEveryStep) {
    make(false);
    auto reports = std::make_shared<Reports>();
    container->tabChangeProtocol = reports;
    // The finger stays down: every report is made while the drag lasts.
    TouchInjector::pan(container->containerView(), {{-40, 0}, {-90, 0}, {-140, 0}}, TouchEnd::none);
    // The pan has three steps, so at least three reports are due; more are accepted, but each must
    // name the move from page 0 to page 1.
    ASSERT_GE(reports->changes.size(), 3u);
    for (const auto& change : reports->changes)
        EXPECT_EQ(change, std::make_pair(0, 1));
}

TEST_F(ParentTabTest, TheStepwiseUpdateOnlyReports) {
    make(false);
    auto reports = std::make_shared<Reports>();
    container->tabChangeProtocol = reports;
    container->updateIndicator(1, 2);
    EXPECT_EQ(reports->changes, (std::vector<std::pair<int, int>>{{1, 2}}));
    // The report named pages 1 and 2 while page 0 was showing, and page 0 stays: this update
    // doesn't move the pages.
    EXPECT_EQ(container->currentIndex(), 0);
}

TEST_F(ParentTabTest, WithoutAnOwnerPagesChangeSilently) {
    make(false);
    dragLeft();
    EXPECT_EQ(container->currentIndex(), 1);
}

TEST_F(ParentTabTest, TheStripLooksTheSameOnEveryPage) {
    make(false);
    dragLeft();
    auto bar = container->buttonBarView();
    EXPECT_EQ(bar->backgroundColor(), ConstantsColor::tabBarBackground());
    EXPECT_EQ(bar->frame().size.height, 50);
    EXPECT_EQ(bar->selectedBarHeight, 2);
    EXPECT_EQ(bar->selectedBar()->backgroundColor(), ConstantsColor::primary());
    // One of these cells belongs to the page just reached, so the same checks on all of them show
    // that the selected tab gets no colour or size of its own.
    for (const auto& cell : bar->cells()) {
        EXPECT_EQ(cell->label()->textColor(), ConstantsColor::tabTitle());
        EXPECT_EQ(cell->label()->font().pointSize(), 13);
    }
    EXPECT_FALSE(container->containerView()->bounces());
}

TEST_F(ParentTabTest, AHiddenStripGivesItsHeightToThePages) {
    make(true);
    auto bar = container->buttonBarView();
    auto pages = container->containerView();
    EXPECT_EQ(bar->frame().size, (CGSize{0, 0}));
    EXPECT_EQ(pages->frame().origin.y, 0);
    EXPECT_EQ(pages->frame().size.height, container->view()->bounds().size.height);
    EXPECT_EQ(pages->backgroundColor(), UIColor::clear());

    auto reports = std::make_shared<Reports>();
    container->tabChangeProtocol = reports;
    // Hiding the strip takes away neither the swipe nor the reports to the owner.
    dragLeft();
    EXPECT_EQ(container->currentIndex(), 1);
    EXPECT_FALSE(reports->changes.empty());
}

}  // namespace
}  // namespace lvt
