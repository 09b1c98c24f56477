#pragma once
// A scroll view: the content offset is the bounds origin; content size and insets bound the range it
// may take. Setting the offset tells the delegate (did scroll) and marks the view for layout, so tables
// and collections fill the newly visible area at the next pass.
//
// Dragging: by touches, through the view's own pan (panGestureRecognizer), which the touch dispatcher
// offers every touch that begins in the view, also one that begins on a control (see
// UITouchInjection.h); or by tests directly (simulateDrag and its steps). The pan begins once the touch
// has moved 10 points along an axis the view can scroll along (the larger move decides; a view that
// scrolls both ways takes either), so that a horizontal row inside a vertical list leaves vertical drags
// to the list and the list leaves horizontal ones to a pager around it; a view that does not bounce also
// leaves a drag past the edge it is at (a drawer beside a pager's first page); it fails otherwise, and when
// touchesShouldCancel keeps the touch with the view it began on. Once begun it takes the touch: the
// content's views get touchesCancelled. The content follows the finger (y down: pulling down lowers the
// offset), past the edges too when the view bounces. When the finger lifts, the target offset is the
// current one projected by the velocity of the last step (points per millisecond, decaying by the
// deceleration rate each millisecond; none when the finger rested a tenth of a second before lifting),
// snapped to pages when paging (a flick moves one page at most), or passed through
// proposedTargetContentOffset (collections ask their layout); the delegate sees it clamped to the range
// and may change it. The view then settles at the target, clamped to the range in force when it gets
// there (a refresh control that began refreshing during the drag lowers the top edge by its height):
// will-begin-decelerating, did-scroll at each step, did-end-decelerating. A touch's drag decelerates on
// the run loop's clock, 60 steps a second, at most 2 seconds, slowing by the deceleration rate (faster
// when it snaps to a page or comes back within the edges: a page in about a third of a second); a
// simulated drag settles at once. A touch on content gliding within its range stops it where it is (and
// taps nothing); a new drag, or an offset set from code, stops any deceleration; each stop tells
// did-end-decelerating.
//
// Delegates that conform to several of the scroll, table and collection protocols must derive from
// UIScrollViewDelegate virtually (the table and collection protocols do).

#include <memory>
#include <optional>
#include <vector>

#include "uikit/UIView.h"

namespace Foundation {
class Timer;
}

namespace UIKit {

class UIScrollView;
class UIRefreshControl;
class UIPanGestureRecognizer;

// Fraction of the velocity kept per millisecond.
inline constexpr CGFloat UIScrollViewDecelerationRateNormal = 0.998;
inline constexpr CGFloat UIScrollViewDecelerationRateFast = 0.99;

class UIScrollViewDelegate {
  public:
    virtual ~UIScrollViewDelegate() = default;
    virtual void scrollViewDidScroll(UIScrollView&) {}
    virtual void scrollViewWillBeginDragging(UIScrollView&) {}
    // `velocity` in points per millisecond; the delegate may change `targetContentOffset`.
    virtual void scrollViewWillEndDragging(UIScrollView&, CGPoint /*velocity*/,
                                           CGPoint& /*targetContentOffset*/) {}
    virtual void scrollViewDidEndDragging(UIScrollView&, bool /*willDecelerate*/) {}
    virtual void scrollViewWillBeginDecelerating(UIScrollView&) {}
    virtual void scrollViewDidEndDecelerating(UIScrollView&) {}
    virtual void scrollViewDidEndScrollingAnimation(UIScrollView&) {}
};

class UIScrollView : public UIView {
  public:
    UIScrollView() = default;
    explicit UIScrollView(const CGRect& frame) : UIView(frame) {}
    explicit UIScrollView(const NSCoder& coder) : UIView(coder) {}
    ~UIScrollView() override;

    std::shared_ptr<UIScrollViewDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(const std::shared_ptr<UIScrollViewDelegate>& d) { delegate_ = d; }

    CGPoint contentOffset() const { return bounds().origin; }
    void setContentOffset(CGPoint offset);
    // The offset changes at once either way; an animated change then tells the delegate that the
    // scrolling animation ended (on the main queue).
    void setContentOffset(CGPoint offset, bool animated);
    CGSize contentSize() const { return contentSize_; }
    void setContentSize(CGSize size);
    UIEdgeInsets contentInset() const { return contentInset_; }
    void setContentInset(const UIEdgeInsets& insets);
    // The content inset plus the height of a refresh control that is refreshing.
    UIEdgeInsets adjustedContentInset() const;
    UIEdgeInsets scrollIndicatorInsets() const { return indicatorInsets_; }
    void setScrollIndicatorInsets(const UIEdgeInsets& insets) { indicatorInsets_ = insets; }

    // The smallest and largest offsets the content may rest at.
    CGPoint minimumContentOffset() const;
    CGPoint maximumContentOffset() const;
    CGPoint clampedContentOffset(CGPoint offset) const;

    bool bounces() const { return bounces_; }
    void setBounces(bool b) { bounces_ = b; }
    bool alwaysBounceVertical() const { return alwaysBounceVertical_; }
    void setAlwaysBounceVertical(bool b) { alwaysBounceVertical_ = b; }
    bool alwaysBounceHorizontal() const { return alwaysBounceHorizontal_; }
    void setAlwaysBounceHorizontal(bool b) { alwaysBounceHorizontal_ = b; }
    bool isPagingEnabled() const { return pagingEnabled_; }
    void setPagingEnabled(bool p) { pagingEnabled_ = p; }
    bool isScrollEnabled() const { return scrollEnabled_; }
    // Also enables or disables the pan.
    void setScrollEnabled(bool e);
    CGFloat decelerationRate() const { return decelerationRate_; }
    void setDecelerationRate(CGFloat rate) { decelerationRate_ = rate; }
    bool showsVerticalScrollIndicator = true;
    bool showsHorizontalScrollIndicator = true;
    bool scrollsToTop = true;
    bool keyboardDismissModeOnDrag = false;

    bool isDragging() const { return dragging_; }
    bool isDecelerating() const { return decelerating_; }

    // The pan that drags the content by touches. It is the view's own and not among
    // gestureRecognizers().
    std::shared_ptr<UIPanGestureRecognizer> panGestureRecognizer() const;
    // Whether a drag may take the touch from `view`, the view of the content it began on. Yes, unless
    // a slider follows the touch with its thumb.
    virtual bool touchesShouldCancel(const std::shared_ptr<UIView>& view) const;

    // The refresh control among the subviews, if any.
    std::shared_ptr<UIRefreshControl> refreshControl() const;

    // --- Simulated dragging (tests) -------------------------------------------------------------
    // The whole gesture: begin, move by `translation`, lift with `velocity`. Ignored when scrolling
    // is off.
    void simulateDrag(CGPoint translation, CGPoint velocity = {});
    void simulateBeginDragging();
    // The finger has moved by `translation` since the drag began.
    void simulateDragMove(CGPoint translation);
    // Lifts the finger and settles at once; returns the offset the view settled at.
    CGPoint simulateEndDragging(CGPoint velocity = {});
    // Tells the delegate deceleration ended, at the current offset (tests that set the offset
    // themselves).
    void simulateEndDecelerating();

    void setFrame(const CGRect& frame) override;
    void setBounds(const CGRect& bounds) override;
    void layoutSubviews() override;
    // The content's touches end here: the pan drags, tables and collections tap.
    void touchesBegan(const UITouchSet& touches, const UIEvent& event) override;
    void touchesMoved(const UITouchSet& touches, const UIEvent& event) override;
    void touchesEnded(const UITouchSet& touches, const UIEvent& event) override;
    void touchesCancelled(const UITouchSet& touches, const UIEvent& event) override;

  protected:
    void didInit() override;
    // The bounds changed (origin, size or both); `old` is what they were. Calls did-scroll on an
    // origin change and marks the view for layout.
    virtual void boundsDidChange(const CGRect& old);
    // Where a drag lifted with `velocity` should end, before clamping. Default: `proposed`.
    virtual CGPoint proposedTargetContentOffset(CGPoint proposed, CGPoint velocity) const;
    // Taps on rows and items: a touch that ends without having moved 10 points from where it began.
    // The end gives the point in this view's coordinates when it was such a tap.
    void tapTouchBegan(const UITouchSet& touches);
    void tapTouchMoved(const UITouchSet& touches);
    std::optional<CGPoint> tapTouchEnded(const UITouchSet& touches);
    void tapTouchCancelled() { tapStart_.reset(); }
    // Puts the cells (subviews already) at the back, in the given order, so that dumps list rows and
    // items in order, under any other subview.
    void orderCellsAtBack(const std::vector<std::shared_ptr<UIView>>& cells);

  private:
    friend class UIRefreshControl;
    class DragRecognizer;
    void setRefreshInset(CGFloat height);
    bool scrollsHorizontally() const;
    bool scrollsVertically() const;
    CGPoint pagedTarget(CGPoint proposed, CGPoint velocity) const;
    // Whether a touch that began on `touched` and has moved by `translation` (this view's
    // coordinates) drags this view.
    bool takesDrag(CGPoint translation, const std::shared_ptr<UIView>& touched) const;
    void followPan(DragRecognizer& pan);
    // Ends a drag; settles at once, or decelerates on the run loop's clock with `overTime`.
    CGPoint endDragging(CGPoint velocity, bool overTime);
    void glideTo(CGPoint settleAt, CGFloat rate);
    void stepDeceleration();
    // Ends a deceleration where the content is and tells the delegate.
    void stopDecelerating();
    // A touch came down on the view: a glide within the range stops.
    void touchDown();

    std::weak_ptr<UIScrollViewDelegate> delegate_;
    CGSize contentSize_;
    UIEdgeInsets contentInset_;
    UIEdgeInsets indicatorInsets_;
    CGFloat refreshInset_ = 0;
    bool bounces_ = true;
    bool alwaysBounceVertical_ = false;
    bool alwaysBounceHorizontal_ = false;
    bool pagingEnabled_ = false;
    bool scrollEnabled_ = true;
    CGFloat decelerationRate_ = UIScrollViewDecelerationRateNormal;
    bool dragging_ = false;
    bool decelerating_ = false;
    CGPoint dragStartOffset_;
    std::optional<CGPoint> tapStart_;
    std::shared_ptr<DragRecognizer> pan_;
    // The touch that stopped a glide, which is no tap.
    bool touchStoppedGlide_ = false;
    // The deceleration under way: from where, to where (and the raw target, clamped on arrival), when
    // it began, how long it lasts (milliseconds) and how fast it slows.
    std::shared_ptr<Foundation::Timer> decelerationTimer_;
    CGPoint decelerationFrom_;
    CGPoint decelerationTo_;
    CGPoint decelerationTarget_;
    double decelerationStart_ = 0;
    double decelerationLength_ = 0;
    CGFloat decelerationRateInUse_ = UIScrollViewDecelerationRateNormal;
};

}  // namespace UIKit
