#pragma once
// Pull to refresh: a control added as a plain subview of a scroll view (table, collection), which then
// bounces vertically even with short content. It sits just above the content. A drag that pulls the
// content down by triggerDistance or more past its top edge begins refreshing and sends .valueChanged.
// While refreshing, the scroll view's top edge is lowered by the control's height, so the content comes
// to rest with the control in view; endRefreshing gives that room back (and brings the content back
// into range when it rests above the edge and no drag is under way). Code calling begin/end sends no
// event. Its spinner, in its middle, turns from the pull on: while the content is pulled down past its
// top edge, and while refreshing, until endRefreshing.

#include <optional>
#include <string>

#include "uikit/UIActivityIndicatorView.h"
#include "uikit/UIControl.h"

namespace UIKit {

class UIScrollView;

class UIRefreshControl : public UIControl {
  public:
    static constexpr CGFloat height = 60;
    static constexpr CGFloat triggerDistance = 100;

    UIRefreshControl() = default;

    bool isRefreshing() const { return refreshing_; }
    void beginRefreshing();
    void endRefreshing();
    std::optional<std::string> attributedTitle;

    void willMoveToSuperview(const std::shared_ptr<UIView>& superview) override;
    void didMoveToSuperview() override;
    void layoutSubviews() override;

  protected:
    void didInit() override;

  private:
    friend class UIScrollView;
    std::shared_ptr<UIScrollView> scrollView() const;
    void placeInScrollView(UIScrollView& scrollView);
    // The scroll view's content moved during a drag.
    void scrollViewWasPulled(UIScrollView& scrollView);
    // The scroll view's content moved (by a drag, a glide or code): the spinner follows.
    void showSpinnerWhilePulled();

    bool refreshing_ = false;
    std::shared_ptr<UIActivityIndicatorView> spinner_;
};

}  // namespace UIKit
