#pragma once
// The flow layout: items flow in lines across the scrolling direction (rows when scrolling
// vertically, columns when scrolling horizontally), sections one after the other along it. Sizes,
// section insets and spacings come from the collection view's delegate when it is a
// UICollectionViewDelegateFlowLayout that answers, else from the layout's own values.
//
// A line takes items while they fit in the cross extent (the collection view's bounds less its content
// insets and the section inset; a first item always fits), separated by at least the inter-item
// spacing. A line of one item centres it across; the other lines, but the last, spread their items to
// fill the extent; the last line keeps the minimum spacing. Items are centred on their line's thickness;
// lines are separated by the line spacing. So a horizontal row of items fitting one line places item i at x =
// inset.left + i * (w + spacing), centred vertically. Changing a value invalidates the layout.

#include <vector>

#include "uikit/UICollectionViewLayout.h"

namespace UIKit {

enum class UICollectionViewScrollDirection { vertical, horizontal };

class UICollectionViewFlowLayout : public UICollectionViewLayout {
  public:
    UICollectionViewScrollDirection scrollDirection() const { return scrollDirection_; }
    void setScrollDirection(UICollectionViewScrollDirection d);
    CGSize itemSize() const { return itemSize_; }
    void setItemSize(CGSize s);
    CGFloat minimumLineSpacing() const { return minimumLineSpacing_; }
    void setMinimumLineSpacing(CGFloat s);
    CGFloat minimumInteritemSpacing() const { return minimumInteritemSpacing_; }
    void setMinimumInteritemSpacing(CGFloat s);
    UIEdgeInsets sectionInset() const { return sectionInset_; }
    void setSectionInset(const UIEdgeInsets& i);

    void prepare() override;
    CGSize collectionViewContentSize() const override { return contentSize_; }
    // The prepared attributes whose frames meet `rect`.
    LayoutAttributesList layoutAttributesForElements(const CGRect& rect) const override;
    std::shared_ptr<UICollectionViewLayoutAttributes> layoutAttributesForItem(
        const IndexPath& ip) const override;

  private:
    UICollectionViewScrollDirection scrollDirection_ = UICollectionViewScrollDirection::vertical;
    CGSize itemSize_{50, 50};
    CGFloat minimumLineSpacing_ = 10;
    CGFloat minimumInteritemSpacing_ = 10;
    UIEdgeInsets sectionInset_;

    LayoutAttributesList attributes_;
    CGSize contentSize_;
};

}  // namespace UIKit
