/*
 * Supplies the defaults a concrete layout inherits. invalidateLayout goes through the virtual
 * invalidateLayoutWithContext, so an override sees full invalidations too. The base version tells
 * the collection view, and does nothing when the layout has none.
 */
#include "uikit/UICollectionViewLayout.h"

#include "uikit/UICollectionView.h"

namespace UIKit {

LayoutAttributesList UICollectionViewLayout::layoutAttributesForElements(const CGRect&) const {
    return {};
}

std::shared_ptr<UICollectionViewLayoutInvalidationContext>
UICollectionViewLayout::invalidationContextForBoundsChange(const CGRect&) const {
    return std::make_shared<UICollectionViewLayoutInvalidationContext>();
}

void UICollectionViewLayout::invalidateLayout() {
    UICollectionViewLayoutInvalidationContext context;
    context.invalidateEverything = true;
    invalidateLayoutWithContext(context);
}

void UICollectionViewLayout::invalidateLayoutWithContext(const UICollectionViewLayoutInvalidationContext&) {
    if (auto cv = collectionView())
        cv->layoutWasInvalidated();
}

}  // namespace UIKit
