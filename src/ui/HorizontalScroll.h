#pragma once
// A row of views from a delegate, side by side in a scroll view with 10-point margins and gaps.
// Hidden item views are skipped. The items are laid out again whenever the view joins a superview.

#include <memory>

#include "uikit/UIScrollView.h"
#include "uikit/UIView.h"

namespace lvt {

class HorizontalScrollDelegate {
  public:
    virtual ~HorizontalScrollDelegate() = default;
    virtual int numberOfItems() = 0;
    virtual std::shared_ptr<UIKit::UIView> itemView(int index) = 0;
    virtual UIKit::CGFloat itemWidth() = 0;
    virtual UIKit::CGFloat itemHeight() = 0;
};

class HorizontalScroll : public UIKit::UIView {
  public:
    static constexpr int PADDING = 10;

    using UIView::UIView;

    // Held weakly: the delegate is usually the screen that owns this view.
    std::shared_ptr<HorizontalScrollDelegate> horizonDelegate() const { return horizonDelegate_.lock(); }
    void setHorizonDelegate(const std::shared_ptr<HorizontalScrollDelegate>& d) { horizonDelegate_ = d; }
    const std::shared_ptr<UIKit::UIScrollView>& scroller() const { return scroller_; }

    void setupScroller();
    void reloadItems();

    void didMoveToSuperview() override;
    void layoutSubviews() override;

  protected:
    void didInit() override;

  private:
    std::weak_ptr<HorizontalScrollDelegate> horizonDelegate_;
    std::shared_ptr<UIKit::UIScrollView> scroller_;
};

}  // namespace lvt
