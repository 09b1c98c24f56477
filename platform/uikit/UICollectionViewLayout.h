#pragma once
// The base of collection layouts: it places the items of its collection view. The collection view
// calls prepare after an invalidation, then asks for the content size and for the attributes of the
// elements in the visible rectangle at every layout pass. A change of the collection view's bounds
// (scrolling included) invalidates the layout, through invalidateLayoutWithContext, when
// shouldInvalidateLayoutForBoundsChange agrees. A drag's end offset passes through targetContentOffset.

#include <memory>
#include <vector>

#include "uikit/UICollectionViewLayoutAttributes.h"

namespace UIKit {

class UICollectionView;

using LayoutAttributesList = std::vector<std::shared_ptr<UICollectionViewLayoutAttributes>>;

class UICollectionViewLayout : public std::enable_shared_from_this<UICollectionViewLayout> {
  public:
    virtual ~UICollectionViewLayout() = default;

    // The collection view using this layout, or null.
    std::shared_ptr<UICollectionView> collectionView() const { return collectionView_.lock(); }

    virtual void prepare() {}
    virtual CGSize collectionViewContentSize() const { return {}; }
    virtual LayoutAttributesList layoutAttributesForElements(const CGRect& rect) const;
    virtual std::shared_ptr<UICollectionViewLayoutAttributes> layoutAttributesForItem(
        const IndexPath&) const {
        return nullptr;
    }

    virtual bool shouldInvalidateLayoutForBoundsChange(const CGRect& /*newBounds*/) const { return false; }
    virtual std::shared_ptr<UICollectionViewLayoutInvalidationContext> invalidationContextForBoundsChange(
        const CGRect& newBounds) const;
    // Invalidates everything (through invalidateLayoutWithContext).
    void invalidateLayout();
    // Marks the layout to be prepared again at the collection view's next layout pass. Overrides call
    // this first.
    virtual void invalidateLayoutWithContext(const UICollectionViewLayoutInvalidationContext& context);

    // Where a drag that lifted with `velocity` (points per millisecond) should end. Default: `proposed`.
    virtual CGPoint targetContentOffset(CGPoint proposed, CGPoint /*velocity*/) const { return proposed; }

  private:
    friend class UICollectionView;
    std::weak_ptr<UICollectionView> collectionView_;
};

}  // namespace UIKit
