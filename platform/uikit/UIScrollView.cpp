#include "uikit/UIScrollView.h"

#include <algorithm>
#include <cmath>

#include "foundation/RunLoop.h"
#include "uikit/UIEvent.h"
#include "uikit/UIRefreshControl.h"

namespace UIKit {

void UIScrollView::setContentOffset(CGPoint offset) {
    CGRect b = bounds();
    setBounds({offset, b.size});
}

void UIScrollView::setContentOffset(CGPoint offset, bool animated) {
    setContentOffset(offset);
    if (!animated)
        return;
    std::weak_ptr<UIScrollView> weak = selfAs<UIScrollView>();
    Foundation::RunLoop::main().async([weak] {
        auto self = weak.lock();
        if (!self)
            return;
        if (auto d = self->delegate())
            d->scrollViewDidEndScrollingAnimation(*self);
    });
}

void UIScrollView::setContentSize(CGSize size) {
    if (size == contentSize_)
        return;
    contentSize_ = size;
    setNeedsLayout();
}

void UIScrollView::setContentInset(const UIEdgeInsets& insets) {
    if (insets == contentInset_)
        return;
    contentInset_ = insets;
    setNeedsLayout();
}

UIEdgeInsets UIScrollView::adjustedContentInset() const {
    UIEdgeInsets i = contentInset_;
    i.top += refreshInset_;
    return i;
}

void UIScrollView::setRefreshInset(CGFloat height) {
    refreshInset_ = height;
    setNeedsLayout();
}

CGPoint UIScrollView::minimumContentOffset() const {
    UIEdgeInsets i = adjustedContentInset();
    // 0 - x rather than -x: no inset gives 0, not -0.
    return {0 - i.left, 0 - i.top};
}

CGPoint UIScrollView::maximumContentOffset() const {
    UIEdgeInsets i = adjustedContentInset();
    CGPoint lo = minimumContentOffset();
    CGSize size = bounds().size;
    return {std::max(lo.x, contentSize_.width + i.right - size.width),
            std::max(lo.y, contentSize_.height + i.bottom - size.height)};
}

CGPoint UIScrollView::clampedContentOffset(CGPoint offset) const {
    CGPoint lo = minimumContentOffset(), hi = maximumContentOffset();
    return {std::clamp(offset.x, lo.x, hi.x), std::clamp(offset.y, lo.y, hi.y)};
}

bool UIScrollView::scrollsHorizontally() const {
    return alwaysBounceHorizontal_ || maximumContentOffset().x > minimumContentOffset().x;
}

bool UIScrollView::scrollsVertically() const {
    return alwaysBounceVertical_ || maximumContentOffset().y > minimumContentOffset().y;
}

std::shared_ptr<UIRefreshControl> UIScrollView::refreshControl() const {
    for (const auto& sub : subviews())
        if (auto rc = std::dynamic_pointer_cast<UIRefreshControl>(sub))
            return rc;
    return nullptr;
}

// --- Bounds -----------------------------------------------------------------------------------------

void UIScrollView::setFrame(const CGRect& frame) {
    CGRect old = bounds();
    UIView::setFrame(frame);
    if (bounds() != old)
        boundsDidChange(old);
}

void UIScrollView::setBounds(const CGRect& b) {
    CGRect old = bounds();
    UIView::setBounds(b);
    if (bounds() != old)
        boundsDidChange(old);
}

void UIScrollView::boundsDidChange(const CGRect& old) {
    if (old.origin == bounds().origin)
        return;
    setNeedsLayout();
    if (auto d = delegate())
        d->scrollViewDidScroll(*this);
}

void UIScrollView::layoutSubviews() {
    UIView::layoutSubviews();
    if (auto rc = refreshControl())
        rc->placeInScrollView(*this);
}

// --- Dragging ---------------------------------------------------------------------------------------

void UIScrollView::simulateDrag(CGPoint translation, CGPoint velocity) {
    if (!scrollEnabled_)
        return;
    simulateBeginDragging();
    simulateDragMove(translation);
    simulateEndDragging(velocity);
}

void UIScrollView::simulateBeginDragging() {
    if (!scrollEnabled_ || dragging_)
        return;
    auto keep = selfAs<UIScrollView>();
    dragging_ = true;
    decelerating_ = false;
    dragStartOffset_ = contentOffset();
    if (keyboardDismissModeOnDrag)
        endEditing(true);
    if (auto d = delegate())
        d->scrollViewWillBeginDragging(*this);
}

void UIScrollView::simulateDragMove(CGPoint translation) {
    if (!dragging_)
        return;
    auto keep = selfAs<UIScrollView>();
    CGPoint offset = dragStartOffset_;
    if (scrollsHorizontally())
        offset.x -= translation.x;
    if (scrollsVertically())
        offset.y -= translation.y;
    if (!bounces_)
        offset = clampedContentOffset(offset);
    setContentOffset(offset);
    if (auto rc = refreshControl())
        rc->scrollViewWasPulled(*this);
}

CGPoint UIScrollView::pagedTarget(CGPoint, CGPoint velocity) const {
    CGSize page = bounds().size;
    auto snap = [](CGFloat start, CGFloat current, CGFloat v, CGFloat length) {
        if (length <= 0)
            return current;
        CGFloat startPage = std::round(start / length);
        CGFloat target;
        if (v > 0)
            target = std::floor(current / length) + 1;
        else if (v < 0)
            target = std::ceil(current / length) - 1;
        else
            target = std::round(current / length);
        // A flick moves at most one page from where the drag began.
        target = std::clamp(target, startPage - 1, startPage + 1);
        return target * length;
    };
    CGPoint current = contentOffset();
    return {snap(dragStartOffset_.x, current.x, velocity.x, page.width),
            snap(dragStartOffset_.y, current.y, velocity.y, page.height)};
}

CGPoint UIScrollView::proposedTargetContentOffset(CGPoint proposed, CGPoint) const {
    return proposed;
}

CGPoint UIScrollView::simulateEndDragging(CGPoint velocity) {
    if (!dragging_)
        return contentOffset();
    auto keep = selfAs<UIScrollView>();
    CGPoint current = contentOffset();
    if (!scrollsHorizontally())
        velocity.x = 0;
    if (!scrollsVertically())
        velocity.y = 0;
    // The distance a flick carries on: v (points/ms) summed over a decay of `rate` per millisecond.
    CGFloat carry = decelerationRate_ < 1 ? decelerationRate_ / (1 - decelerationRate_) : 0;
    CGPoint proposed{current.x + velocity.x * carry, current.y + velocity.y * carry};
    CGPoint target =
        pagingEnabled_ ? pagedTarget(proposed, velocity) : proposedTargetContentOffset(proposed, velocity);
    CGPoint offered = clampedContentOffset(target);
    CGPoint chosen = offered;
    if (auto d = delegate())
        d->scrollViewWillEndDragging(*this, velocity, chosen);
    dragging_ = false;
    // Unchanged by the delegate: settle at the raw target against the range in force when settling.
    CGPoint settleAt = chosen == offered ? target : chosen;
    bool decelerate = clampedContentOffset(settleAt) != current;
    if (auto d = delegate())
        d->scrollViewDidEndDragging(*this, decelerate);
    CGPoint final = clampedContentOffset(settleAt);
    if (final == contentOffset())
        return final;
    decelerating_ = true;
    if (auto d = delegate())
        d->scrollViewWillBeginDecelerating(*this);
    setContentOffset(final);
    decelerating_ = false;
    if (auto d = delegate())
        d->scrollViewDidEndDecelerating(*this);
    return contentOffset();
}

void UIScrollView::touchesBegan(const UITouchSet& touches, const UIEvent&) {
    if (touches.empty())
        return;
    const auto& touch = *touches.front();
    touchStart_ = lastTouchPoint_ = touch.locationInWindow();
    lastTouchTime_ = touch.timestamp();
    touchVelocity_ = {};
}

void UIScrollView::touchesMoved(const UITouchSet& touches, const UIEvent&) {
    if (touches.empty() || !touchStart_)
        return;
    auto keep = selfAs<UIScrollView>();
    const auto& touch = *touches.front();
    CGPoint p = touch.locationInWindow();
    if (p == lastTouchPoint_)
        return;
    // The content's velocity (against the finger), in points per millisecond over the last step.
    double dt = touch.timestamp() - lastTouchTime_;
    if (dt > 0)
        touchVelocity_ = {(lastTouchPoint_.x - p.x) / (dt * 1000), (lastTouchPoint_.y - p.y) / (dt * 1000)};
    lastTouchPoint_ = p;
    lastTouchTime_ = touch.timestamp();
    CGPoint translation{p.x - touchStart_->x, p.y - touchStart_->y};
    if (!dragging_ && scrollEnabled_ && std::hypot(translation.x, translation.y) >= 10)
        simulateBeginDragging();
    if (dragging_)
        simulateDragMove(translation);
}

void UIScrollView::touchesEnded(const UITouchSet& touches, const UIEvent& event) {
    touchesMoved(touches, event);
    touchStart_.reset();
    if (dragging_)
        simulateEndDragging(touchVelocity_);
}

void UIScrollView::touchesCancelled(const UITouchSet&, const UIEvent&) {
    touchStart_.reset();
    if (dragging_)
        simulateEndDragging({});
}

void UIScrollView::tapTouchBegan(const UITouchSet& touches) {
    if (touches.empty())
        return;
    tapStart_ = touches.front()->locationInWindow();
}

void UIScrollView::tapTouchMoved(const UITouchSet& touches) {
    if (touches.empty() || !tapStart_)
        return;
    CGPoint p = touches.front()->locationInWindow();
    if (std::hypot(p.x - tapStart_->x, p.y - tapStart_->y) >= 10)
        tapStart_.reset();
}

std::optional<CGPoint> UIScrollView::tapTouchEnded(const UITouchSet& touches) {
    tapTouchMoved(touches);
    if (!tapStart_ || touches.empty())
        return std::nullopt;
    tapStart_.reset();
    return touches.front()->location(selfAs<UIView>());
}

void UIScrollView::orderCellsAtBack(const std::vector<std::shared_ptr<UIView>>& cells) {
    for (std::size_t i = 0; i < cells.size(); ++i)
        if (i >= subviews().size() || subviews()[i] != cells[i])
            insertSubview(cells[i], i);
}

void UIScrollView::simulateEndDecelerating() {
    auto keep = selfAs<UIScrollView>();
    decelerating_ = false;
    if (auto d = delegate())
        d->scrollViewDidEndDecelerating(*this);
}

}  // namespace UIKit
