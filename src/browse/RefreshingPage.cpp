/*
 * Pull-to-refresh hangs on two scroll callbacks: the end of a drag may begin the control, and the
 * end of the deceleration decides whether the parent is asked to reload.
 */
#include "browse/RefreshingPage.h"

#include "shell/PullToRefresh.h"

namespace lvt {

using namespace UIKit;

RefreshingPage::RefreshingPage(const std::shared_ptr<BaseViewController>& parent,
                               std::shared_ptr<TabEntity> tab, std::optional<ListentType> type)
    : TabBaseViewController(parent, std::move(tab), type), refreshControl(make<UIRefreshControl>()) {}

void RefreshingPage::viewDidLoad() {
    TabBaseViewController::viewDidLoad();
    // This must follow the base call, because pulledView may have nothing to return until the view
    // has loaded; a null view leaves the page without control or delegate.
    if (auto scrollView = pulledView()) {
        if (isShowRefeshLayout)
            scrollView->addSubview(refreshControl);
        scrollView->setDelegate(selfAs<RefreshingPage>());
    }
}

void RefreshingPage::endRefreshing() {
    refreshControl->endRefreshing();
}

void RefreshingPage::scrollViewDidEndDragging(UIScrollView& scrollView, bool) {
    if (isShowRefeshLayout)
        PullToRefresh::dragEnded(scrollView, *refreshControl);
}

void RefreshingPage::scrollViewDidEndDecelerating(UIScrollView& scrollView) {
    if (PullToRefresh::settled(scrollView, *refreshControl))
        askParentToReload();
}

}  // namespace lvt
