#pragma once
// What the pager screens of the catalogue (charts, category, search results) share: the pager (in the
// host view their interface file lays over the mini-player slot), ending every page's refresh when a reply
// arrives, and the no-connection view of a first load that failed, whose button asks the screen to load
// again.

#include <memory>
#include <string>
#include <vector>

#include "shell/BaseViewController.h"
#include "shell/ParentTabViewController.h"
#include "ui/CheckConnectView.h"

namespace lvt {

struct PagerScreen {
    // A pager of `pages` under a strip of the tabs' names, a child of `screen` filling `host`.
    static std::shared_ptr<ParentTabViewController> addPager(
        const std::shared_ptr<BaseViewController>& screen, const std::shared_ptr<UIKit::UIView>& host,
        const std::vector<std::shared_ptr<TabEntity>>& tabs,
        const std::vector<std::shared_ptr<UIKit::UIViewController>>& pages);
    // Ends the refresh of the screen's first `pageCount` pages.
    static void endRefreshing(const BaseViewController& screen, std::size_t pageCount);
    // Takes the loading indicator off and shows the no-connection view over `host`, once.
    static void showCheckConnect(BaseViewController& screen, const std::shared_ptr<UIKit::UIView>& host,
                                 const std::shared_ptr<OnReloadDataProtocol>& receiver);
};

}  // namespace lvt
