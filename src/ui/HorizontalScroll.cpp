/*
 * Fills a scroll view with the delegate's item views in one row. didInit creates the scroller and
 * pins it to all four edges, so it exists before reloadItems uses it. Joining a superview triggers
 * a reload, and each layout pass sets this view's height from the delegate's item height.
 */
#include "ui/HorizontalScroll.h"

#include "uikit/NSLayoutConstraint.h"

namespace lvt {

using namespace UIKit;

void HorizontalScroll::didInit() {
    UIView::didInit();
    setupScroller();
}

void HorizontalScroll::setupScroller() {
    scroller_ = make<UIScrollView>();
    addSubview(scroller_);
    scroller_->setTranslatesAutoresizingMaskIntoConstraints(false);
    auto constraints = NSLayoutConstraint::constraintsWithVisualFormat("H:|[scroller]|", scroller_);
    auto vertical = NSLayoutConstraint::constraintsWithVisualFormat("V:|[scroller]|", scroller_);
    constraints.insert(constraints.end(), vertical.begin(), vertical.end());
    NSLayoutConstraint::activate(constraints);
}

void HorizontalScroll::reloadItems() {
    // A copy of the list, so removing views does not disturb the loop. The old items go before the
    // delegate is checked, so without a delegate the row ends up empty.
    auto subviews = scroller_->subviews();
    for (const auto& v : subviews)
        v->removeFromSuperview();
    auto delegate = horizonDelegate();
    if (!delegate)
        return;
    const CGFloat h = delegate->itemHeight();
    const CGFloat w = delegate->itemWidth();
    const int n = delegate->numberOfItems();
    // x is the left edge of the next item. Two visible items 100 wide land at 10 and 120 and leave
    // x at 230, which already includes the right margin; null or hidden items take no room.
    CGFloat x = PADDING;
    for (int i = 0; i < n; ++i) {
        auto item = delegate->itemView(i);
        if (!item || item->isHidden())
            continue;
        item->setFrame({x, PADDING, w, h});
        scroller_->addSubview(item);
        x += PADDING + item->frame().size.width;
    }
    scroller_->setContentSize({x, h});
}

void HorizontalScroll::didMoveToSuperview() {
    UIView::didMoveToSuperview();
    reloadItems();
}

void HorizontalScroll::layoutSubviews() {
    UIView::layoutSubviews();
    if (auto delegate = horizonDelegate()) {
        CGRect b = bounds();
        // Items start PADDING below the top, so an item height of 50 gives 70, with the same
        // margin beneath.
        b.size.height = delegate->itemHeight() + 2 * PADDING;
        setBounds(b);
    }
}

}  // namespace lvt
