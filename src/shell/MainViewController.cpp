/*
 * Builds the four-page pager, loads its data and passes each reply to the pages that show it. The
 * pager stays hidden from loading until the first readable home reply, and whether that reply is
 * held decides between the loading toast, the failure view and a quiet refresh. Replies reach
 * pages by their place in the receiver list, which therefore has to follow the page order. Tab
 * changes come back from the pager and are sent as analytics events.
 */
#include "shell/MainViewController.h"

#include <array>

#include "foundation/Log.h"
#include "service/ConstantsJson.h"
#include "service/JsonMapper.h"
#include "service/ServiceHttpClient.h"
#include "service/model/ListTopicEntity.h"
#include "shell/AppDelegate.h"
#include "shell/ShellFactory.h"
#include "shell/TabAlbumNewViewControllerBase.h"
#include "shell/TabHomeViewControllerBase.h"
#include "shell/TabSongNewViewControllerBase.h"
#include "shell/TabTopicViewControllerBase.h"
#include "shell/UIViewControllerExtension.h"
#include "uikit/NSLayoutConstraint.h"
#include "uikit/UINib.h"
#include "uikit/UIScreen.h"

namespace lvt {

using namespace UIKit;

namespace {

// The name and value go into the page's tab entity.
struct PageInfo {
    const char* name;
    const char* value;
    const char* action;  // the analytics action of switching to it
};

// The order here is the order of the tabs and has to agree with the page constants below, which
// index this table, the tab list and the receiver list alike.
constexpr std::array<PageInfo, 4> kPages{{
    {"Home", "home", "Chuyển qua tab home"},
    {"Chủ đề", "topic", "Chuyển qua tab chủ đề"},
    {"Album mới", "album", "Chuyển qua tab album mới"},
    {"Bài hát mới", "song", "Chuyển qua tab bài hát mới"},
}};

constexpr std::size_t kHomePage = 0;
constexpr std::size_t kTopicPage = 1;
constexpr std::size_t kAlbumPage = 2;
constexpr std::size_t kSongPage = 3;

}  // namespace

// The tabs are built before the container is hidden, because hiding does nothing while there is no
// pager.
void MainViewController::viewDidLoad() {
    BaseViewController::viewDidLoad();
    setupHomeHeader();
    buildTabs();
    setContainerHidden(true);
    isHaveAutoSmallView = true;
    viewPlayMp3BottomParent = viewPlayMp3Bottom;
    onRefeshDataProtocol = std::static_pointer_cast<OnRefeshDataProtocol>(selfAs<MainViewController>());
    if (appDelegate.lock())
        sendScreenView(kScreenName);
}

void MainViewController::viewDidAppear(bool animated) {
    BaseViewController::viewDidAppear(animated);
    // Holds until a home reply has been read, so a later appearance does not load again once the
    // data is there.
    if (!homeEntity) {
        // Visiting every page loads its view before the data arrives.
        if (parentTabViewController)
            parentTabViewController->visitPages(tabViewController.size(), 0);
        loadData();
        // Set only after the visits above, so that the tab changes they cause on the first
        // appearance are not sent as the user's own.
        isLoadded = true;
    }
    auto registry = appDelegate.lock();
    if (registry && registry->songAppdelegateE) {
        auto song = registry->songAppdelegateE;
        // The held song is cleared before it is played, so that the next appearance does not start
        // it again.
        registry->songAppdelegateE = nullptr;
        playSong(song, ListentType::clickItemSingle, std::nullopt, false, true);
    }
}

// Makes the tab entities, then the pages, then the pager that holds both. The pages are made in
// table order because each may add itself to the receiver list while it is made, and that order is
// what receiver() indexes.
void MainViewController::buildTabs() {
    auto self = selfAs<MainViewController>();
    auto& factory = ShellFactory::shared();
    for (std::size_t i = 0; i < kPages.size(); ++i)
        tabList.push_back(
            std::make_shared<TabEntity>(kPages[i].name, kPages[i].value, static_cast<int>(i), "", ""));
    tabHomeViewController = factory.makeTabHome(self, tabList[kHomePage]);
    tabTopicViewController = factory.makeTabTopic(self, tabList[kTopicPage]);
    tabAlbumViewController = factory.makeTabAlbumNew(self, tabList[kAlbumPage]);
    tabSongNewViewController = factory.makeTabSongNew(self, tabList[kSongPage]);
    // Each page is a view controller beside its base.
    const std::array<std::shared_ptr<OnloadDataFinishProtocol>, 4> pages{
        tabHomeViewController, tabTopicViewController, tabAlbumViewController, tabSongNewViewController};
    for (const auto& receiver : pages) {
        // The receiver type is no view controller, so this casts across to the page's other base;
        // it gives null for a page that is not one.
        tabViewController.push_back(std::dynamic_pointer_cast<UIViewController>(receiver));
        // A page registers itself as it is made; one that did not is registered here, in page order.
        bool listed = std::any_of(listOnloadDataFinishProtocol.begin(), listOnloadDataFinishProtocol.end(),
                                  [&](const auto& weak) { return weak.lock() == receiver; });
        if (!listed)
            listOnloadDataFinishProtocol.push_back(receiver);
    }
    // The last argument keeps the tab strip visible.
    parentTabViewController = make<ParentTabViewController>(tabList, tabViewController, false);
    parentTabViewController->tabChangeProtocol = std::static_pointer_cast<TabChangeProtocol>(self);
    parentTabViewController->parenViewController = std::static_pointer_cast<BaseViewController>(self);
    addChild(parentTabViewController);
    if (auto host = mainView.lock()) {
        // The pager fills its host at every size the host takes: a page drawn past the host's bottom would
        // show rows that no touch reaches.
        host->addSubview(parentTabViewController->view());
        parentTabViewController->view()->setFrame(host->bounds());
        parentTabViewController->view()->setAutoresizingMask(UIViewAutoresizingFlexibleWidth |
                                                             UIViewAutoresizingFlexibleHeight);
    }
    // The home page gets the pager only now, since the pager is itself built from the pages.
    tabHomeViewController->parentTabViewController = parentTabViewController;
}

void MainViewController::setContainerHidden(bool hidden) {
    if (parentTabViewController)
        parentTabViewController->view()->setHidden(hidden);
}

// Gives null both for an index past the list and for a page that has been released, so callers
// test the result before using it.
std::shared_ptr<OnloadDataFinishProtocol> MainViewController::receiver(std::size_t index) const {
    return index < listOnloadDataFinishProtocol.size() ? listOnloadDataFinishProtocol[index].lock() : nullptr;
}

// Sends three independent requests, whose replies may arrive in any order. The toast and the
// hidden pager belong to the time before the first home data; a later refresh leaves the pages
// visible.
void MainViewController::loadData() {
    if (!homeEntity) {
        UIViewControllerExtension::showLoadingToast(*this);
        setContainerHidden(true);
    }
    const auto self = selfAs<MainViewController>();
    ServiceHttpClient::get(ConstantsJson::homeUrl()).deliverTo(self, &MainViewController::handleHomeReply);
    ServiceHttpClient::get(ConstantsJson::albumPageUrl())
        .deliverTo(self, &MainViewController::handleAlbumReply);
    ServiceHttpClient::get(ConstantsJson::topicListUrl())
        .deliverTo(self, &MainViewController::handleTopicReply);
}

void MainViewController::handleHomeReply(const Tasks::Task<std::string>& task) {
    // The toast and the pages' refresh controls are ended before the reply is judged, so that a
    // failed request does not leave them running.
    UIViewControllerExtension::hideLoadingToast(*this);
    for (std::size_t i = 0; i < tabViewController.size(); ++i)
        if (auto page = receiver(i))
            page->endRefreshing();
    if (task.isSucceeded())
        Foundation::Log::debug("shell", task.result());
    // Unreadable is a failure like a lost connection (before the first home data, the failure view).
    auto entity = JsonMapper::mapReply<HomeEntity>(task, "shell", "Home reply unreadable");
    if (!entity) {
        showLoadFailure();
        return;
    }
    homeEntity = entity;
    setContainerHidden(false);
    // The topic page is left out, as its data comes with the topic reply.
    for (std::size_t index : {kHomePage, kAlbumPage, kSongPage})
        if (auto page = receiver(index))
            page->onloadDataFinish(homeEntity);
}

// Once home data is held, a failed refresh changes nothing and the pages keep what they show.
void MainViewController::showLoadFailure() {
    if (homeEntity)
        return;
    UIViewControllerExtension::hideLoadingToast(*this);
    showCheckConnectView(mainView.lock());
    // The view exists only after the call above, so its reload button is connected here; pressing
    // it leads to onReloadData.
    if (checkConnectView)
        checkConnectView->onReloadDataProtocol =
            std::static_pointer_cast<OnReloadDataProtocol>(selfAs<MainViewController>());
}

// A failed or unreadable reply is dropped without a message, and the album page keeps what it has.
void MainViewController::handleAlbumReply(const Tasks::Task<std::string>& task) {
    auto entity = JsonMapper::mapReply<HomeEntity>(task);
    if (!entity)
        return;
    homeEntityAlbumAll = entity;
    if (auto page = receiver(kAlbumPage))
        page->onloadDataFinish(homeEntityAlbumAll);
}

void MainViewController::handleTopicReply(const Tasks::Task<std::string>& task) {
    auto entity = JsonMapper::mapReply<ListTopicEntity>(task);
    // An empty list is treated like a failed reply, so topics received earlier are not wiped.
    if (!entity || entity->data.empty())
        return;
    topicEntityArray = entity->data;
    // The home page shows topics too and gets them through its own setter, apart from the receiver
    // list.
    if (tabHomeViewController)
        tabHomeViewController->setTopics(topicEntityArray);
    if (auto page = receiver(kTopicPage))
        page->onloadDataFinish(topicEntityArray);
}

// The no-connection view is removed first, so that the loading toast and a new failure view start
// from a clear screen.
void MainViewController::onReloadData() {
    removeCheckConnectViewForRetry();
    loadData();
}

void MainViewController::onRefeshData() {
    loadData();
}

void MainViewController::onTabChanged(int, int toIndex) {
    // The range check guards the table lookup below: index 2 sends the album action, while -1 or 4
    // sends nothing.
    if (!isLoadded || toIndex < 0 || toIndex >= static_cast<int>(kPages.size()))
        return;
    sendEvent(kTabEventCategory, kPages[static_cast<std::size_t>(toIndex)].action);
}

void MainViewController::registerInterfaceFile() {
    // The pager's host over the mini-player slot at the bottom.
    registerOverMiniPlayerSlot(&MainViewController::viewPlayMp3Bottom, &MainViewController::mainView);
}

}  // namespace lvt
