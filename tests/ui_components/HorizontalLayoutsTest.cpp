/*
 * Checks the carousel layout, which centres items in a horizontal collection view, snaps scrolling
 * to them and can shrink those away from the middle, and also a simpler strip that places a
 * delegate's views in a row. The fixture lays out a collection view in a window, so a carousel
 * test starts with item 0 centred. It then changes the offset or frame, runs layout where needed
 * and reads back offsets, insets or item attributes.
 */
#include <gtest/gtest.h>

#include "WindowFixture.h"
#include "ui/HorizontalLinearFlowLayout.h"
#include "ui/HorizontalScroll.h"
#include "uikit/UICollectionView.h"
#include "uikit/UICollectionViewCell.h"

namespace lvt {
namespace {

using namespace UIKit;

class Cells : public UICollectionViewDataSource {
  public:
    long numberOfItemsInSection(UICollectionView&, long) override { return 10; }
    std::shared_ptr<UICollectionViewCell> cellForItemAt(UICollectionView& view,
                                                        const IndexPath& ip) override {
        return view.dequeueReusableCell("cell", ip);
    }
};

// A 375-wide carousel of 277-point items 10 points apart, as the home page's slider uses it.
class CarouselTest : public testing::WindowTest {
  protected:
    void SetUp() override {
        WindowTest::SetUp();
        layout = std::make_shared<HorizontalLinearFlowLayout>();
        layout->setScrollDirection(UICollectionViewScrollDirection::horizontal);
        layout->setItemSize({277, 277});
        layout->setMinimumLineSpacing(10);
        view = make<UICollectionView>(CGRect{0, 0, 375, 300}, layout);
        view->registerClass<UICollectionViewCell>("cell");
        view->setDataSource(cells);
        root->view()->addSubview(view);
        // The insets and the starting offset come from the layout pass, so it is forced before a
        // test moves the view.
        view->layoutIfNeeded();
    }
    // Centre x of item i in content coordinates.
    static CGFloat centreOf(int i) { return 277.0 / 2 + i * 287.0; }

    std::shared_ptr<HorizontalLinearFlowLayout> layout;
    std::shared_ptr<Cells> cells = std::make_shared<Cells>();
    std::shared_ptr<UICollectionView> view;
};

TEST_F(CarouselTest, InsetsCentreTheFirstItem) {
    // Half the free width goes to each side: (375 - 277) / 2 = 49. At offset -49 the visible
    // middle is -49 + 187.5 = 138.5, the centre of item 0.
    EXPECT_EQ(view->contentInset(), (UIEdgeInsets{0, 49, 0, 49}));
    EXPECT_EQ(view->contentOffset(), (CGPoint{-49, 0}));
    EXPECT_EQ(layout->lastCollectionViewSize, (CGSize{375, 300}));
}

TEST_F(CarouselTest, InsetsResetOnlyOnASizeChange) {
    view->setContentOffset({300, 0});
    // At an unchanged size the scroll position must survive; the resize below returns to item 0
    // with insets of 333.5 - 138.5 = 195.
    layout->invalidateLayout();
    EXPECT_EQ(view->contentOffset(), (CGPoint{300, 0}));
    view->setFrame({0, 0, 667, 300});
    view->layoutIfNeeded();
    EXPECT_EQ(view->contentInset().left, 667.0 / 2 - 277.0 / 2);
    EXPECT_EQ(view->contentOffset(), (CGPoint{-(667.0 / 2 - 277.0 / 2), 0}));
}

TEST_F(CarouselTest, SnapsToTheNearestItemOrOneFurtherAgainstTheSwipe) {
    const CGFloat centred1 = centreOf(1) - 375.0 / 2;  // 238
    struct Case {
        const char* name;
        CGFloat current;
        CGFloat proposed;
        CGFloat velocity;
        CGFloat expected;
    };
    // The proposed middle picks the nearest item: 150 + 187.5 = 337.5 is 88 from item 1 and 199
    // from item 0, giving 238. If that item lies opposite to the velocity, the target moves one
    // 287-point step the other way: at velocity -1 from 100, 238 is to the right, so the result is
    // 238 - 287 = -49.
    for (const Case& c : {Case{"slow drag nearer the next item", -49, 150, 0, centred1},
                          Case{"swipe left whose nearest item lies right", 100, 200, -1, centred1 - 287},
                          Case{"swipe right whose nearest item lies left", 300, 250, 1, centred1 + 287},
                          Case{"swipe right onto a later item", -49, 200, 1, centred1}}) {
        SCOPED_TRACE(c.name);
        view->setContentOffset({c.current, 0});
        view->layoutIfNeeded();
        EXPECT_DOUBLE_EQ(layout->targetContentOffset({c.proposed, 0}, {c.velocity, 0}).x, c.expected);
    }
}

TEST_F(CarouselTest, ScalesItemsByDistanceFromTheMiddle) {
    layout->scaleItems = true;
    layout->minimumScaleFactor = 0.8;
    layout->scalingOffset = 200;
    // Puts the visible middle 100 points left of item 1's centre: item 0 is 187 away, item 2 387.
    view->setContentOffset({centreOf(1) - 100 - 375.0 / 2, 0});
    view->layoutIfNeeded();
    auto attributes = layout->layoutAttributesForElements({-1000, 0, 4000, 300});
    ASSERT_GE(attributes.size(), 3u);
    // Searches by index path, so the order of the attributes does not matter; the -1 for a missing
    // item fails the checks below.
    auto scaleOf = [&](long item) {
        for (const auto& a : attributes)
            if (a->indexPath.item() == item)
                return a->transform3D.m11;
        return -1.0;
    };
    // The scale falls linearly from 1 to the minimum over the scaling offset and then stays there:
    // 1 - 0.2 * 100 / 200 = 0.9 at 100 points, 0.813 at 187 and 0.8 at 387.
    EXPECT_NEAR(scaleOf(1), 0.9, 1e-9);
    EXPECT_NEAR(scaleOf(0), 1 - 0.2 * 187 / 200, 1e-9);
    EXPECT_NEAR(scaleOf(2), 0.8, 1e-9);
}

class Strip : public HorizontalScrollDelegate {
  public:
    int numberOfItems() override { return 3; }
    std::shared_ptr<UIView> itemView(int index) override {
        auto v = make<UIView>();
        v->setHidden(index == 1);
        return v;
    }
    CGFloat itemWidth() override { return 60; }
    CGFloat itemHeight() override { return 40; }
};

TEST_F(CarouselTest, HorizontalScrollSkipsHiddenItems) {
    auto strip = make<HorizontalScroll>(CGRect{0, 0, 375, 100});
    auto delegate = std::make_shared<Strip>();
    strip->setHorizonDelegate(delegate);
    root->view()->addSubview(strip);
    const auto& items = strip->scroller()->subviews();
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[0]->frame(), (CGRect{10, 10, 60, 40}));
    // This is the delegate's item 2. The hidden one takes no room, so it follows at 10 + 60 + 10 =
    // 80, and a closing 10 points make the content 150 wide.
    EXPECT_EQ(items[1]->frame(), (CGRect{80, 10, 60, 40}));
    EXPECT_EQ(strip->scroller()->contentSize(), (CGSize{150, 40}));
    strip->layoutIfNeeded();
    // Layout replaces the given height of 100 with the item height plus 10 points above and below.
    EXPECT_DOUBLE_EQ(strip->bounds().size.height, 60);
    EXPECT_EQ(strip->scroller()->frame(), (CGRect{0, 0, 375, 60}));
}

}  // namespace
}  // namespace lvt
