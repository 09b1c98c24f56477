/*
 * Builds the pager pages that fit the category and fetches a page's content when it is shown.
 * buildTabs runs when the view loads, the first viewDidAppear visits every page and starts the
 * first request, and later requests come from page changes, pulls and retries. Each goes through
 * loadData, which asks for the page shown at that moment and passes its index to
 * onCategoryResponse with the reply. requestedPage_ holds the last page asked for and
 * isLoadViewFinish marks the end of the first appearance; together they decide whether a page
 * change loads.
 */
#include "browse/CategoryViewController.h"

#include "browse/PagerScreen.h"
#include "browse/TabAlbumViewController.h"
#include "browse/TabSongViewController.h"
#include "foundation/Date.h"
#include "foundation/Log.h"
#include "service/ConstantsJson.h"
#include "service/JsonMapper.h"
#include "service/ServiceHttpClient.h"
#include "service/model/CategoryData.h"
#include "service/model/CategoryTabData.h"
#include "shell/AppDelegate.h"
#include "shell/InterfaceFiles.h"
#include "shell/LeftMenuViewController.h"
#include "shell/UIViewControllerExtension.h"

namespace lvt {

using namespace UIKit;
using LayoutId = ConstantsLayoutId::LayoutId;

namespace {

std::string currentYear() {
    return std::to_string(Foundation::Date::now().year());
}

}  // namespace

CategoryViewController::CategoryViewController(CategoryId id, std::optional<std::string> value,
                                               const std::string& menu, const std::string& name)
    : menuName(name), categoryValue(std::move(value)), categoryId(id) {
    menuValue = menu;
    // Below the navigation bar from the push on: the pager's strip must not slide under it.
    edgesForExtendedLayout = UIRectEdgeNone;
    InterfaceFiles::registerMissing<CategoryViewController>();
}

void CategoryViewController::viewDidLoad() {
    CategoryViewControllerBase::viewDidLoad();
    setupBackHeader(false);
    // The pager has to exist before setPagerHidden, which does nothing without one; it then stays
    // hidden until the first reply that can be read.
    buildTabs();
    setPagerHidden(true);
    isHaveAutoSmallView = true;
    viewPlayMp3BottomParent = viewPlayMp3Bottom;
    onRefeshDataProtocol = std::static_pointer_cast<OnRefeshDataProtocol>(selfAs<CategoryViewController>());
    if (auto app = AppDelegate::shared(); app && app->leftViewController)
        app->leftViewController->setActiveMenu();
    if (appDelegate.lock())
        sendScreenView(kScreenNamePrefix + menuName);
}

void CategoryViewController::viewDidAppear(bool animated) {
    CategoryViewControllerBase::viewDidAppear(animated);
    if (isLoadViewFinish)
        return;
    // Every page loads its view before content is handed to it.
    if (parentTabViewController)
        parentTabViewController->visitPages(tabViewController.size(), 0);
    loadData();
    // The flag is set only after the visits: onTabChanged ignores every report until then, so
    // visiting the pages sends no request of its own.
    isLoadViewFinish = true;
}

void CategoryViewController::buildTabs() {
    switch (categoryId) {
        // No pages are made for this kind, so there is no pager and loadData returns at once.
        case CategoryId::CATETGORY_BXH:
            break;
        case CategoryId::CATETGORY_VIDEO_CLIP:
            buildVideoTabs();
            break;
        default:
            buildMusicTabs();
            break;
    }
}

void CategoryViewController::buildVideoTabs() {
    auto self = selfAs<CategoryViewController>();
    // The year is read when the pages are made, giving for 2030 the title "Video 2030" and the
    // request value "video-2030"; a screen left open keeps it past New Year.
    const std::string year = currentYear();
    struct VideoPage {
        std::string name;
        std::string value;
        LayoutId layout;
        ListentType type;
    };
    const VideoPage pages[] = {
        {"Video " + year, "video-" + year, LayoutId::VIDEO_TYPE_ONE_TABLEVIEW_CELL,
         ListentType::clickItemVideoHavePlaylist},
        {"Video mới", "video-moi", LayoutId::VIDEO_TYPE_TWO_TABLEVIEW_CELL,
         ListentType::clickItemVideoSingle},
        {"Vừa download", "video-vua-download", LayoutId::VIDEO_TYPE_TWO_TABLEVIEW_CELL,
         ListentType::clickItemVideoSingle},
    };
    for (const auto& page : pages) {
        auto tab =
            std::make_shared<TabEntity>(page.name, page.value, static_cast<int>(tabList.size()), "", "");
        tabList.push_back(tab);
        tabViewController.push_back(make<TabSongViewController>(self, tab, page.layout, page.type));
    }
    addPager();
}

void CategoryViewController::buildMusicTabs() {
    auto self = selfAs<CategoryViewController>();
    const std::string year = currentYear();
    auto add = [&](const std::string& name, const std::string& value, bool albums, ListentType type) {
        // The size before the push is the index the tab is about to take, so its position matches
        // its place in the pager.
        auto tab = std::make_shared<TabEntity>(name, value, static_cast<int>(tabList.size()), "", "");
        tabList.push_back(tab);
        if (albums)
            tabViewController.push_back(make<TabAlbumViewController>(self, tab, type));
        else
            tabViewController.push_back(
                make<TabSongViewController>(self, tab, LayoutId::SONG_TYPE_TWO_TABLEVIEW_CELL, type));
    };
    // Without the year page the others move up by one: the new albums are at 0 for this kind and
    // at 1 for the other music categories.
    if (categoryId != CategoryId::CATETGORY_PLAYBACK)
        add("Album " + year, "album-" + year, true, ListentType::clickItemHavePlaylist);
    add("Album mới", "album-moi", true, ListentType::clickItemSingle);
    add("Bài hát mới", "bai-hat-moi", false, ListentType::clickItemSingle);
    add("Vừa download", "vua-down-load", true, ListentType::clickItemSingle);
    addPager();
}

void CategoryViewController::addPager() {
    auto self = selfAs<CategoryViewController>();
    parentTabViewController =
        PagerScreen::addPager(selfAs<BaseViewController>(), mainView.lock(), tabList, tabViewController);
    parentTabViewController->tabChangeProtocol = std::static_pointer_cast<TabChangeProtocol>(self);
}

void CategoryViewController::setPagerHidden(bool hidden) {
    if (parentTabViewController)
        parentTabViewController->view()->setHidden(hidden);
}

void CategoryViewController::loadData() {
    // A screen without pages has nothing to load, and no indicator to wait for.
    if (!parentTabViewController || tabList.empty())
        return;
    if (!categoryEntity) {
        UIViewControllerExtension::showLoadingToast(*this);
        setPagerHidden(true);
    }
    // The clamp keeps the index within tabList: with four pages, -1 becomes 0 and 4 becomes 3.
    const int index =
        std::clamp(parentTabViewController->currentIndex(), 0, static_cast<int>(tabList.size()) - 1);
    // Noted when asking, not when the reply arrives, so repeated reports of the same page send
    // nothing while the request is still running.
    requestedPage_ = index;
    const std::string url = ConstantsJson::categoryTabUrl(categoryValue, categoryLevel,
                                                          tabList[static_cast<std::size_t>(index)]->tabValue);
    // The index is captured by value, because currentIndex may have moved on by the time the reply
    // arrives.
    ServiceHttpClient::post(url).deliverTo(
        selfAs<CategoryViewController>(),
        [index](CategoryViewController& self, const Tasks::Task<std::string>& t) {
            self.onCategoryResponse(t, index);
        });
}

void CategoryViewController::onCategoryResponse(const Tasks::Task<std::string>& task, int pageIndex) {
    UIViewControllerExtension::hideLoadingToast(*this);
    PagerScreen::endRefreshing(*this, tabViewController.size());
    // Unreadable is a failure like a lost connection (before the first page, the failure view).
    auto reply = JsonMapper::mapReply<CategoryDataEntity>(task, "browse", "Category reply unreadable");
    if (!reply) {
        onCategoryFailure();
        return;
    }
    // Kept even when the reply carries no data: from now on a failure leaves the pages alone.
    categoryEntity = reply;
    setPagerHidden(false);
    if (!reply->data)
        return;
    // The first part present wins, in the order cover, music, video; a reply with both music and
    // video fills the page with the music.
    std::shared_ptr<CategoryTabData> part = reply->data->cover;
    if (!part)
        part = reply->data->music;
    if (!part)
        part = reply->data->video;
    if (!part || pageIndex < 0 || static_cast<std::size_t>(pageIndex) >= listOnloadDataFinishProtocol.size())
        return;
    auto page = listOnloadDataFinishProtocol[static_cast<std::size_t>(pageIndex)].lock();
    // A part without a list leaves the page's content as it was.
    if (page && part->data)
        page->onloadDataFinish(*part->data);
}

void CategoryViewController::onCategoryFailure() {
    if (categoryEntity)
        return;
    PagerScreen::showCheckConnect(
        *this, mainView.lock(),
        std::static_pointer_cast<OnReloadDataProtocol>(selfAs<CategoryViewController>()));
}

void CategoryViewController::onTabChanged(int, int) {
    // The first appearance's visits load nothing, and neither do the reports of the page asked for last.
    if (!isLoadViewFinish || !parentTabViewController)
        return;
    // Coming back to a page shown earlier loads it again: opening on 0, then moving to 1 and back
    // to 0, makes three requests.
    if (requestedPage_ == parentTabViewController->currentIndex())
        return;
    loadData();
}

void CategoryViewController::onReloadData() {
    removeCheckConnectViewForRetry();
    loadData();
}

void CategoryViewController::onRefeshData() {
    loadData();
}

void CategoryViewController::registerInterfaceFile() {
    registerOverMiniPlayerSlot(&CategoryViewController::viewPlayMp3Bottom, &CategoryViewController::mainView);
}

}  // namespace lvt
