#pragma once
// A flow layout for a one-row carousel: content insets that let the first and last item sit in the
// middle, optional shrinking of items by their distance from the middle of the visible area, and
// scrolling that ends with an item centred (one item further along when a swipe would snap back).

#include "uikit/UICollectionViewFlowLayout.h"

namespace lvt {

class HorizontalLinearFlowLayout : public UIKit::UICollectionViewFlowLayout {
  public:
    // The collection view's size when the insets were last set.
    UIKit::CGSize lastCollectionViewSize;
    // Distance from the middle at which items reach minimumScaleFactor.
    UIKit::CGFloat scalingOffset = 200;
    UIKit::CGFloat minimumScaleFactor = 1.0;
    bool scaleItems = false;

    // Insets of half the free width on both sides, and the offset that centres the first item.
    void configureInset();

    void invalidateLayoutWithContext(
        const UIKit::UICollectionViewLayoutInvalidationContext& context) override;
    bool shouldInvalidateLayoutForBoundsChange(const UIKit::CGRect&) const override { return true; }
    UIKit::LayoutAttributesList layoutAttributesForElements(const UIKit::CGRect& rect) const override;
    UIKit::CGPoint targetContentOffset(UIKit::CGPoint proposed, UIKit::CGPoint velocity) const override;
};

}  // namespace lvt
