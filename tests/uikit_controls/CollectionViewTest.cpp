/*
 * Runs a collection view against a data source that records what it is asked for and shown, and
 * checks item frames, cell reuse, selection and where a drag comes to rest. makeCollection
 * connects the parts and does a first layout pass, so tests start with cells in place. After that
 * a changed offset reaches the cells in the next pass, which is why tests call layoutIfNeeded
 * before reading them. CenteringLayout adds a carousel on top of the flow layout by overriding its
 * invalidation, attributes and target offset.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "uikit/UICollectionView.h"
#include "uikit/UICollectionViewFlowLayout.h"

using namespace UIKit;

namespace {

struct ItemCell : UICollectionViewCell {
    std::string className() const override { return "ItemCell"; }
    // Stays -1 until the data source assigns an item.
    long item = -1;
};

struct Items : UICollectionViewDataSource, UICollectionViewDelegateFlowLayout {
    long count = 0;
    // While empty, the delegate gives no size and the layout's own itemSize applies; the flow
    // layout cases rely on that.
    std::optional<CGSize> size;
    std::vector<IndexPath> asked;
    std::vector<std::pair<IndexPath, CGRect>> displayed;
    std::vector<std::string> events;

    long numberOfItemsInSection(UICollectionView&, long) override { return count; }
    std::shared_ptr<UICollectionViewCell> cellForItemAt(UICollectionView& cv, const IndexPath& ip) override {
        asked.push_back(ip);
        // The cast is unchecked. It holds because makeCollection registers ItemCell under this
        // same identifier.
        auto cell = std::static_pointer_cast<ItemCell>(cv.dequeueReusableCell("ItemCellID", ip));
        // A reused cell still carries the number of its former item, so it is set on each request.
        cell->item = ip.item();
        return cell;
    }
    std::optional<CGSize> sizeForItemAt(UICollectionView&, const IndexPath&) override { return size; }
    void willDisplayCell(UICollectionView&, const std::shared_ptr<UICollectionViewCell>& cell,
                         const IndexPath& ip) override {
        // The frame is stored by value at the moment of display, so later scrolling or reuse of
        // the cell does not alter the record.
        displayed.emplace_back(ip, cell->frame());
    }
    void didSelectItemAt(UICollectionView&, const IndexPath& ip) override {
        events.push_back("select " + ip.description());
    }
    void didDeselectItemAt(UICollectionView&, const IndexPath& ip) override {
        events.push_back("deselect " + ip.description());
    }
};

std::shared_ptr<UICollectionView> makeCollection(CGRect frame, std::shared_ptr<UICollectionViewLayout> layout,
                                                 const std::shared_ptr<Items>& items) {
    auto cv = make<UICollectionView>(frame, std::move(layout));
    // Class, data source and delegate must be in place before the layout pass below, which already
    // asks for cells.
    cv->registerClass<ItemCell>("ItemCellID");
    cv->setDataSource(items);
    cv->setDelegate(items);
    cv->layoutIfNeeded();
    return cv;
}

// A one-row carousel: the first and last items can be centred (insets of half the free width), items
// shrink with their distance from the centre, and a drag ends with the item nearest the centre
// centred, one item further when that item lies against the swipe.
class CenteringLayout : public UICollectionViewFlowLayout {
  public:
    // The size for which the insets were last worked out. Scrolling invalidates the layout too,
    // and without this memory each scroll would throw the offset back to the first item.
    CGSize lastSize;
    // The distance from the centre at which an item reaches its smallest scale. It is a divisor
    // below, so it must not be zero.
    CGFloat scalingOffset = 200;
    // At 1 the scale comes out as 1 at every distance, so items do not shrink unless this is
    // lowered.
    CGFloat minimumScaleFactor = 1;

    void invalidateLayoutWithContext(const UICollectionViewLayoutInvalidationContext& context) override {
        UICollectionViewFlowLayout::invalidateLayoutWithContext(context);
        auto cv = collectionView();
        if (!cv || cv->bounds().size == lastSize)
            return;
        // Half the width left over beside one item: 375 / 2 - 277 / 2 = 49. With this inset on
        // both sides, the offset -49 puts the first item in the middle.
        CGFloat side = cv->bounds().size.width / 2 - itemSize().width / 2;
        cv->setContentInset({0, side, 0, side});
        cv->setContentOffset({-side, 0});
        lastSize = cv->bounds().size;
    }
    // The scale depends on the offset, so attributes must be worked out again whenever the bounds
    // move.
    bool shouldInvalidateLayoutForBoundsChange(const CGRect&) const override { return true; }

    LayoutAttributesList layoutAttributesForElements(const CGRect& rect) const override {
        LayoutAttributesList out;
        auto cv = collectionView();
        for (const auto& a : UICollectionViewFlowLayout::layoutAttributesForElements(rect)) {
            // The transform goes on a copy, so the objects handed out by the base class keep their
            // own.
            auto copy = a->copy();
            CGFloat mid = cv->contentOffset().x + cv->bounds().size.width / 2;
            // Capping the distance keeps the scale from falling below the minimum. With a minimum
            // of 0.8, an item 100 points away gets 1 - 0.2 * 100 / 200 = 0.9, and one at 200 or
            // more gets 0.8.
            CGFloat d = std::min(std::abs(mid - copy->center.x), scalingOffset);
            CGFloat scale = 1 + (minimumScaleFactor - 1) * d / scalingOffset;
            copy->transform3D = QuartzCore::CATransform3DMakeScale(scale, scale, 1);
            out.push_back(copy);
        }
        return out;
    }

    CGPoint targetContentOffset(CGPoint p, CGPoint v) const override {
        auto cv = collectionView();
        CGSize size = cv->bounds().size;
        std::shared_ptr<UICollectionViewLayoutAttributes> best;
        // Looks at the items that would be in view at the proposed offset and keeps the one whose
        // centre is nearest the middle. The strict comparison keeps the earlier item on a tie;
        // with no item in view the proposal is returned unchanged.
        for (const auto& a : layoutAttributesForElements({p.x, 0, size.width, size.height}))
            if (!best || std::abs(a->center.x - (p.x + size.width / 2)) <
                             std::abs(best->center.x - (p.x + size.width / 2)))
                best = a;
        if (!best)
            return p;
        CGFloat t = best->center.x - size.width / 2, c = cv->contentOffset().x;
        CGFloat step = itemSize().width + minimumLineSpacing();
        // If the nearest item would pull the content back against the swipe, the target moves on
        // by one item, its width plus the spacing. The result may lie beyond the ends; limiting it
        // is left to the scroll view.
        if (v.x < 0 && t > c)
            t -= step;
        else if (v.x > 0 && t < c)
            t += step;
        return {t, p.y};
    }
};

}  // namespace

TEST(FlowLayout, PlacesItemsInLines) {
    struct Case {
        const char* name;
        UICollectionViewScrollDirection direction;
        CGRect bounds;
        CGSize item;
        UIEdgeInsets inset;
        long count;
        std::vector<CGRect> frames;  // of the first items
        CGSize content;
    };
    using D = UICollectionViewScrollDirection;
    // First case: 16 + 166.5 + 10 + 166.5 + 16 = 375, so two columns fit exactly, and the third
    // item, alone in its line, is centred at (375 - 166.5) / 2 = 104.25. Second: the row is
    // centred at (100 - 60) / 2 = 20. Third: three items and two gaps take 110 of 115, and the
    // spare 5 widens each gap to 12.5, while the unfilled last line keeps gaps of 10. Fourth: two
    // items would need 130 of 100, so each has its own line.
    const Case cases[] = {
        {"two exact columns",
         D::vertical,
         {0, 0, 375, 600},
         {166.5, 232.5},
         {0, 16, 0, 16},
         3,
         {{16, 0, 166.5, 232.5}, {192.5, 0, 166.5, 232.5}, {104.25, 242.5, 166.5, 232.5}},
         {375, 475}},
        {"one horizontal row centred vertically",
         D::horizontal,
         {0, 0, 320, 100},
         {60, 60},
         {0, 5, 0, 5},
         3,
         {{5, 20, 60, 60}, {75, 20, 60, 60}, {145, 20, 60, 60}},
         {5 + 3 * 60 + 2 * 10 + 5, 100}},
        {"spread full lines, keep the last one tight",
         D::vertical,
         {0, 0, 115, 300},
         {30, 30},
         {},
         5,
         {{0, 0, 30, 30}, {42.5, 0, 30, 30}, {85, 0, 30, 30}, {0, 40, 30, 30}, {40, 40, 30, 30}},
         {115, 70}},
        {"a lone item is centred across",
         D::vertical,
         {0, 0, 100, 300},
         {60, 30},
         {},
         2,
         {{20, 0, 60, 30}, {20, 40, 60, 30}},
         {100, 70}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto layout = std::make_shared<UICollectionViewFlowLayout>();
        layout->setScrollDirection(c.direction);
        layout->setItemSize(c.item);
        layout->setSectionInset(c.inset);
        auto items = std::make_shared<Items>();
        items->count = c.count;
        auto cv = makeCollection(c.bounds, layout, items);
        for (std::size_t i = 0; i < c.frames.size(); ++i)
            EXPECT_EQ(cv->layoutAttributesForItem({0, static_cast<long>(i)})->frame(), c.frames[i]) << i;
        EXPECT_EQ(cv->contentSize(), c.content);
    }
}

TEST(CollectionView, MaterialisesVisibleItemsAndReusesThemWhenScrolled) {
    auto layout = std::make_shared<UICollectionViewFlowLayout>();
    layout->setScrollDirection(UICollectionViewScrollDirection::horizontal);
    layout->setItemSize({100, 100});
    auto items = std::make_shared<Items>();
    items->count = 20;
    items->size = CGSize{90, 80};  // the delegate's size wins over the layout's
    auto cv = makeCollection({0, 0, 250, 100}, layout, items);

    // Items every 100 points (90 + 10): 0, 100, 200 meet 0...250.
    EXPECT_EQ(cv->indexPathsForVisibleItems(), (std::vector<IndexPath>{{0, 0}, {0, 1}, {0, 2}}));
    ASSERT_EQ(items->displayed.size(), 3u);
    // Height 80 in a row 100 high leaves 10 above the item.
    EXPECT_EQ(items->displayed[1].second, (CGRect{100, 10, 90, 80}));
    auto first = cv->visibleCells();

    // Ten items further on, so none of the old items stays visible and all three cells become free
    // for reuse.
    cv->setContentOffset({1000, 0});
    cv->layoutIfNeeded();
    EXPECT_EQ(cv->indexPathsForVisibleItems(), (std::vector<IndexPath>{{0, 10}, {0, 11}, {0, 12}}));
    // The cells given back were taken out again in the same pass, so the pool is empty.
    EXPECT_EQ(cv->pooledCellCount("ItemCellID"), 0u);
    auto now = cv->visibleCells();
    // Cells are compared by identity; which of them shows which item is left open.
    EXPECT_TRUE(std::is_permutation(now.begin(), now.end(), first.begin(), first.end()))
        << "the same three cells";
    EXPECT_EQ(std::static_pointer_cast<ItemCell>(cv->cellForItem({0, 10}))->item, 10);
}

TEST(CollectionView, TapsSelectItems) {
    auto layout = std::make_shared<UICollectionViewFlowLayout>();
    auto items = std::make_shared<Items>();
    items->count = 4;
    auto cv = makeCollection({0, 0, 320, 200}, layout, items);

    EXPECT_TRUE(cv->simulateTapItem({0, 2}));
    EXPECT_TRUE(cv->simulateTapItem({0, 3}));
    EXPECT_FALSE(cv->simulateTapItem({0, 9}));
    // The old selection is dropped before the new one is reported, and the tap on item 9, beyond
    // the four items, adds no event.
    EXPECT_EQ(items->events, (std::vector<std::string>{"select [0, 2]", "deselect [0, 2]", "select [0, 3]"}));
    EXPECT_TRUE(cv->cellForItem({0, 3})->isSelected());
    EXPECT_FALSE(cv->cellForItem({0, 2})->isSelected());
}

class CarouselTest : public ::testing::Test {
  protected:
    void SetUp() override {
        layout = std::make_shared<CenteringLayout>();
        layout->setScrollDirection(UICollectionViewScrollDirection::horizontal);
        layout->setItemSize({277, 277});
        layout->setMinimumLineSpacing(10);
        items = std::make_shared<Items>();
        items->count = 5;
        // The layout is configured before this call, because the first pass already derives the
        // insets from the item size.
        cv = makeCollection({0, 0, 375, 300}, layout, items);
        cv->setDecelerationRate(UIScrollViewDecelerationRateFast);
    }
    // Offsets that centre item i: 287 i - 49.
    static CGFloat centred(int i) { return 287.0 * i - 49; }

    std::shared_ptr<CenteringLayout> layout;
    std::shared_ptr<Items> items;
    std::shared_ptr<UICollectionView> cv;
};

TEST_F(CarouselTest, StartsWithTheFirstItemCentred) {
    EXPECT_EQ(cv->contentInset(), (UIEdgeInsets{0, 49, 0, 49}));
    EXPECT_EQ(cv->contentOffset(), (CGPoint{-49, 0}));
}

TEST_F(CarouselTest, ADragEndsWithTheNearestItemCentred) {
    // A slow drag that stops nearer to the next item.
    cv->simulateDrag({-160, 0});
    // The drag moves the offset from -49 to 111, beyond 94.5, the halfway mark between -49 and
    // 238.
    EXPECT_EQ(cv->contentOffset().x, centred(1));

    // A swipe to the left (velocity < 0) whose nearest item lies right of the current offset.
    cv->simulateBeginDragging();
    cv->simulateDragMove({30, 0});
    // The finger moved 30 to the right, from offset 238 to 208. Item 1 is still nearest, but its
    // 238 lies against the negative velocity, so the target becomes 238 - 287 = -49.
    CGPoint settled = cv->simulateEndDragging({-0.1, 0});
    EXPECT_EQ(settled.x, centred(0)) << "one item further in the swipe's direction";
}

TEST_F(CarouselTest, ASwipePastTheEndIsClampedToTheLastItem) {
    cv->setContentOffset({centred(3), 0});
    cv->simulateDrag({-200, 0}, {5, 0});
    EXPECT_EQ(cv->contentOffset().x, centred(4));
    // The limit is the content width less the view plus the right inset: 1425 - 375 + 49 = 1099,
    // which is also 287 * 4 - 49.
    EXPECT_EQ(cv->contentOffset().x, cv->maximumContentOffset().x);
}

TEST_F(CarouselTest, ScrollingRescalesTheItemsAndASizeChangeResetsTheInsets) {
    // A plain field that invalidates nothing by itself; the new offset below makes the layout
    // compute the scales again.
    layout->minimumScaleFactor = 0.8;
    cv->setContentOffset({centred(1) + 100, 0});  // item 1 is 100 points off the centre, item 2 187
    cv->layoutIfNeeded();
    EXPECT_NEAR(cv->cellForItem({0, 1})->transform().a, 0.9, 1e-9);
    EXPECT_NEAR(cv->cellForItem({0, 2})->transform().a, 1 - 0.2 * 187 / 200, 1e-9);

    // The new size differs from lastSize, so the insets are worked out afresh as (415 - 277) / 2 =
    // 69 and the carousel returns to its first item, before any explicit layout pass.
    cv->setFrame({0, 0, 415, 300});
    EXPECT_EQ(cv->contentInset().left, 69);
    EXPECT_EQ(cv->contentOffset(), (CGPoint{-69, 0}));
    cv->layoutIfNeeded();
    // The content width covers items and gaps, 1425, and leaves out the insets.
    EXPECT_EQ(cv->contentSize().width, 5 * 277 + 4 * 10);
}
