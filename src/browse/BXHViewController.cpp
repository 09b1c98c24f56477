/*
 * Loads the chart list in one request, turns the first usable reply into pager pages and hands
 * each page its songs or videos. loadData starts the request, onChartsResponse reads the answer,
 * buildTabs makes the pages once, and showChartPages fills them in a later turn of the main loop.
 * tabList and tabViewController are built in step, so a tab's position is both its pager index and
 * the index of its slot in listOnloadDataFinishProtocol. catIdActive has to be set before the
 * first reply, because the opening page is chosen while the pages are built.
 */
#include "browse/BXHViewController.h"

#include <algorithm>

#include "browse/PagerScreen.h"
#include "browse/TabSongViewController.h"
#include "foundation/Log.h"
#include "foundation/RunLoop.h"
#include "service/ConstantsJson.h"
#include "service/JsonMapper.h"
#include "service/ServiceHttpClient.h"
#include "service/model/TopEntityData.h"
#include "service/model/TopEntityDataData.h"
#include "shell/AppDelegate.h"
#include "shell/InterfaceFiles.h"
#include "shell/LeftMenuViewController.h"
#include "shell/UIViewControllerExtension.h"

namespace lvt {

using namespace UIKit;
using LayoutId = ConstantsLayoutId::LayoutId;

BXHViewController::BXHViewController() {
    // Below the navigation bar from the push on: the pager's strip must not slide under it.
    edgesForExtendedLayout = UIRectEdgeNone;
    InterfaceFiles::registerMissing<BXHViewController>();
}

void BXHViewController::viewDidLoad() {
    BXHViewControllerBase::viewDidLoad();
    setupBackHeader(false);
    isHaveAutoSmallView = true;
    viewPlayMp3BottomParent = viewPlayMp3Bottom;
    onRefeshDataProtocol = std::static_pointer_cast<OnRefeshDataProtocol>(selfAs<BXHViewController>());
    loadData();
    menuValue = kMenuValue;
    if (auto app = AppDelegate::shared(); app && app->leftViewController)
        app->leftViewController->setActiveMenu();
    if (appDelegate.lock())
        sendScreenView(kScreenName);
}

bool BXHViewController::hasVideoPage(const std::string& key) {
    return key != "2" && key != "8";
}

void BXHViewController::setPagerHidden(bool hidden) {
    if (parentTabViewController)
        parentTabViewController->view()->setHidden(hidden);
}

void BXHViewController::loadData() {
    // Only a load without an earlier shown reply puts up the indicator and hides the pager; after
    // that the pages stay visible while a new reply is fetched.
    if (!bxhListCategoryEntity) {
        UIViewControllerExtension::showLoadingToast(*this);
        setPagerHidden(true);
    }
    ServiceHttpClient::get(ConstantsJson::chartsUrl())
        .deliverTo(selfAs<BXHViewController>(), &BXHViewController::onChartsResponse);
}

void BXHViewController::onChartsResponse(const Tasks::Task<std::string>& task) {
    UIViewControllerExtension::hideLoadingToast(*this);
    PagerScreen::endRefreshing(*this, tabViewController.size());
    // Unreadable is a failure like a lost connection (before the first charts, the failure view).
    auto reply = JsonMapper::mapReply<TopEntity>(task, "browse", "Charts reply unreadable");
    if (!reply) {
        onChartsFailure();
        return;
    }
    setPagerHidden(false);
    buildTabs(*reply);
    if (tabViewController.empty()) {
        // Read, but without a chart to show: the empty screen, no failure.
        Foundation::Log::info("browse", "Charts reply without a chart: nothing to show");
        return;
    }
    // The weak reference keeps the queued call from holding a closed screen; the call does hold
    // the reply, which stays alive until the pages have been given their lists.
    std::weak_ptr<BXHViewController> weak = selfAs<BXHViewController>();
    Foundation::RunLoop::main().async([weak, reply] {
        if (auto self = weak.lock())
            self->showChartPages(reply);
    });
}

void BXHViewController::onChartsFailure() {
    if (bxhListCategoryEntity)
        return;
    PagerScreen::showCheckConnect(
        *this, mainView.lock(), std::static_pointer_cast<OnReloadDataProtocol>(selfAs<BXHViewController>()));
}

void BXHViewController::buildTabs(const TopEntity& reply) {
    if (parentTabViewController) {
        // The pages of the first reply stay; a later reply refreshes them in place.
        return;
    }
    tabList.clear();
    if (!reply.data)
        return;
    auto self = selfAs<BXHViewController>();
    const auto& charts = reply.data->dataBxh;
    // The next free pager position. Charts missing from the reply take none, so positions have no
    // gaps: with only charts 3, 8 and 9, chart 3 takes 0 and 1, chart 8 takes 2, and chart 9 takes
    // 3 and 4.
    int i = 0;
    for (const char* key : kChartKeys) {
        auto chart = charts.find(key);
        if (chart == charts.end() || !chart->second)
            continue;
        // The opening page is the chart's song page. With every chart present, catIdActive "5"
        // gives 4, after two pages each for 3 and 4; a key that matches no chart leaves it at 0.
        if (key == catIdActive)
            positionActiveTab = i;
        const std::string& name = chart->second->catName;
        auto musicTab = std::make_shared<TabEntity>(name, "", i, key, kMusicPage);
        tabList.push_back(musicTab);
        tabViewController.push_back(make<TabSongViewController>(
            self, musicTab, LayoutId::SONG_TYPE_THREE_TABLEVIEW_CELL, ListentType::clickItemHavePlaylist));
        if (hasVideoPage(key)) {
            auto videoTab = std::make_shared<TabEntity>("Video " + name, "", i + 1, key, kVideoPage);
            tabList.push_back(videoTab);
            tabViewController.push_back(make<TabSongViewController>(
                self, videoTab, LayoutId::VIDEO_TYPE_ONE_TABLEVIEW_CELL, ListentType::clickItemHavePlaylist));
            i += 2;
        } else {
            i += 1;
        }
    }
    // With no page there is no pager, so parentTabViewController stays empty and the next reply
    // may still build the pages.
    if (tabViewController.empty())
        return;
    parentTabViewController =
        PagerScreen::addPager(selfAs<BaseViewController>(), mainView.lock(), tabList, tabViewController);
}

void BXHViewController::showChartPages(const std::shared_ptr<TopEntity>& reply) {
    if (!parentTabViewController || !reply)
        return;
    // The visit runs once, so a refresh does not move the user off the page being read.
    if (!pagesShown_) {
        // Every page loads its view before it is handed a list.
        parentTabViewController->visitPages(tabViewController.size(), positionActiveTab);
        pagesShown_ = true;
    }
    setPagerHidden(false);
    // From here on loadData shows no indicator, and a failure no longer brings up the failure
    // view.
    bxhListCategoryEntity = reply;
    if (!reply->data)
        return;
    for (const auto& [key, chart] : reply->data->dataBxh) {
        if (!chart)
            continue;
        for (const auto& tab : tabList) {
            // One chart can match two tabs, its song page and its video page; a chart that first
            // appears in a refresh matches none and is passed over. The position is checked
            // against the slot list, which is separate from tabList.
            if (tab->catId != key || tab->position < 0 ||
                static_cast<std::size_t>(tab->position) >= listOnloadDataFinishProtocol.size())
                continue;
            auto page = listOnloadDataFinishProtocol[static_cast<std::size_t>(tab->position)].lock();
            if (!page)
                continue;
            if (tab->tabType == kMusicPage)
                page->onloadDataFinish(chart->music);
            else if (tab->tabType == kVideoPage)
                page->onloadDataFinish(chart->video);
        }
    }
}

void BXHViewController::onReloadData() {
    removeCheckConnectViewForRetry();
    loadData();
}

void BXHViewController::onRefeshData() {
    loadData();
}

void BXHViewController::registerInterfaceFile() {
    registerOverMiniPlayerSlot(&BXHViewController::viewPlayMp3Bottom, &BXHViewController::mainView);
}

}  // namespace lvt
