/*
 * Computes every item's frame up front and answers queries from that result. prepare walks the
 * sections in order, asks the delegate for sizes and spacings, breaks the items into lines and
 * moves a cursor along the scrolling axis. It fills attributes_ and contentSize_, which the query
 * methods only read, so those answers are as fresh as the last prepare. The setters store a value
 * and invalidate, even when the value is unchanged.
 */
#include "uikit/UICollectionViewFlowLayout.h"

#include <algorithm>

#include "uikit/UICollectionView.h"

namespace UIKit {

void UICollectionViewFlowLayout::setScrollDirection(UICollectionViewScrollDirection d) {
    scrollDirection_ = d;
    invalidateLayout();
}
void UICollectionViewFlowLayout::setItemSize(CGSize s) {
    itemSize_ = s;
    invalidateLayout();
}
void UICollectionViewFlowLayout::setMinimumLineSpacing(CGFloat s) {
    minimumLineSpacing_ = s;
    invalidateLayout();
}
void UICollectionViewFlowLayout::setMinimumInteritemSpacing(CGFloat s) {
    minimumInteritemSpacing_ = s;
    invalidateLayout();
}
void UICollectionViewFlowLayout::setSectionInset(const UIEdgeInsets& i) {
    sectionInset_ = i;
    invalidateLayout();
}

void UICollectionViewFlowLayout::prepare() {
    // Cleared before the collection view is checked, so a detached layout reports no elements
    // instead of old ones.
    attributes_.clear();
    contentSize_ = {};
    auto cv = collectionView();
    if (!cv)
        return;
    auto flow = std::dynamic_pointer_cast<UICollectionViewDelegateFlowLayout>(cv->delegate());
    bool vertical = scrollDirection_ == UICollectionViewScrollDirection::vertical;
    UIEdgeInsets ci = cv->adjustedContentInset();
    CGSize bounds = cv->bounds().size;
    // Along: the scrolling axis; across: the other one.
    CGFloat crossExtent = vertical ? bounds.width - ci.left - ci.right : bounds.height - ci.top - ci.bottom;
    auto along = [&](CGSize s) { return vertical ? s.height : s.width; };
    auto across = [&](CGSize s) { return vertical ? s.width : s.height; };

    CGFloat cursor = 0;
    long sections = cv->numberOfSections();
    for (long s = 0; s < sections; ++s) {
        std::optional<UIEdgeInsets> oi;
        std::optional<CGFloat> ol, os;
        if (flow) {
            oi = flow->insetForSectionAt(*cv, s);
            ol = flow->minimumLineSpacingForSectionAt(*cv, s);
            os = flow->minimumInteritemSpacingForSectionAt(*cv, s);
        }
        UIEdgeInsets inset = oi.value_or(sectionInset_);
        CGFloat lineSpacing = ol.value_or(minimumLineSpacing_);
        CGFloat itemSpacing = os.value_or(minimumInteritemSpacing_);
        CGFloat leadAcross = vertical ? inset.left : inset.top;
        // The space items may fill across the scrolling axis, once content insets and section
        // insets are both taken off.
        CGFloat room = crossExtent - (vertical ? inset.left + inset.right : inset.top + inset.bottom);
        cursor += vertical ? inset.top : inset.left;

        // An empty section skips the line loop below but still adds its two insets to the cursor.
        long count = cv->numberOfItemsInSection(s);
        // All sizes are collected before any line is built, because breaking a line needs the size
        // of the item after it.
        std::vector<CGSize> sizes;
        for (long i = 0; i < count; ++i) {
            std::optional<CGSize> size;
            if (flow)
                size = flow->sizeForItemAt(*cv, {s, i});
            sizes.push_back(size.value_or(itemSize_));
        }
        long first = 0;
        bool firstLine = true;
        while (first < count) {
            // Gather one line.
            long last = first;
            // The first item is taken without a test, so an item wider than the room gets its own
            // line and the outer loop still advances.
            CGFloat used = across(sizes[static_cast<std::size_t>(first)]);
            while (last + 1 < count) {
                CGFloat next = used + itemSpacing + across(sizes[static_cast<std::size_t>(last + 1)]);
                // An exact fit stays on the line. With room 320, spacing 10 and items 100 wide,
                // used goes 100, 210, 320, and a fourth item would need 430 and breaks.
                if (next > room)
                    break;
                used = next;
                ++last;
            }
            long n = last - first + 1;
            bool lastLine = last + 1 >= count;
            CGFloat thickness = 0;
            for (long i = first; i <= last; ++i)
                thickness = std::max(thickness, along(sizes[static_cast<std::size_t>(i)]));
            if (!firstLine)
                cursor += lineSpacing;
            firstLine = false;
            CGFloat gap = itemSpacing;
            CGFloat pos = leadAcross;
            // Testing for a single item first also keeps n - 1 below from being zero. An item
            // wider than the room gets a negative offset and sticks out equally on both sides.
            if (n == 1)
                pos = leadAcross + (room - used) / 2;
            else if (!lastLine)
                gap = itemSpacing + (room - used) / static_cast<CGFloat>(n - 1);
            for (long i = first; i <= last; ++i) {
                CGSize size = sizes[static_cast<std::size_t>(i)];
                CGFloat offsetAlong = cursor + (thickness - along(size)) / 2;
                auto a = UICollectionViewLayoutAttributes::forCell({s, i});
                a->setFrame(vertical ? CGRect{pos, offsetAlong, size.width, size.height}
                                     : CGRect{offsetAlong, pos, size.width, size.height});
                attributes_.push_back(a);
                pos += across(size) + gap;
            }
            cursor += thickness;
            first = last + 1;
        }
        cursor += vertical ? inset.bottom : inset.right;
    }
    contentSize_ = vertical ? CGSize{crossExtent, cursor} : CGSize{cursor, crossExtent};
}

LayoutAttributesList UICollectionViewFlowLayout::layoutAttributesForElements(const CGRect& rect) const {
    LayoutAttributesList out;
    // A linear scan over all prepared items. The result shares the stored objects, so changing one
    // changes the layout's own copy.
    for (const auto& a : attributes_)
        if (a->frame().intersects(rect))
            out.push_back(a);
    return out;
}

std::shared_ptr<UICollectionViewLayoutAttributes> UICollectionViewFlowLayout::layoutAttributesForItem(
    const IndexPath& ip) const {
    for (const auto& a : attributes_)
        if (a->indexPath == ip)
            return a;
    return nullptr;
}

}  // namespace UIKit
