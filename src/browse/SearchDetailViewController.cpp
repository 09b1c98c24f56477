/*
 * Builds the pager for one search text, asks the service for the results of the page on show and
 * spreads each reply over the pages. Control runs from viewDidLoad, which builds the pages, to the
 * first viewDidAppear, which sends the first request, and then to onTabPageResponse. A page's
 * position in tabViewController ties these together: it picks the type to ask for, marks the
 * request as on its way and pairs the page with a group of the reply. strSearch is read at each
 * request, so it must be set before the screen first appears.
 */
#include "browse/SearchDetailViewController.h"

#include <algorithm>

#include "browse/PagerScreen.h"
#include "browse/TabAlbumViewController.h"
#include "browse/TabSongViewController.h"
#include "foundation/Log.h"
#include "service/ConstantsJson.h"
#include "service/JsonMapper.h"
#include "service/ServiceHttpClient.h"
#include "service/model/SearchDataEntity.h"
#include "service/model/SearchDataTab.h"
#include "shell/AppDelegate.h"
#include "shell/InterfaceFiles.h"
#include "shell/UIViewControllerExtension.h"

namespace lvt {

using namespace UIKit;
using LayoutId = ConstantsLayoutId::LayoutId;

SearchDetailViewController::SearchDetailViewController() {
    edgesForExtendedLayout = UIRectEdgeNone;
    InterfaceFiles::registerMissing<SearchDetailViewController>();
}

void SearchDetailViewController::viewDidLoad() {
    BaseViewController::viewDidLoad();
    setupBackHeader(true);
    buildTabs();
    isHaveAutoSmallView = true;
    viewPlayMp3BottomParent = viewPlayMp3Bottom;
    if (appDelegate.lock())
        sendScreenView(kScreenName);
}

void SearchDetailViewController::buildTabs() {
    auto self = selfAs<SearchDetailViewController>();
    // type goes into the request's URL through tabType, while value only goes into the TabEntity,
    // so the two may differ, as "topic" and "album" do.
    struct Page {
        const char* name;
        const char* value;
        const char* type;
        std::optional<LayoutId> layout;  // none: the album grid
        ListentType listentType;
    };
    // The rows must keep the order of the groups in onTabPageResponse, since both are matched by
    // position: index 2 is video in each.
    const Page pages[] = {
        {"Bài hát", "home", "music", LayoutId::SONG_TYPE_TWO_TABLEVIEW_CELL, ListentType::clickItemSingle},
        {"Album", "topic", "album", std::nullopt, ListentType::clickItemSingle},
        {"Video", "album", "video", LayoutId::VIDEO_TYPE_TWO_TABLEVIEW_CELL,
         ListentType::clickItemVideoSingle},
        {"Artist", "artist", "artist", LayoutId::SINGER_ONLINE_TABLE_VIEW_CELL, ListentType::clickItemSinger},
    };
    std::vector<std::shared_ptr<UIViewController>> controllers;
    for (const auto& page : pages) {
        // The size before the push numbers the tab, from 0 for songs to 3 for artists.
        auto tab =
            std::make_shared<TabEntity>(page.name, page.value, static_cast<int>(tabList.size()), "", "");
        tabList.push_back(tab);
        std::shared_ptr<TabBaseViewController> made;
        if (page.layout) {
            auto list = make<TabSongViewController>(self, tab, *page.layout, page.listentType);
            list->isShowRefeshLayout = false;
            made = list;
        } else {
            auto grid = make<TabAlbumViewController>(self, tab, page.listentType);
            grid->isShowRefeshLayout = false;
            made = grid;
        }
        made->tabType = page.type;
        tabViewController.push_back(made);
        // The pager takes plain view controllers, so the same page goes into a second list; the
        // equal order lets the pager's index be used on tabViewController.
        controllers.push_back(made);
    }
    parentTabViewController =
        PagerScreen::addPager(selfAs<BaseViewController>(), mainView.lock(), tabList, controllers);
}

void SearchDetailViewController::viewDidAppear(bool animated) {
    BaseViewController::viewDidAppear(animated);
    // The screen appears again when one pushed over it is popped; asking again then could append
    // rows that are already listed.
    if (appeared_)
        return;
    appeared_ = true;
    // Every page loads its view before it is handed a list.
    parentTabViewController->visitPages(tabViewController.size(), 0);
    loadTabPage();
}

void SearchDetailViewController::loadTabPage() {
    if (!parentTabViewController || tabViewController.empty())
        return;
    // An index of -1 becomes 0 and one of 4 becomes 3. The empty check above keeps the upper bound
    // from falling below the lower one.
    const int index = std::clamp(parentTabViewController->currentIndex(), 0,
                                 static_cast<int>(tabViewController.size()) - 1);
    const auto& page = tabViewController[static_cast<std::size_t>(index)];
    // The index is captured by value below, so the reply clears this page's mark even if the user
    // has moved to another page meanwhile.
    loadingPages_.insert(index);
    ServiceHttpClient::get(ConstantsJson::searchPageUrl(strSearch, page->tabType, page->currentIndex))
        .deliverTo(selfAs<SearchDetailViewController>(),
                   [index](SearchDetailViewController& self, const Tasks::Task<std::string>& task) {
                       self.onTabPageResponse(task, index);
                   });
}

bool SearchDetailViewController::isLoading(const TabBaseViewController& page) const {
    for (std::size_t i = 0; i < tabViewController.size(); ++i)
        if (tabViewController[i].get() == &page)
            return loadingPages_.contains(static_cast<int>(i));
    return false;
}

void SearchDetailViewController::onTabPageResponse(const Tasks::Task<std::string>& task, int pageIndex) {
    // Cleared before the early returns, so a failed or unreadable reply does not leave the page
    // marked as loading.
    loadingPages_.erase(pageIndex);
    if (!task.isSucceeded()) {
        if (auto error = task.error(); error && isNoConnectionError(*error))
            UIViewControllerExtension::showNoInternetToast(*this);
        return;
    }
    auto reply = JsonMapper::map<SearchEntity>(task.result());
    if (!reply || !reply->data) {
        Foundation::Log::info("browse", "Search results unreadable or empty: the pages stay");
        return;
    }
    searchEntity = reply;
    const auto& data = *reply->data;
    const std::pair<const std::shared_ptr<SearchDataTab>*, SongList*> groups[] = {
        {&data.music, &songEntityArray},
        {&data.album, &albumEntityArray},
        {&data.video, &videoEntityArray},
        {&data.artist, &artistEntityArray},
    };
    for (std::size_t i = 0; i < std::size(groups); ++i) {
        const auto& [group, list] = groups[i];
        // A missing group adds nothing, but its page is still handed its list. With 50 songs held
        // and 50 more in the reply, the songs page gets all 100.
        if (*group)
            list->insert(list->end(), (*group)->data.begin(), (*group)->data.end());
        if (i < listOnloadDataFinishProtocol.size()) {
            if (auto page = listOnloadDataFinishProtocol[i].lock())
                page->onloadDataFinish(*list);
        }
    }
}

void SearchDetailViewController::registerInterfaceFile() {
    registerOverMiniPlayerSlot(&SearchDetailViewController::viewPlayMp3Bottom,
                               &SearchDetailViewController::mainView);
}

}  // namespace lvt
