#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "uikit/UICollectionView.h"
#include "uikit/UICollectionViewFlowLayout.h"
#include "uikit/UIRefreshControl.h"
#include "uikit/UIScrollView.h"
#include "uikit/UITableView.h"
#include "uikit/UITouchInjection.h"
#include "uikit/UIWindow.h"

using namespace UIKit;

namespace {

struct ScrollLog : UIScrollViewDelegate {
    std::vector<std::string> calls;
    std::optional<CGPoint> replaceTarget;
    std::function<void(UIScrollView&)> onEndDragging;

    void scrollViewDidScroll(UIScrollView& s) override {
        calls.push_back("scroll " + CoreGraphics::toString(s.contentOffset()));
    }
    void scrollViewWillBeginDragging(UIScrollView&) override { calls.push_back("begin"); }
    void scrollViewWillEndDragging(UIScrollView&, CGPoint, CGPoint& target) override {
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
    scroll->simulateDrag({0, 50});  // pulled down past the top
    EXPECT_EQ(log->calls, (std::vector<std::string>{"begin", "scroll (0, -50)", "will end, target (0, 0)",
                                                    "did end, decelerating", "decelerate", "scroll (0, 0)",
                                                    "stopped (0, 0)"}));

    log->calls.clear();
    scroll->simulateDrag({0, -80});  // within the content: no deceleration
    EXPECT_EQ(log->calls,
              (std::vector<std::string>{"begin", "scroll (0, 80)", "will end, target (0, 80)", "did end"}));
}

TEST_F(ScrollViewTest, TheDelegateMayMoveTheTargetWhichIsStillClamped) {
    log->replaceTarget = CGPoint{0, 500};
    scroll->simulateDrag({0, -40});
    EXPECT_EQ(scroll->contentOffset(), (CGPoint{0, 200}));
}

TEST_F(ScrollViewTest, AFlickCarriesOnByTheDecelerationRate) {
    scroll->setDecelerationRate(UIScrollViewDecelerationRateFast);  // 99 points per point/ms
    scroll->simulateDrag({0, -10}, {0, 0.5});
    EXPECT_NEAR(scroll->contentOffset().y, 10 + 49.5, 1e-9);
}

TEST_F(ScrollViewTest, WithoutBouncesTheContentStopsAtItsEdges) {
    scroll->setBounces(false);
    scroll->simulateBeginDragging();
    scroll->simulateDragMove({0, 40});
    EXPECT_EQ(scroll->contentOffset(), (CGPoint{0, 0}));
    scroll->simulateDragMove({30, -500});
    EXPECT_EQ(scroll->contentOffset(), (CGPoint{0, 200})) << "no horizontal room, so no horizontal move";
    scroll->simulateEndDragging();
}

TEST_F(ScrollViewTest, PagingSnapsToWholePages) {
    scroll->setPagingEnabled(true);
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
    refresh->addAction([&](UIControl&, const UIEvent*) { ++changes; }, UIControlEventValueChanged);
    scroll->setContentSize({100, 50});  // short content still bounces with a refresh control
    scroll->addSubview(refresh);

    scroll->simulateDrag({0, 99});
    EXPECT_FALSE(refresh->isRefreshing());
    EXPECT_EQ(scroll->contentOffset().y, 0);

    scroll->simulateDrag({0, 100});
    EXPECT_TRUE(refresh->isRefreshing());
    EXPECT_EQ(changes, 1);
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
    log->onEndDragging = [&](UIScrollView& s) {
        if (s.contentOffset().y <= -80)
            refresh->beginRefreshing();
    };
    scroll->simulateDrag({0, 80});
    EXPECT_TRUE(refresh->isRefreshing());
    EXPECT_EQ(scroll->contentOffset().y, -60);
}

TEST_F(ScrollViewTest, TouchesDragTheContentAndCanPullToRefresh) {
    auto window = make<UIWindow>(CGRect{0, 0, 100, 200});
    window->addSubview(scroll);
    window->makeKeyAndVisible();

    // A quick upward stroke flings the content to its end.
    TouchInjector::pan(CGPoint{50, 80}, {{0, -30}, {0, -60}}, TouchEnd::ended, window);
    EXPECT_EQ(log->calls.front(), "begin");
    EXPECT_EQ(scroll->contentOffset(), (CGPoint{0, 200}));

    // A short touch is no drag.
    log->calls.clear();
    TouchInjector::pan(CGPoint{50, 50}, {{0, 5}}, TouchEnd::ended, window);
    EXPECT_TRUE(log->calls.empty());

    auto refresh = make<UIRefreshControl>();
    int changes = 0;
    refresh->addAction([&](UIControl&, const UIEvent*) { ++changes; }, UIControlEventValueChanged);
    scroll->addSubview(refresh);
    scroll->setContentOffset({0, 0});
    TouchInjector::pan(CGPoint{50, 20}, {{0, 50}, {0, 120}}, TouchEnd::ended, window);
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(scroll->contentOffset().y, -60);
}

// Scrolled content stays inside the scroll area: a header above it and a footer below keep their
// colour, whichever kind of scroll view holds the content and however far it is scrolled.
TEST(ScrollViewClipping, ContentIsDrawnOnlyWithinTheBounds) {
    const CGRect area{0, 50, 100, 100};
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
