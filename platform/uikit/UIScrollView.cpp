/*
 * Scrolls by moving the origin of the view's bounds, driven by touches, code or a timer. The pan
 * recognizer filters touches and reports to followPan, which shares its begin and move steps with
 * the simulate calls. Ending a drag works out a target, offers it to the delegate, then jumps or
 * glides there. Changes of origin pass through boundsDidChange, which requests layout and informs
 * the refresh control and the delegate. The dragging and decelerating flags and the timer decide
 * which steps may act.
 */
#include "uikit/UIScrollView.h"

#include <algorithm>
#include <cmath>

#include "foundation/RunLoop.h"
#include "foundation/Timer.h"
#include "uikit/UIEvent.h"
#include "uikit/UIGestureRecognizer.h"
#include "uikit/UIRefreshControl.h"
#include "uikit/UISlider.h"

namespace UIKit {

namespace {

// A finger that rested this long before lifting flicks nothing.
constexpr double kRestBeforeLift = 0.1;
constexpr double kStepInterval = 1.0 / 60.0;
// What a snap to a page, or back within the edges, keeps of its speed each millisecond: a page's width
// in about a third of a second.
constexpr CGFloat kSnapRate = 0.98;
// Milliseconds a deceleration lasts at the most, and the rounding of the clock's sums forgiven.
constexpr double kLongestDeceleration = 2000;
constexpr double kTimeSlack = 1e-6;

}  // namespace

// The view's own pan: it begins only along an axis the view can scroll along, and keeps the time of the
// touch's last move, so that a finger that rested before lifting flicks nothing.
class UIScrollView::DragRecognizer : public UIPanGestureRecognizer {
  public:
    // Weak because the view owns this recognizer; a strong pointer would keep both alive.
    explicit DragRecognizer(std::weak_ptr<UIScrollView> scrollView) : scrollView_(std::move(scrollView)) {}

    std::string className() const override { return "UIScrollViewPanGestureRecognizer"; }

    void touchesBegan(const std::shared_ptr<UITouch>& touch, const UIEvent& event) override {
        UIPanGestureRecognizer::touchesBegan(touch, event);
        rested_ = false;
        lastMove_ = event.timestamp();
        // Reported at touch down rather than when the pan begins, so a finger laid on gliding
        // content can stop it without moving.
        if (auto scrollView = scrollView_.lock())
            scrollView->touchDown();
    }

    void touchesMoved(const std::shared_ptr<UITouch>& touch, const UIEvent& event) override {
        if (isFinished())
            return;
        // The checks apply only until the pan begins; later moves go straight to the base class.
        if (state() == UIGestureRecognizerState::possible) {
            auto scrollView = scrollView_.lock();
            const CGPoint p = touch->locationInWindow();
            if (std::hypot(p.x - startInWindow_.x, p.y - startInWindow_.y) <
                UIPanGestureRecognizer::hysteresis)
                return;
            if (!scrollView) {
                failOrCancel();
                return;
            }
            // Both points are converted, so the scrolled origin cancels out and the difference is
            // a translation in the view's own coordinates.
            const CGPoint a = scrollView->convertPointFrom(startInWindow_, nullptr);
            const CGPoint b = scrollView->convertPointFrom(p, nullptr);
            if (!scrollView->takesDrag({b.x - a.x, b.y - a.y}, touch->view())) {
                failOrCancel();
                return;
            }
        }
        lastMove_ = event.timestamp();
        UIPanGestureRecognizer::touchesMoved(touch, event);
    }

    void touchesEnded(const std::shared_ptr<UITouch>& touch, const UIEvent& event) override {
        // Worked out before the base call, which can run the pan's action and so read rested_
        // through liftVelocity. A last move at 1.00 s and a lift at 1.15 s count as rested.
        rested_ = event.timestamp() - lastMove_ > kRestBeforeLift;
        UIPanGestureRecognizer::touchesEnded(touch, event);
    }

    // The content's velocity when the finger lifts, in points per millisecond of `view`.
    CGPoint liftVelocity(const std::shared_ptr<UIView>& view) const {
        if (rested_)
            return {};
        const CGPoint v = velocity(view);
        // The content moves against the finger, and seconds become milliseconds: a finger velocity
        // of -500 gives an offset velocity of 0.5.
        return {-v.x / 1000, -v.y / 1000};
    }

  private:
    std::weak_ptr<UIScrollView> scrollView_;
    double lastMove_ = 0;
    bool rested_ = false;
};

UIScrollView::~UIScrollView() {
    // Invalidates directly instead of calling stopDecelerating, which may need shared_from_this,
    // and that throws in a destructor.
    if (decelerationTimer_)
        decelerationTimer_->invalidate();
}

void UIScrollView::didInit() {
    UIView::didInit();
    // Needs a shared pointer to this view, which exists in didInit but not yet in a constructor.
    pan_ = std::make_shared<DragRecognizer>(selfAs<UIScrollView>());
    static_cast<UIGestureRecognizer&>(*pan_).view_ = selfAs<UIView>();
    // The view owns the pan and the pan owns this action, so a strong capture would be a cycle.
    std::weak_ptr<UIScrollView> weak = selfAs<UIScrollView>();
    pan_->addAction([weak](UIGestureRecognizer& g) {
        if (auto self = weak.lock())
            self->followPan(static_cast<DragRecognizer&>(g));
    });
}

std::shared_ptr<UIPanGestureRecognizer> UIScrollView::panGestureRecognizer() const {
    return pan_;
}

void UIScrollView::setScrollEnabled(bool e) {
    scrollEnabled_ = e;
    if (pan_)
        pan_->setEnabled(e);
}

void UIScrollView::setContentOffset(CGPoint offset) {
    // A new offset set by code ends a running glide. The glide's own steps go through setBounds
    // instead, or they would cancel themselves.
    if (decelerationTimer_ && offset != contentOffset())
        stopDecelerating();
    CGRect b = bounds();
    setBounds({offset, b.size});
}

void UIScrollView::setContentOffset(CGPoint offset, bool animated) {
    // The offset changes at once even when animated; only the delegate's end callback waits for
    // the main run loop, and it comes even if the offset did not change.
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
    // Kept apart from contentInset_, so the inset set by callers is untouched while a refresh adds
    // its room at the top.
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
    // Never below the minimum: content 300 high in a view 667 high, without insets, gives max(0,
    // -367) = 0. This also keeps the low bound within the high one, as std::clamp requires.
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
    // A change of size alone is not a scroll and is not reported as one.
    if (old.origin == bounds().origin)
        return;
    setNeedsLayout();
    if (auto rc = refreshControl())
        rc->showSpinnerWhilePulled();
    if (auto d = delegate())
        d->scrollViewDidScroll(*this);
}

void UIScrollView::layoutSubviews() {
    UIView::layoutSubviews();
    // Placed again at each layout, because the control's frame depends on the view's width and
    // content inset, which can both change.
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
    // A second begin during a drag would move dragStartOffset_, from which the translations are
    // measured.
    if (!scrollEnabled_ || dragging_)
        return;
    // Holds the view through the callbacks, in which a delegate may release it.
    auto keep = selfAs<UIScrollView>();
    // Comes before the drag state is set, so the delegate hears that the glide ended before it
    // hears that a drag begins.
    stopDecelerating();
    dragging_ = true;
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
    // The translation is the total since the drag began, not a step. From offset 100, translations
    // of -30 and then -50 give 130 and then 150.
    CGPoint offset = dragStartOffset_;
    if (scrollsHorizontally())
        offset.x -= translation.x;
    if (scrollsVertically())
        offset.y -= translation.y;
    if (!bounces_)
        offset = clampedContentOffset(offset);
    setContentOffset(offset);
    // Comes after the offset is set, since the pull distance is read from it.
    if (auto rc = refreshControl())
        rc->scrollViewWasPulled(*this);
}

// Pages are chosen from the current offset and the direction of the flick; the proposed point is
// not used. With pages 320 wide and a drag from 0 to 100, a positive velocity gives floor(0.3125)
// + 1 = page 1, so 320, while no velocity rounds back to 0.
CGPoint UIScrollView::pagedTarget(CGPoint, CGPoint velocity) const {
    CGSize page = bounds().size;
    auto snap = [](CGFloat start, CGFloat current, CGFloat v, CGFloat length) {
        // Without a page length there is nothing to divide by, so the offset stays.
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
    return endDragging(velocity, false);
}

CGPoint UIScrollView::endDragging(CGPoint velocity, bool overTime) {
    if (!dragging_)
        return contentOffset();
    auto keep = selfAs<UIScrollView>();
    CGPoint current = contentOffset();
    // Speed along an axis that cannot scroll is dropped before the target is worked out and before
    // the delegate sees it.
    if (!scrollsHorizontally())
        velocity.x = 0;
    if (!scrollsVertically())
        velocity.y = 0;
    // The distance a flick carries on: v (points/ms) summed over a decay of `rate` per millisecond.
    CGFloat carry = decelerationRate_ < 1 ? decelerationRate_ / (1 - decelerationRate_) : 0;
    // At a rate of 0.998 the carry is 0.998 / 0.002 = 499, so a velocity of 0.5 adds about 250
    // points.
    CGPoint proposed{current.x + velocity.x * carry, current.y + velocity.y * carry};
    CGPoint target =
        pagingEnabled_ ? pagedTarget(proposed, velocity) : proposedTargetContentOffset(proposed, velocity);
    // Kept beside `chosen` so that a change made by the delegate can be told from an untouched
    // offer.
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
    // Clamped again because the delegate may have changed the content size or insets in the
    // callback just made.
    CGPoint final = clampedContentOffset(settleAt);
    // Already in place: no deceleration starts and its callbacks are not sent.
    if (final == contentOffset())
        return final;
    // Set here so that stopDecelerating later sends the matching end callback.
    decelerating_ = true;
    if (auto d = delegate())
        d->scrollViewWillBeginDecelerating(*this);
    if (overTime) {
        // Back within the edges or onto a page, the content comes quickly; a flick glides.
        const bool snaps = pagingEnabled_ || clampedContentOffset(current) != current;
        glideTo(settleAt, snaps ? std::min(decelerationRate_, kSnapRate) : decelerationRate_);
        return contentOffset();
    }
    setBounds({final, bounds().size});
    // The jump finishes within this call, so the delegate gets the scroll and then the end of
    // deceleration before it returns.
    stopDecelerating();
    return contentOffset();
}

// --- Deceleration -----------------------------------------------------------------------------------

void UIScrollView::glideTo(CGPoint settleAt, CGFloat rate) {
    decelerationFrom_ = contentOffset();
    // The unclamped target is kept as well, so that the last step can clamp it to the range in
    // force by then.
    decelerationTarget_ = settleAt;
    decelerationTo_ = clampedContentOffset(settleAt);
    decelerationRateInUse_ = rate;
    decelerationStart_ = Foundation::RunLoop::main().now();
    // Until the content would be within half a point of the target.
    const CGFloat distance =
        std::hypot(decelerationTo_.x - decelerationFrom_.x, decelerationTo_.y - decelerationFrom_.y);
    // Solves distance * rate^t = 0.5 for t in milliseconds. A distance of 320 at rate 0.98 takes
    // about 320 ms. Within half a point, or with a rate outside 0 to 1, the length is 0 and the
    // first step finishes the glide.
    decelerationLength_ =
        distance > 0.5 && rate > 0 && rate < 1 ? std::log(0.5 / distance) / std::log(rate) : 0;
    // 100 points at rate 0.998 would take about 2650 ms and is cut to 2000; the steps scale their
    // curve to the shortened time.
    decelerationLength_ = std::min(decelerationLength_, kLongestDeceleration);
    if (decelerationTimer_)
        decelerationTimer_->invalidate();
    std::weak_ptr<UIScrollView> weak = selfAs<UIScrollView>();
    decelerationTimer_ = Foundation::Timer::scheduledTimer(kStepInterval, true, [weak](Foundation::Timer&) {
        if (auto self = weak.lock())
            self->stepDeceleration();
    });
}

void UIScrollView::stepDeceleration() {
    auto keep = selfAs<UIScrollView>();
    // Measured from the start on the run loop's clock rather than by counting steps, so a late
    // step moves further and the glide does not last longer.
    const double elapsed = (Foundation::RunLoop::main().now() - decelerationStart_) * 1000;
    if (elapsed >= decelerationLength_ - kTimeSlack) {
        setBounds({clampedContentOffset(decelerationTarget_), bounds().size});
        stopDecelerating();
        return;
    }
    // The velocity decays by the rate each millisecond; scaled so as to arrive when the time is up.
    const double rate = decelerationRateInUse_;
    // Runs from 0 at the start to 1 at the full length. At rate 0.98 over 320 ms, 100 ms already
    // covers about 0.87 of the way. The divisor is not 0, because a length of 0 has returned
    // above.
    const double done = (1 - std::pow(rate, elapsed)) / (1 - std::pow(rate, decelerationLength_));
    const CGPoint from = decelerationFrom_, to = decelerationTo_;
    setBounds({{from.x + (to.x - from.x) * done, from.y + (to.y - from.y) * done}, bounds().size});
}

void UIScrollView::stopDecelerating() {
    // The timer goes even when no deceleration is flagged; the delegate is told only when one was.
    if (decelerationTimer_)
        decelerationTimer_->invalidate();
    decelerationTimer_.reset();
    if (!decelerating_)
        return;
    auto keep = selfAs<UIScrollView>();
    // Cleared before the callback, so a nested stop does not notify twice.
    decelerating_ = false;
    if (auto d = delegate())
        d->scrollViewDidEndDecelerating(*this);
}

// --- Touches ----------------------------------------------------------------------------------------

bool UIScrollView::touchesShouldCancel(const std::shared_ptr<UIView>& view) const {
    auto slider = std::dynamic_pointer_cast<UISlider>(view);
    // Only a slider that is tracking keeps its touch; other views give way to the scroll.
    return !slider || !slider->isTracking();
}

bool UIScrollView::takesDrag(CGPoint translation, const std::shared_ptr<UIView>& touched) const {
    if (!scrollEnabled_)
        return false;
    if (touched && touched.get() != this && !touchesShouldCancel(touched))
        return false;
    // The longer component decides the axis, and a tie counts as vertical.
    const bool sideways = std::abs(translation.x) > std::abs(translation.y);
    if (!(sideways ? scrollsHorizontally() : scrollsVertically()))
        return false;
    if (bounces_)
        return true;
    // Without bouncing, a drag that would take the content past the edge it is at is left to the views
    // around it (a drawer beside a pager's first page).
    const CGFloat at = sideways ? contentOffset().x : contentOffset().y;
    // The offset moves against the finger. At offset 0 with no insets, a finger moving 20 to the
    // right gives -20, and as 0 is not above the minimum the drag is refused.
    const CGFloat towards = sideways ? -translation.x : -translation.y;
    return towards < 0 ? at > (sideways ? minimumContentOffset().x : minimumContentOffset().y)
                       : at < (sideways ? maximumContentOffset().x : maximumContentOffset().y);
}

void UIScrollView::followPan(DragRecognizer& pan) {
    auto self = selfAs<UIScrollView>();
    switch (pan.state()) {
        case UIGestureRecognizerState::began:
            simulateBeginDragging();
            // The translation the pan reports as it begins is applied at once, without waiting for
            // the next move.
            simulateDragMove(pan.translation(self));
            break;
        case UIGestureRecognizerState::changed:
            simulateDragMove(pan.translation(self));
            break;
        case UIGestureRecognizerState::ended:
            endDragging(pan.liftVelocity(self), true);
            break;
        case UIGestureRecognizerState::cancelled:
            // A cancelled drag has no velocity but still settles, so the content is not left past
            // an edge or between pages.
            endDragging({}, true);
            break;
        default:
            break;
    }
}

void UIScrollView::touchDown() {
    touchStoppedGlide_ = false;
    // A glide onto a page or back from beyond an edge is left running, since stopping it would
    // strand the content there; a drag that begins still stops it.
    if (!decelerationTimer_ || pagingEnabled_ || clampedContentOffset(contentOffset()) != contentOffset())
        return;
    touchStoppedGlide_ = true;
    stopDecelerating();
}

// Empty on purpose of the chain: the base versions would pass these touches to the next responder.
void UIScrollView::touchesBegan(const UITouchSet&, const UIEvent&) {}
void UIScrollView::touchesMoved(const UITouchSet&, const UIEvent&) {}
void UIScrollView::touchesEnded(const UITouchSet&, const UIEvent&) {}
void UIScrollView::touchesCancelled(const UITouchSet&, const UIEvent&) {}

void UIScrollView::tapTouchBegan(const UITouchSet& touches) {
    tapStart_.reset();
    // Read and cleared together, so the mark covers one touch only: the one that stopped a glide
    // does not also count as a tap. touchDown must have run before this.
    const bool stoppedGlide = touchStoppedGlide_;
    touchStoppedGlide_ = false;
    if (touches.empty() || stoppedGlide)
        return;
    tapStart_ = touches.front()->locationInWindow();
}

void UIScrollView::tapTouchMoved(const UITouchSet& touches) {
    if (touches.empty() || !tapStart_)
        return;
    CGPoint p = touches.front()->locationInWindow();
    // Dropped for the rest of the touch, even if the finger returns. A move of (6, 8) is exactly
    // 10 and already ends the tap.
    if (std::hypot(p.x - tapStart_->x, p.y - tapStart_->y) >= 10)
        tapStart_.reset();
}

std::optional<CGPoint> UIScrollView::tapTouchEnded(const UITouchSet& touches) {
    // The lifting position counts as a last move, so a jump at the end also rules out the tap.
    tapTouchMoved(touches);
    if (!tapStart_ || touches.empty())
        return std::nullopt;
    tapStart_.reset();
    return touches.front()->location(selfAs<UIView>());
}

void UIScrollView::orderCellsAtBack(const std::vector<std::shared_ptr<UIView>>& cells) {
    // Puts cell i at index i and leaves those already in place alone, so other subviews end up in
    // front. With subviews [header, A] and cells [A], the result is [A, header].
    for (std::size_t i = 0; i < cells.size(); ++i)
        if (i >= subviews().size() || subviews()[i] != cells[i])
            insertSubview(cells[i], i);
}

// Unlike stopDecelerating, this notifies the delegate even when no deceleration is under way; the
// content stays where it is.
void UIScrollView::simulateEndDecelerating() {
    auto keep = selfAs<UIScrollView>();
    if (decelerationTimer_)
        decelerationTimer_->invalidate();
    decelerationTimer_.reset();
    decelerating_ = false;
    if (auto d = delegate())
        d->scrollViewDidEndDecelerating(*this);
}

}  // namespace UIKit
