#pragma once
// What the pager screens of the catalogue (charts, category, search results) share: their interface file
// (the pager's host over the mini-player slot), the pager, ending every page's refresh when a reply arrives,
// and the no-connection view of a first load that failed, whose button asks the screen to load again.

#include <memory>
#include <string>
#include <vector>

#include "shell/BaseViewController.h"
#include "shell/ParentTabViewController.h"
#include "ui/CheckConnectView.h"
#include "uikit/UINib.h"

namespace lvt {

struct PagerScreen {
    // Registers the interface file `name`, connecting the screen's mainView and viewPlayMp3Bottom.
    template <class Screen>
    static void registerInterfaceFile(const std::string& name) {
        UIKit::UINib::registerBuilder(
            name,
            [](const std::shared_ptr<UIKit::UIResponder>& owner) {
                auto screen = std::dynamic_pointer_cast<Screen>(owner);
                auto host = UIKit::make<UIKit::UIView>();
                auto views = BaseViewController::layOutOverMiniPlayerSlot(host);
                if (screen) {
                    screen->setView(views.root);
                    screen->mainView = host;
                    screen->viewPlayMp3Bottom = views.slot;
                }
                return UIKit::UINib::Objects{views.root};
            });
    }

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
    // Takes the no-connection view away.
    static void removeCheckConnect(BaseViewController& screen);
};

}  // namespace lvt
