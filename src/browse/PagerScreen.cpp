/*
 * Holds the steps shared by screens that show a pager: embedding it as a child, ending the refresh
 * of its pages, and replacing the loading indicator with a retry view.
 */
#include "browse/PagerScreen.h"

#include "shell/UIViewControllerExtension.h"

namespace lvt {

std::shared_ptr<ParentTabViewController> PagerScreen::addPager(
    const std::shared_ptr<BaseViewController>& screen, const std::shared_ptr<UIKit::UIView>& host,
    const std::vector<std::shared_ptr<TabEntity>>& tabs,
    const std::vector<std::shared_ptr<UIKit::UIViewController>>& pages) {
    auto pager = UIKit::make<ParentTabViewController>(tabs, pages, false);
    // Linked to its screen before view() is first asked for, since that call may load the pager's
    // view.
    pager->parenViewController = screen;
    screen->addChild(pager);
    // Without a host the pager is still a child and is returned, but its view is placed nowhere.
    if (host) {
        host->addSubview(pager->view());
        pager->view()->setFrame(host->bounds());
        pager->view()->setAutoresizingMask(UIKit::UIViewAutoresizingFlexibleWidth |
                                           UIKit::UIViewAutoresizingFlexibleHeight);
    }
    return pager;
}

void PagerScreen::endRefreshing(const BaseViewController& screen, std::size_t pageCount) {
    const auto& pages = screen.listOnloadDataFinishProtocol;
    // Stops at the shorter of the two counts: with pageCount 3 and two entries, only 0 and 1 are
    // visited. The entries are weak, so a page already gone is skipped.
    for (std::size_t i = 0; i < pageCount && i < pages.size(); ++i)
        if (auto page = pages[i].lock())
            page->endRefreshing();
}

void PagerScreen::showCheckConnect(BaseViewController& screen, const std::shared_ptr<UIKit::UIView>& host,
                                   const std::shared_ptr<OnReloadDataProtocol>& receiver) {
    UIViewControllerExtension::hideLoadingToast(screen);
    // A repeated failure keeps the view already up, with its receiver.
    if (screen.checkConnectView)
        return;
    screen.showCheckConnectView(host);
    if (screen.checkConnectView)
        screen.checkConnectView->onReloadDataProtocol = receiver;
}

}  // namespace lvt
