// The charts screen pushed in the running app against the stub: which pages a reply makes and in what
// order, the page it opens on, refreshing in place, failures, and what a row tap starts.

#include <gtest/gtest.h>

#include "BrowseFixture.h"
#include "browse/BXHViewController.h"
#include "browse/TabSongViewController.h"
#include "hud/ToastManager.h"
#include "players/PlayerVideoViewController.h"
#include "support/FindView.h"

namespace lvt::testing {
namespace {

using namespace UIKit;

// A chart of `songs` songs "<key>-1"… and, when asked, `videos` videos.
std::string chartJson(const std::string& key, int songs, int videos = -1) {
    // Builds ids from chart key, category and row, so an id tells where it belongs: "321" is chart
    // 3, category 2 (songs), row 1, and "511" is chart 5, category 1 (videos), row 1.
    auto list = [&](int count, const std::string& cat) {
        std::string out = "[";
        for (int i = 1; i <= count; ++i) {
            const std::string id = key + cat + std::to_string(i);
            out += std::string(i > 1 ? "," : "") + R"({"music_id":")" + id + R"(","music_title":"Bài )" + id +
                   R"(","cat_id":")" + cat + R"("})";
        }
        return out + "]";
    };
    // Leaves the chart object open, so that a video list can still be added before the closing
    // brace.
    std::string chart = "\"" + key + R"(":{"cat_name":"BXH )" + key + R"(","music":)" + list(songs, "2");
    // The default of -1 omits the "video" key altogether, while 0 writes an empty list; tests use
    // both forms.
    if (videos >= 0) {
        chart += R"(,"video":)" + list(videos, "1");
    }
    return chart + "}";
}

// Joins the charts in the order given, so a test can send them in another order than the pages
// must have. An empty vector gives a valid reply with an empty "dataBxh" object.
std::string chartsReply(const std::vector<std::string>& charts) {
    std::string body = R"({"code":200,"data":{"titleBxh":"Tuần","dataBxh":{)";
    for (std::size_t i = 0; i < charts.size(); ++i) {
        body += (i ? "," : "") + charts[i];
    }
    return body + "}}}";
}

// Each test first sets what the stub answers, with charts written by chartsReply() or with the
// full file, and then opens the screen through openCharts(). The pages are checked by name, by
// position and by the ids of their rows; faults laid over the route make single loads fail.
class ChartsTest : public BrowseTest {
  protected:
    // Tests that loop over replies call this again before each screen, so the route added last has
    // to be the one that answers.
    void serveCharts(const std::string& body) {
        stub->addRoute(stub::Route::withBody("GET", "/api/nhac-hot.html", body, 200, "application/json"));
    }
    void serveAllCharts() {
        stub::Route route;
        route.method = "GET";
        route.path = "/api/nhac-hot.html";
        route.file = "api/charts_all.json";
        stub->addRoute(route);
    }

    // catIdActive is set before the push, as it decides which page the screen opens on. The wait
    // ends on a reply, on the check view or on the end of loading, so the helper serves both good
    // and failing loads.
    std::shared_ptr<BXHViewController> openCharts(const std::string& active = "1") {
        auto charts = make<BXHViewController>();
        charts->catIdActive = active;
        app->rootViewController->pushViewController(charts, false);
        awaitTransfers();
        waitFor([&] { return charts->chartsReply() || charts->checkConnectView || loadingEnded(); },
                "the charts");
        settle();
        return charts;
    }

    // Before the request is sent there is no indicator either, so the missing indicator counts
    // only once a request has reached the stub.
    bool loadingEnded() const {
        return requestsTo("/api/nhac-hot.html") > 0 &&
               !HUD::ToastManager::shared().toastActivity(app->rootViewController->view());
    }

    static std::vector<std::string> pageNames(const BXHViewController& charts) {
        std::vector<std::string> names;
        for (const auto& tab : charts.tabList) {
            names.push_back(tab->tabName);
        }
        return names;
    }

    // Throws if there is no page i, and gives null if that page is not a song list.
    static std::shared_ptr<TabSongViewController> page(const BXHViewController& charts, std::size_t i) {
        return std::dynamic_pointer_cast<TabSongViewController>(charts.tabViewController.at(i));
    }

    static std::vector<std::string> rowIds(const TabSongViewController& p) {
        std::vector<std::string> ids;
        for (const auto& s : p.songEntityArray) {
            ids.push_back(s->musicId);
        }
        return ids;
    }

    // A failed ASSERT leaves this helper, not the calling test, which then stops at its own wait
    // for the reload.
    void tapReload(const BXHViewController& charts) {
        ASSERT_TRUE(charts.checkConnectView);
        auto button = findView<UIButton>(charts.checkConnectView);
        ASSERT_TRUE(button);
        TouchInjector::tap(button);
    }
};

// The charts are sent as 2, 1, 8, 3 and must be shown as 3, 8, 2, so neither the reply's order nor
// plain numeric order decides.
TEST_F(ChartsTest, PagesFollowTheFixedOrderOfChartKeys) {
    // "1" is no chart; "3" has an empty video list; "2" and "8" have no video page.
    serveCharts(chartsReply({chartJson("2", 1), chartJson("1", 2), chartJson("8", 3), chartJson("3", 4, 0)}));
    auto charts = openCharts();
    EXPECT_EQ(pageNames(*charts), (std::vector<std::string>{"BXH 3", "Video BXH 3", "BXH 8", "BXH 2"}));
    ASSERT_EQ(charts->tabViewController.size(), 4u);
    ASSERT_TRUE(charts->parentTabViewController);
    // openCharts() asks for "1", which is no chart, so the screen falls back to its first page.
    EXPECT_EQ(charts->parentTabViewController->currentIndex(), 0);
    EXPECT_FALSE(charts->parentTabViewController->view()->isHidden());
    EXPECT_EQ(rowIds(*page(*charts, 0)), (std::vector<std::string>{"321", "322", "323", "324"}));
    // An empty video list still makes a page, just one without rows.
    EXPECT_TRUE(page(*charts, 1)->songEntityArray.empty());
    EXPECT_EQ(rowIds(*page(*charts, 2)), (std::vector<std::string>{"821", "822", "823"}));
    EXPECT_EQ(rowIds(*page(*charts, 3)), (std::vector<std::string>{"221"}));
    // The rank is filled in as two digits, starting at "01".
    EXPECT_EQ(page(*charts, 0)->songEntityArray.front()->position, "01");
    EXPECT_EQ(page(*charts, 0)->tableView.lock()->numberOfRowsInSection(0), 4);
    EXPECT_EQ(charts->menuValue, "bxh");
}

// Charts that are not objects (the service's placeholders for a chart it cannot give) leave out only
// themselves: the others are shown, and the check view stays away.
TEST_F(ChartsTest, ThePagesOfTheReadableChartsShowBesideOddOnes) {
    // Charts 4 to 7 are null, a string, an array and a number, and get no pages. Chart 9 is an
    // object whose "music" is a string, so it keeps its pages and the list stays empty.
    serveCharts(
        chartsReply({chartJson("3", 2, 1), R"("4":null)", R"("5":"tạm ngưng")", R"("6":[1,2])", R"("7":17)",
                     chartJson("8", 1), R"("9":{"cat_name":"BXH 9","music":"không có"})"}));
    auto charts = openCharts("8");
    EXPECT_FALSE(charts->checkConnectView);
    // Chart 9 has no "video" key and still gets a video page.
    EXPECT_EQ(pageNames(*charts),
              (std::vector<std::string>{"BXH 3", "Video BXH 3", "BXH 8", "BXH 9", "Video BXH 9"}));
    ASSERT_EQ(charts->tabViewController.size(), 5u);
    // The position counts the pages really made: chart 3 takes 0 and 1, the skipped charts take
    // none, and chart 8 lands on 2.
    EXPECT_EQ(charts->parentTabViewController->currentIndex(), 2);
    EXPECT_EQ(rowIds(*page(*charts, 0)), (std::vector<std::string>{"321", "322"}));
    EXPECT_EQ(rowIds(*page(*charts, 1)), (std::vector<std::string>{"311"}));
    EXPECT_EQ(rowIds(*page(*charts, 2)), (std::vector<std::string>{"821"}));
    EXPECT_TRUE(page(*charts, 3)->songEntityArray.empty());
}

TEST_F(ChartsTest, OpensOnThePageOfTheRequestedChart) {
    serveAllCharts();
    struct Case {
        std::string active;
        int position;
        std::string name;
    };
    // Positions count video pages too. Charts 3 and 4 fill 0 to 3, so "5" is at 4; charts 3 to 7
    // fill 0 to 9, so "8" is at 10; chart 9 with its videos takes 11 and 12, which puts "2" at 13.
    // "1" is no chart and opens the first page.
    const Case cases[] = {{"5", 4, "BXH Âu Mỹ"},
                          {"1", 0, "BXH Việt Nam"},
                          {"8", 10, "BXH Playback"},
                          {"2", 13, "BXH Nhạc không lời"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.active);
        auto charts = openCharts(c.active);
        ASSERT_EQ(charts->tabViewController.size(), 14u);
        EXPECT_EQ(charts->activeTabPosition(), c.position);
        EXPECT_EQ(charts->parentTabViewController->currentIndex(), c.position);
        EXPECT_EQ(charts->tabList[static_cast<std::size_t>(c.position)]->tabName, c.name);
        EXPECT_FALSE(page(*charts, static_cast<std::size_t>(c.position))->songEntityArray.empty());
        app->rootViewController->popViewController(false);
        settle();
    }
}

// A refresh must put new rows into the existing pages. New page objects would lose the page the
// user is on and the refresh indicator that is to be ended.
TEST_F(ChartsTest, ARefreshUpdatesTheSamePagesInPlace) {
    serveAllCharts();
    auto charts = openCharts("5");
    // A copy of the page pointers, so the comparison after the refresh tests for the same objects
    // in the same order.
    const auto pages = charts->tabViewController;
    page(*charts, 4)->refreshControl->beginRefreshing();

    // The refresh carries two charts out of the full set, in reversed order. The rows must find
    // their pages by chart, and the pages of charts that are left out must stay.
    stub->setFault("GET", "/api/nhac-hot.html",
                   stub::Fault::replaced(200, chartsReply({chartJson("5", 2, 1), chartJson("3", 1)})));
    charts->onRefeshData();
    EXPECT_FALSE(HUD::ToastManager::shared().toastActivity(app->rootViewController->view()))
        << "a refresh shows no loading indicator";
    ASSERT_TRUE(
        waitFor([&] { return page(*charts, 4)->songEntityArray.size() == 2; }, "the refreshed chart"));
    settle();
    EXPECT_EQ(charts->tabViewController, pages) << "no second set of pages";
    EXPECT_EQ(charts->parentTabViewController->pages().size(), 14u);
    EXPECT_EQ(charts->tabList.size(), 14u);
    // Chart 5 has its songs on page 4 and its videos on page 5, so the ids of category 2 and
    // category 1 must not be mixed up.
    EXPECT_EQ(rowIds(*page(*charts, 4)), (std::vector<std::string>{"521", "522"}));
    EXPECT_EQ(rowIds(*page(*charts, 5)), (std::vector<std::string>{"511"}));
    EXPECT_EQ(rowIds(*page(*charts, 0)), (std::vector<std::string>{"321"}));
    EXPECT_FALSE(page(*charts, 4)->refreshControl->isRefreshing());
    // The user stays on the chart that was open, although chart 3 was refreshed as well.
    EXPECT_EQ(charts->parentTabViewController->currentIndex(), 4);
}

TEST_F(ChartsTest, AFirstLoadThatFailsOrCannotBeReadShowsTheCheckViewWhoseReloadRetries) {
    struct Case {
        const char* what;
        stub::Fault fault;
    };
    // Covers both a request without an answer and answers that cannot be used. The HTML page is
    // sent once with status 200, so the body has to be judged and not just the status, and the
    // array is valid JSON of the wrong shape.
    const Case cases[] = {
        {"dropped connection", stub::Fault::drop()},
        {"HTML error page", stub::Fault::replaced(200, "<html><body><h1>502 Bad Gateway</h1></body></html>")},
        {"HTML error page with its status",
         stub::Fault::replaced(500, "<html><body>Lỗi máy chủ</body></html>")},
        {"garbage body", stub::Fault::malformed()},
        {"JSON that is no object", stub::Fault::replaced(200, R"(["3", "4"])")},
    };
    serveAllCharts();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        stub->clearFaults();
        auto fault = c.fault;
        // Limited to one request, so the reload tapped below gets the full charts from the route.
        stub->setFault("GET", "/api/nhac-hot.html", fault.only(1));
        auto charts = openCharts();
        ASSERT_TRUE(charts->checkConnectView);
        // The failure view has to sit within the screen's main view, not merely exist.
        EXPECT_TRUE(charts->checkConnectView->isDescendant(charts->mainView.lock().get()));
        EXPECT_TRUE(charts->tabViewController.empty());
        EXPECT_FALSE(HUD::ToastManager::shared().toastActivity(app->rootViewController->view()));

        tapReload(*charts);
        ASSERT_TRUE(waitFor([&] { return charts->chartsReply() != nullptr; }, "the charts after reload"));
        settle();
        EXPECT_FALSE(charts->checkConnectView);
        // The reload after a failed first load must build the full set of pages, just as an
        // ordinary first load does.
        EXPECT_EQ(charts->tabViewController.size(), 14u);
        app->rootViewController->popViewController(false);
        settle();
    }
}

// Separates a reply that was read but holds no usable chart from one that failed: it gives an
// empty screen without pages, pager or check view, and the loading indicator ends.
TEST_F(ChartsTest, AReplyReadWithoutAChartShowsTheEmptyScreen) {
    struct Case {
        const char* what;
        std::string body;
    };
    // Goes from charts with unknown keys, through an empty object and values that are no objects,
    // to a reply without "data" at all.
    const Case cases[] = {
        {"no chart of the fixed keys", chartsReply({chartJson("1", 2), chartJson("17", 1)})},
        {"no chart", chartsReply({})},
        {"charts that are no objects", R"({"code":200,"data":{"dataBxh":{"3":null,"4":"x","5":[]}}})"},
        {"no data", R"({"code":200,"message":""})"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        serveCharts(c.body);
        auto charts = openCharts();
        EXPECT_FALSE(charts->checkConnectView) << "the failure view is for failed or unreadable replies";
        EXPECT_TRUE(charts->tabViewController.empty());
        EXPECT_FALSE(charts->parentTabViewController);
        EXPECT_FALSE(HUD::ToastManager::shared().toastActivity(app->rootViewController->view()));
        // Searches the whole view tree for the check view's text, so a view left on the screen
        // without being held in checkConnectView is noticed too.
        EXPECT_EQ(charts->view()->dump().find("Kiểm tra kết nối"), std::string::npos);
        app->rootViewController->popViewController(false);
        settle();
    }
}

TEST_F(ChartsTest, LaterFailuresAndUnreadableRepliesChangeNothing) {
    serveAllCharts();
    auto charts = openCharts();
    // Ids of the first good load; after each failure the rows must still equal them.
    const auto rows = rowIds(*page(*charts, 0));
    for (auto fault : {stub::Fault::drop(), stub::Fault::malformed(),
                       stub::Fault::replaced(200, "<html><body>502</body></html>")}) {
        // Started by hand because onRefeshData() is called directly, without a pull. The end of
        // this indicator is also what shows that the failure has been handled, as nothing else on
        // the screen changes.
        page(*charts, 0)->refreshControl->beginRefreshing();
        // One fault per round, so the next round starts with a fresh one and not with what an
        // earlier one left over.
        stub->setFault("GET", "/api/nhac-hot.html", fault.only(1));
        charts->onRefeshData();
        ASSERT_TRUE(
            waitFor([&] { return !page(*charts, 0)->refreshControl->isRefreshing(); }, "the refresh end"));
        settle();
        EXPECT_FALSE(charts->checkConnectView);
        EXPECT_EQ(charts->tabViewController.size(), 14u);
        EXPECT_EQ(rowIds(*page(*charts, 0)), rows);
    }
}

// The two kinds of row take different ways: a song row hands the chart to the shared player, and a
// video row pushes a player screen of its own.
TEST_F(ChartsTest, ASongRowPlaysTheChartAndAVideoRowOpensTheVideoPlayer) {
    serveAllCharts();
    auto charts = openCharts();
    auto songs = page(*charts, 0);
    songs->didSelectRowAt(*songs->tableView.lock(), IndexPath{0, 1});
    ASSERT_TRUE(
        waitFor([&] { return player->track_list.size() == songs->songEntityArray.size(); }, "the queue"));
    // Searched for among all calls, since the player may record others before or after it. The
    // first number must be the length of the whole chart, not 1 for the tapped song.
    EXPECT_NE(std::find(player->calls.begin(), player->calls.end(),
                        "setTrackList " + std::to_string(songs->songEntityArray.size()) + " 7"),
              player->calls.end());

    // Page 1 holds the videos of the same chart whose songs are on page 0.
    auto videos = page(*charts, 1);
    ASSERT_EQ(videos->songEntityArray.size(), 2u);
    videos->didSelectRowAt(*videos->tableView.lock(), IndexPath{0, 1});
    settle();
    auto video =
        std::dynamic_pointer_cast<PlayerVideoViewController>(app->rootViewController->topViewController());
    ASSERT_TRUE(video);
    EXPECT_EQ(video->listentType, ListentType::clickItemVideoHavePlaylist);
    EXPECT_EQ(video->trackList.size(), 2u);
    // Compares pointers, so the player must have opened the entity of the tapped second row, while
    // its track list holds both videos.
    EXPECT_EQ(video->songEntity, videos->songEntityArray[1]);
}

}  // namespace
}  // namespace lvt::testing
