/*
 * Centres carousel items, shrinks them away from the middle and picks where a scroll comes to
 * rest. A change of the collection view's size resets the insets and the offset through
 * configureInset. Scaling and snapping both work from item centres: layoutAttributesForElements
 * scales by distance from the visible middle, and targetContentOffset searches those same
 * attributes for the centre nearest the proposed middle.
 */
#include "ui/HorizontalLinearFlowLayout.h"

#include <algorithm>
#include <cmath>

#include "uikit/UICollectionView.h"

namespace lvt {

using namespace UIKit;

void HorizontalLinearFlowLayout::configureInset() {
    auto view = collectionView();
    if (!view)
        return;
    // With a view 375 wide and items 275 wide the inset is 50, and an offset of -50 puts the first
    // item in the middle.
    const CGFloat inset = view->bounds().size.width / 2 - itemSize().width / 2;
    view->setContentInset({0, inset, 0, inset});
    view->setContentOffset({-inset, 0});
}

void HorizontalLinearFlowLayout::invalidateLayoutWithContext(
    const UICollectionViewLayoutInvalidationContext& context) {
    UICollectionViewFlowLayout::invalidateLayoutWithContext(context);
    auto view = collectionView();
    // Scrolling also invalidates this layout, since every bounds change does. Comparing sizes lets
    // those calls through without jumping back to the first item.
    if (!view || view->bounds().size == lastCollectionViewSize)
        return;
    // Recorded first: setting the offset below changes the bounds and comes back here.
    lastCollectionViewSize = view->bounds().size;
    configureInset();
}

LayoutAttributesList HorizontalLinearFlowLayout::layoutAttributesForElements(const CGRect& rect) const {
    auto inherited = UICollectionViewFlowLayout::layoutAttributesForElements(rect);
    auto view = collectionView();
    if (!scaleItems || !view)
        return inherited;
    const CGFloat middle = view->contentOffset().x + view->bounds().size.width / 2;
    LayoutAttributesList out;
    out.reserve(inherited.size());
    for (const auto& attributes : inherited) {
        // Scaling is applied to a copy, leaving the inherited attributes as they were.
        auto copy = attributes->copy();
        const CGFloat distance = std::abs(middle - copy->center.x);
        // Falls linearly from 1 to minimumScaleFactor. With a factor of 0.8 and a scalingOffset of
        // 200, an item 100 points away gets 0.9, and from 200 points on it stays at 0.8.
        // scalingOffset must not be zero, as it is the divisor.
        const CGFloat scale =
            1 + (minimumScaleFactor - 1) * std::min(distance, scalingOffset) / scalingOffset;
        copy->transform3D = QuartzCore::CATransform3DMakeScale(scale, scale, 1);
        out.push_back(copy);
    }
    return out;
}

CGPoint HorizontalLinearFlowLayout::targetContentOffset(CGPoint proposed, CGPoint velocity) const {
    auto view = collectionView();
    if (!view)
        return proposed;
    const CGSize size = view->bounds().size;
    const CGFloat wanted = proposed.x + size.width / 2;
    std::shared_ptr<UICollectionViewLayoutAttributes> chosen;
    // Only items in the proposed visible area compete, and on a tie the earlier one wins. Scaling
    // does not disturb this, as it leaves the centres alone.
    for (const auto& a : layoutAttributesForElements({proposed.x, 0, size.width, size.height})) {
        if (a->representedElementCategory != UICollectionElementCategory::cell)
            continue;
        if (!chosen || std::abs(a->center.x - wanted) < std::abs(chosen->center.x - wanted))
            chosen = a;
    }
    if (!chosen)
        return proposed;
    CGFloat target = chosen->center.x - size.width / 2;
    const CGFloat current = view->contentOffset().x;
    // Distance between neighbouring centres. With 275-wide items, spacing 10 and a view 375 wide,
    // item 1 rests at offset 235; a forward swipe from 240 whose nearest item is still item 1 goes
    // on to 235 + 285 = 520, item 2.
    const CGFloat step = itemSize().width + minimumLineSpacing();
    if (velocity.x < 0 && target > current)
        target -= step;
    else if (velocity.x > 0 && target < current)
        target += step;
    return {target, proposed.y};
}

}  // namespace lvt
