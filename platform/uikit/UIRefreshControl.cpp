/*
 * Runs the refresh cycle of a control against the scroll view that is its superview. While
 * refreshing_ is set, the scroll view carries a refresh inset of the control's height and the
 * spinner turns; moving to another superview carries the inset along. The scroll view calls in
 * when it lays out, moves or is dragged, and gets back a new frame, spinner state or refresh.
 */
#include "uikit/UIRefreshControl.h"

#include "uikit/UIScrollView.h"

namespace UIKit {

std::shared_ptr<UIScrollView> UIRefreshControl::scrollView() const {
    return std::dynamic_pointer_cast<UIScrollView>(superview());
}

void UIRefreshControl::didInit() {
    UIControl::didInit();
    spinner_ = make<UIActivityIndicatorView>(UIActivityIndicatorViewStyle::gray);
    spinner_->setFrame({0, 0, 20, 20});
    addSubview(spinner_);
}

void UIRefreshControl::layoutSubviews() {
    UIControl::layoutSubviews();
    spinner_->setCenter(bounds().center());
}

void UIRefreshControl::beginRefreshing() {
    if (refreshing_)
        return;
    refreshing_ = true;
    spinner_->startAnimating();
    if (auto sv = scrollView())
        sv->setRefreshInset(height);
}

void UIRefreshControl::endRefreshing() {
    if (!refreshing_)
        return;
    refreshing_ = false;
    auto sv = scrollView();
    if (!sv) {
        spinner_->stopAnimating();
        return;
    }
    // The inset goes first because the minimum offset depends on it: content resting at -60 was in
    // range with the inset, but lies above the new minimum of 0 and is brought back below.
    sv->setRefreshInset(0);
    if (!sv->isDragging() && sv->contentOffset().y < sv->minimumContentOffset().y)
        sv->setContentOffset(sv->clampedContentOffset(sv->contentOffset()));
    // With refreshing_ already false, the spinner goes on only if the content is still pulled
    // down.
    showSpinnerWhilePulled();
}

void UIRefreshControl::showSpinnerWhilePulled() {
    auto sv = scrollView();
    const bool pulled = sv && sv->contentOffset().y < sv->minimumContentOffset().y;
    if (refreshing_ || (pulled && isEnabled() && !isHidden()))
        spinner_->startAnimating();
    else
        spinner_->stopAnimating();
}

void UIRefreshControl::willMoveToSuperview(const std::shared_ptr<UIView>& newSuperview) {
    UIControl::willMoveToSuperview(newSuperview);
    if (auto sv = scrollView(); sv && refreshing_)
        sv->setRefreshInset(0);
}

void UIRefreshControl::didMoveToSuperview() {
    UIControl::didMoveToSuperview();
    auto sv = scrollView();
    if (!sv)
        return;
    sv->setAlwaysBounceVertical(true);
    if (refreshing_)
        sv->setRefreshInset(height);
    placeInScrollView(*sv);
}

void UIRefreshControl::placeInScrollView(UIScrollView& sv) {
    // Uses contentInset, which leaves out the refresh inset, so the control stays put while
    // refreshing. A top inset of 20 gives y = -80.
    CGRect f{0, -sv.contentInset().top - height, sv.bounds().size.width, height};
    if (frame() != f)
        setFrame(f);
}

void UIRefreshControl::scrollViewWasPulled(UIScrollView& sv) {
    if (refreshing_ || !isEnabled() || isHidden())
        return;
    CGFloat pulled = sv.minimumContentOffset().y - sv.contentOffset().y;
    if (pulled < triggerDistance)
        return;
    // Holds the control through the action, which may remove it from its superview.
    auto keep = selfAs<UIRefreshControl>();
    beginRefreshing();
    sendActions(UIControlEventValueChanged);
}

}  // namespace UIKit
