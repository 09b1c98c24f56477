#pragma once
// A scroll view: the content offset is the bounds origin; content size and insets bound the range it
// may take. Setting the offset tells the delegate (did scroll) and marks the view for layout, so tables
// and collections fill the newly visible area at the next pass.
//
// Dragging: by touches (a touch that moves 10 points or more from where it began drags the content;
// its last step gives the velocity) or by tests directly (simulateDrag and its steps). The content
// follows the finger (y down: pulling down lowers the offset), past the edges too when the view bounces. When
// the finger lifts, the target offset is the current one projected by the velocity (points per millisecond,
// decaying by the deceleration rate each millisecond), snapped to pages when paging, or passed through
// proposedTargetContentOffset (collections ask their layout); the delegate sees it clamped to the
// range and may change it. The view then settles synchronously at the target, clamped to the range in
// force at that moment (a refresh control that began refreshing during the drag lowers the top edge by
// its height): will-begin-decelerating, did-scroll, did-end-decelerating.
//
// Delegates that conform to several of the scroll, table and collection protocols must derive from
// UIScrollViewDelegate virtually (the table and collection protocols do).

#include <memory>
#include <optional>
#include <vector>

#include "uikit/UIView.h"

namespace UIKit {

class UIScrollView;
class UIRefreshControl;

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
    void setScrollEnabled(bool e) { scrollEnabled_ = e; }
    CGFloat decelerationRate() const { return decelerationRate_; }
    void setDecelerationRate(CGFloat rate) { decelerationRate_ = rate; }
    bool showsVerticalScrollIndicator = true;
    bool showsHorizontalScrollIndicator = true;
    bool scrollsToTop = true;
    bool keyboardDismissModeOnDrag = false;

    bool isDragging() const { return dragging_; }
    bool isDecelerating() const { return decelerating_; }

    // The refresh control among the subviews, if any.
    std::shared_ptr<UIRefreshControl> refreshControl() const;

    // --- Simulated dragging (tests) -------------------------------------------------------------
    // The whole gesture: begin, move by `translation`, lift with `velocity`. Ignored when scrolling
    // is off.
    void simulateDrag(CGPoint translation, CGPoint velocity = {});
    void simulateBeginDragging();
    // The finger has moved by `translation` since the drag began.
    void simulateDragMove(CGPoint translation);
    // Lifts the finger; returns the offset the view settled at.
    CGPoint simulateEndDragging(CGPoint velocity = {});
    // Tells the delegate deceleration ended, at the current offset (tests that set the offset
    // themselves).
    void simulateEndDecelerating();

    void setFrame(const CGRect& frame) override;
    void setBounds(const CGRect& bounds) override;
    void layoutSubviews() override;
    void touchesBegan(const UITouchSet& touches, const UIEvent& event) override;
    void touchesMoved(const UITouchSet& touches, const UIEvent& event) override;
    void touchesEnded(const UITouchSet& touches, const UIEvent& event) override;
    void touchesCancelled(const UITouchSet& touches, const UIEvent& event) override;

  protected:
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
    void setRefreshInset(CGFloat height);
    bool scrollsHorizontally() const;
    bool scrollsVertically() const;
    CGPoint pagedTarget(CGPoint proposed, CGPoint velocity) const;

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
    // The touch that may drag: where it began and its last step, in window coordinates.
    std::optional<CGPoint> touchStart_;
    CGPoint lastTouchPoint_;
    double lastTouchTime_ = 0;
    CGPoint touchVelocity_;
};

}  // namespace UIKit
