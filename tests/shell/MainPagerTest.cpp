/*
 * Runs the main screen's four-tab pager against the stub with recording pages in place of the real
 * ones. It covers the first load, the no-connection view and its retry, unreadable home replies,
 * tab analytics and a song held for playing. SetUp installs page factories that the launch then
 * uses, so they must be in place before launch(). The pages write what they are handed into
 * Received records, which the fixture also holds by tab index, and the tests wait for the replies
 * before comparing these records.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "ShellFixture.h"
#include "analytics/GAI.h"
#include "analytics/GAIFields.h"
#include "hud/ToastManager.h"
#include "shell/MainViewController.h"
#include "shell/TabAlbumNewViewControllerBase.h"
#include "shell/TabHomeViewControllerBase.h"
#include "shell/TabSongNewViewControllerBase.h"
#include "shell/TabTopicViewControllerBase.h"
#include "support/AwaitTransfers.h"
#include "uikit/UINavigationController.h"

namespace lvt::testing {
namespace {

using namespace UIKit;

// What a page was handed: "home", "album page", "topics N" or "other"; and how often it stopped refreshing.
struct Received {
    // In order of arrival. The pager does not fix the order of its replies, so a page fed by two
    // of them needs sorting before a comparison.
    std::vector<std::string> data;
    int endRefreshing = 0;
    int topicsSet = 0;
};

// A page that is a view controller and also implements the tab's own interface. The record is
// shared so that the fixture can read it without knowing the page's type, and the pointer to the
// main screen is weak so that a page does not keep its owner alive.
template <class Base>
struct RecordingPage : UIViewController, Base {
    std::shared_ptr<Received> received = std::make_shared<Received>();
    std::weak_ptr<MainViewController> screen;
    void onloadDataFinish(const std::shared_ptr<HomeEntity>& home) override {
        // The home reply and the album reply arrive through this same overload and are told apart
        // by identity with homeEntityAlbumAll. The screen therefore has to store the album entity
        // before it hands it on; otherwise, or if the screen is gone, the entry reads "home".
        auto main = screen.lock();
        received->data.push_back(main && home == main->homeEntityAlbumAll ? "album page" : "home");
    }
    void onloadDataFinish(const std::vector<std::shared_ptr<TopicEntity>>& topics) override {
        received->data.push_back("topics " + std::to_string(topics.size()));
    }
    // Songs are not expected by the pages in these tests, so an "other" entry makes the exact
    // comparisons of data fail.
    void onloadDataFinish(const SongList&) override { received->data.push_back("other"); }
    void onloadDataFinish(const std::shared_ptr<SongEntity>&) override { received->data.push_back("other"); }
    void endRefreshing() override { ++received->endRefreshing; }
};

// The home page gets its topics through a call of its own, counted apart from data so that the
// comparison with {"home"} still holds.
struct RecordingHome : RecordingPage<TabHomeViewControllerBase> {
    void setTopics(const std::vector<std::shared_ptr<TopicEntity>>&) override { ++received->topicsSet; }
};

class MainPagerTest : public ShellTest {
  protected:
    void SetUp() override {
        ShellTest::SetUp();
        auto& factory = ShellFactory::shared();
        // The number passed to page() is the tab's position and must match the order of the tabs:
        // 0 home, 1 topics, 2 albums, 3 songs. The lambdas hold this, so they belong to the
        // running fixture.
        factory.tabHomeViewController = [this](const auto& parent, auto) {
            return page<RecordingHome>(parent, 0);
        };
        factory.tabTopicViewController = [this](const auto& parent, auto) {
            return page<RecordingPage<TabTopicViewControllerBase>>(parent, 1);
        };
        factory.tabAlbumNewViewController = [this](const auto& parent, auto) {
            return page<RecordingPage<TabAlbumNewViewControllerBase>>(parent, 2);
        };
        factory.tabSongNewViewController = [this](const auto& parent, auto) {
            return page<RecordingPage<TabSongNewViewControllerBase>>(parent, 3);
        };
        Foundation::BuildSettings::shared().set("analytics_id", "UA-1");
    }

    // Makes one recording page, links it to the main screen and files its record under the tab's
    // index. A second page for the same tab would take the place of the first one's record.
    template <class Page>
    std::shared_ptr<Page> page(const std::shared_ptr<BaseViewController>& parent, std::size_t index) {
        auto made = make<Page>();
        made->screen = std::dynamic_pointer_cast<MainViewController>(parent);
        received[index] = made->received;
        // Pages register themselves as they are made.
        parent->listOnloadDataFinishProtocol.push_back(made);
        return made;
    }

    // Returns once the three replies are stored on the screen. The pages may still be waiting for
    // their share, so a test that compares records calls settle() first.
    void launchAndLoad() {
        launch();
        ASSERT_TRUE(app && app->mainViewController);
        screen = app->mainViewController;
        ASSERT_TRUE(waitFor(
            [&] { return screen->homeReply() && screen->homeEntityAlbumAll && !screen->topics().empty(); },
            "the three replies"));
    }

    // The three requests of a load, each seen once by the stub.
    void expectEachRequestedOnce() {
        // Polled because a request may reach the stub's log a little later. A path requested twice
        // stays above 1 and fails when the polling ends.
        for (const char* path : {"/api/home", "/api/album.php", "/api/chu-de/danh-sach-chu-de"})
            EXPECT_TRUE(pollFor([&] { return requestsTo(path) == 1; }, path));
    }

    bool containerShown() const { return !screen->parentTabViewController->view()->isHidden(); }

    std::vector<std::string> tabEvents() const {
        std::vector<std::string> actions;
        for (const auto& hit : Analytics::GAI::sharedInstance()->hits()) {
            // Hits of other kinds may have no category, hence find() instead of at().
            auto category = hit.find(Analytics::GAIFields::eventCategory);
            if (category != hit.end() && category->second == MainViewController::kTabEventCategory)
                actions.push_back(hit.at(Analytics::GAIFields::eventAction));
        }
        return actions;
    }

    std::shared_ptr<MainViewController> screen;
    std::shared_ptr<Received> received[4];
};

TEST_F(MainPagerTest, TheFirstAppearanceVisitsThePagesAndFeedsThemByIndex) {
    launchAndLoad();
    EXPECT_EQ(screen->tabs().size(), 4u);
    std::vector<std::string> names;
    for (const auto& tab : screen->tabs())
        names.push_back(tab->tabName + "/" + tab->tabValue + "/" + std::to_string(tab->position));
    EXPECT_EQ(names, (std::vector<std::string>{"Home/home/0", "Chủ đề/topic/1", "Album mới/album/2",
                                               "Bài hát mới/song/3"}));
    // The first appearance visits the tabs, so the four views are loaded although only the first
    // tab is showing, and the pager must end up back at index 0.
    for (const auto& page : screen->pages())
        EXPECT_TRUE(page->isViewLoaded());
    EXPECT_EQ(screen->parentTabViewController->currentIndex(), 0);
    EXPECT_EQ(screen->tabHomeViewController->parentTabViewController.lock(), screen->parentTabViewController);
    EXPECT_TRUE(screen->isLoadded);
    EXPECT_TRUE(containerShown());
    settle();

    expectEachRequestedOnce();
    // The home reply feeds pages 0, 2 and 3. The topics go to page 1 and, through setTopics, to
    // the home page, and the album reply goes to page 2 alone.
    EXPECT_EQ(received[0]->data, std::vector<std::string>{"home"});
    EXPECT_EQ(received[0]->topicsSet, 1);
    EXPECT_EQ(received[1]->data,
              std::vector<std::string>{"topics " + std::to_string(screen->topics().size())});
    // Sorted because the home and album replies can arrive in either order.
    auto albums = received[2]->data;
    std::sort(albums.begin(), albums.end());
    EXPECT_EQ(albums, (std::vector<std::string>{"album page", "home"}));
    EXPECT_EQ(received[3]->data, std::vector<std::string>{"home"});
    // Three replies arrive but the refresh ends once per page: the home reply is the one that ends
    // it.
    for (const auto& page : received)
        EXPECT_EQ(page->endRefreshing, 1);
    EXPECT_FALSE(HUD::ToastManager::shared().toastActivity(screen->navigationController()->view()));

    // Coming back later sends nothing.
    awaitTransfers();
    stub->clearRequests();
    // Called by hand to act as a return to the screen. The log was cleared after the last
    // transfer, so a request counted here could come only from this call.
    screen->viewDidAppear(false);
    settle();
    EXPECT_EQ(stub->requestCount(), 0u);
}

TEST_F(MainPagerTest, AFailedFirstLoadShowsTheNoConnectionViewAndItsButtonLoadsAgain) {
    for (const char* path : {"/api/home", "/api/album.php*", "/api/chu-de/*"})
        stub->setFault("GET", path, stub::Fault::drop());
    launch();
    screen = app->mainViewController;
    ASSERT_TRUE(waitFor([&] { return screen->checkConnectView != nullptr; }, "the no-connection view"));
    EXPECT_EQ(screen->checkConnectView->superview(), screen->pagerHost());
    EXPECT_FALSE(containerShown());
    EXPECT_FALSE(screen->homeReply());
    EXPECT_FALSE(HUD::ToastManager::shared().toastActivity(screen->navigationController()->view()));

    // The other two requests fail after the first.
    awaitTransfers();
    // Done only after the first load's transfers are over; a late one would otherwise be logged
    // with the retry's requests and break the count of one per path.
    stub->clearFaults();
    stub->clearRequests();
    // Keeps the view alive, since the screen lets go of it when the button is pressed and its
    // superview is checked afterwards.
    auto shown = screen->checkConnectView;
    UIButton button;
    shown->btnReloadData(button);
    EXPECT_FALSE(shown->superview());
    EXPECT_FALSE(screen->checkConnectView);
    ASSERT_TRUE(waitFor(
        [&] { return screen->homeReply() && screen->homeEntityAlbumAll && !screen->topics().empty(); },
        "the three replies"));
    EXPECT_TRUE(containerShown());
    expectEachRequestedOnce();
}

// The no-connection view alone looks the same before and after a "Thử lại" that fails again: each such
// retry is told by a short toast; the first failure and the retry that loads say nothing more.
TEST_F(MainPagerTest, EachRetryThatFailsAgainIsTold) {
    // Only the home request fails, which is enough for the no-connection view; the album and topic
    // replies do not prevent it.
    stub->setFault("GET", "/api/home", stub::Fault::drop());
    launch();
    screen = app->mainViewController;
    ASSERT_TRUE(waitFor([&] { return screen->checkConnectView != nullptr; }, "the no-connection view"));
    settle();
    EXPECT_EQ(message(), "");
    // Two rounds, so that a message shown for the first failed retry only would be caught. The
    // view is read from the screen again in each round, because a retry drops it and the next
    // failure puts one back.
    for (int retry = 1; retry <= 2; ++retry) {
        SCOPED_TRACE(retry);
        UIButton button;
        screen->checkConnectView->btnReloadData(button);
        EXPECT_FALSE(screen->checkConnectView);
        ASSERT_TRUE(waitFor([&] { return screen->checkConnectView != nullptr; }, "the view back"));
        EXPECT_EQ(message(), "Vẫn chưa có kết nối internet, vui lòng thử lại sau");
        // Gives the toast time to disappear, so that the message found in the next round must come
        // from that round's failure.
        settle(3);
        EXPECT_EQ(message(), "") << "a short toast";
    }
    awaitTransfers();
    stub->clearFaults();
    UIButton button;
    screen->checkConnectView->btnReloadData(button);
    ASSERT_TRUE(waitFor([&] { return screen->homeReply() != nullptr; }, "the home reply"));
    EXPECT_EQ(message(), "");
}

// The fault holds for a single reply, so the launch gets the HTML page and the retry gets the
// stub's normal one. Once a home entity is stored, an unreadable reply no longer brings up the
// failure view, and the old entity stays.
TEST_F(MainPagerTest, AnUnreadableFirstHomeReplyShowsTheNoConnectionViewAndLaterOnesNothing) {
    // An HTML error page sent as the reply: the failure view, as for a failed request.
    stub->setFault("GET", "/api/home",
                   stub::Fault::replaced(200, "<html><body><h1>502 Bad Gateway</h1></body></html>").only(1));
    launch();
    screen = app->mainViewController;
    ASSERT_TRUE(waitFor([&] { return screen->checkConnectView != nullptr; }, "the no-connection view"));
    // The topics load on their own and arrive even though the home reply was of no use.
    ASSERT_TRUE(waitFor([&] { return !screen->topics().empty(); }, "the topics"));
    settle();
    EXPECT_EQ(screen->checkConnectView->superview(), screen->pagerHost());
    EXPECT_FALSE(screen->homeReply());
    EXPECT_FALSE(containerShown());
    EXPECT_FALSE(HUD::ToastManager::shared().toastActivity(screen->navigationController()->view()));
    // The topic page is fed while the container is still hidden.
    EXPECT_EQ(received[1]->data.size(), 1u);
    EXPECT_EQ(received[0]->data, std::vector<std::string>{});

    UIButton button;
    screen->checkConnectView->btnReloadData(button);
    ASSERT_TRUE(waitFor([&] { return screen->homeReply() != nullptr; }, "the home reply"));
    EXPECT_FALSE(screen->checkConnectView);
    EXPECT_TRUE(containerShown());

    // Later replies that cannot be read, a garbage body or an HTML page, leave the pages as they are.
    const auto shown = screen->homeReply();
    for (auto fault : {stub::Fault::malformed(), stub::Fault::replaced(200, "<html></html>")}) {
        stub->setFault("GET", "/api/home", fault.only(1));
        // An unreadable reply changes nothing on screen, so the end of the refresh is the only
        // sign that it was handled. The count is read before the refresh starts, so that an
        // earlier one cannot satisfy the wait.
        const int ended = received[0]->endRefreshing;
        screen->onRefeshData();
        // The home reply's handling ends the pages' refresh first.
        ASSERT_TRUE(waitFor([&] { return received[0]->endRefreshing == ended + 1; }, "the home reply"));
        settle();
        EXPECT_FALSE(screen->checkConnectView);
        EXPECT_EQ(screen->homeReply(), shown);
        EXPECT_TRUE(containerShown());
    }
}

TEST_F(MainPagerTest, TabAnalyticsStartOnceLoadingHasStarted) {
    launchAndLoad();
    auto before = tabEvents();
    EXPECT_TRUE(before.empty());  // the visits of the first appearance come before loading starts

    // Puts the screen back to the state before loading, where changing tabs must not be reported.
    screen->isLoadded = false;
    screen->onTabChanged(0, 1);
    EXPECT_TRUE(tabEvents().empty());
    screen->isLoadded = true;
    // Six changes give four events: 4 and -1 lie outside the tabs and are ignored without an
    // error.
    for (int index : {0, 1, 2, 3, 4, -1})
        screen->onTabChanged(0, index);
    EXPECT_EQ(tabEvents(),
              (std::vector<std::string>{"Chuyển qua tab home", "Chuyển qua tab chủ đề",
                                        "Chuyển qua tab album mới", "Chuyển qua tab bài hát mới"}));
}

// The app holds the song until the main screen appears. The screen takes it and clears the app's
// pointer within viewDidAppear, before playing is finished, so a second appearance finds nothing
// to play.
TEST_F(MainPagerTest, AHeldNotifiedSongPlaysOnceWithoutPresentingThePlayer) {
    launchAndLoad();
    // Drops calls left from the launch, so the wait and the count below see only this song.
    player->calls.clear();
    auto song = std::make_shared<SongEntity>();
    song->musicId = "1000123";
    app->songAppdelegateE = song;
    screen->viewDidAppear(false);
    EXPECT_FALSE(app->songAppdelegateE);
    // The wait takes buildShuffleOrder as the last step of starting the song; stopping at
    // playCurrent would let the second appearance come in the middle of it.
    ASSERT_TRUE(waitFor([&] { return !player->calls.empty() && player->calls.back() == "buildShuffleOrder"; },
                        "the held song played"));
    screen->viewDidAppear(false);
    settle();
    EXPECT_EQ(std::count(player->calls.begin(), player->calls.end(), "playCurrent 1000123"), 1);
    EXPECT_FALSE(player->presentingViewController());
    EXPECT_EQ(player->listentType, ListentType::clickItemSingle);
}

}  // namespace
}  // namespace lvt::testing
