/*
 * Turns a scroll view's vertical offset into refresh decisions, one on release and one after
 * settling.
 */
#include "shell/PullToRefresh.h"

#include "shell/ConstantsSize.h"

namespace lvt {

void PullToRefresh::dragEnded(const UIKit::UIScrollView& scrollView, UIKit::UIRefreshControl& control) {
    // Pulling down past the top makes the offset negative.
    if (scrollView.contentOffset().y <= -ConstantsSize::refreshStartOffset)
        control.beginRefreshing();
}

bool PullToRefresh::settled(const UIKit::UIScrollView& scrollView, UIKit::UIRefreshControl& control) {
    // The control is left as it is, so ending it falls to the caller.
    if (reloads(scrollView))
        return true;
    control.endRefreshing();
    return false;
}

bool PullToRefresh::reloads(const UIKit::UIScrollView& scrollView) {
    return scrollView.contentOffset().y <= -ConstantsSize::refreshReloadOffset;
}

}  // namespace lvt
