// The search screen and its results pager in the running app against the stub: what each edit sends, how
// the suggestion groups are shown, what a tap starts, the return key, and the results pages loading more.

#include <gtest/gtest.h>

#include "BrowseFixture.h"
#include "browse/SearchDetailViewController.h"
#include "browse/SearchViewController.h"
#include "browse/TabAlbumViewController.h"
#include "browse/TabSongViewController.h"
#include "foundation/BuildSettings.h"
#include "hud/ToastManager.h"
#include "players/PlayerVideoViewController.h"
#include "ui/ProcessView.h"

namespace lvt::testing {
namespace {

using namespace UIKit;

constexpr const char* kSearch = "/api/search";

// Tests open the screen with openSearch(), edit the field with type() and compare groups() with
// sonTung() or nothing(). Expected values are in the order songs, albums, videos, artists, and
// tests index the groups in that order too.
class SearchTest : public BrowseTest {
  protected:
    void SetUp() override {
        // Set before the base set-up runs, so that whatever is started there already finds this
        // search screen in the factory.
        ShellFactory::shared().searchViewController = [] { return make<SearchViewController>(); };
        BrowseTest::SetUp();
    }

    // Opens the search screen from the header of the screen on top, as its search button does.
    std::shared_ptr<SearchViewController> openSearch() {
        auto top =
            std::dynamic_pointer_cast<BaseViewController>(app->rootViewController->topViewController());
        EXPECT_TRUE(top);
        top->pushSearch();
        settle();
        auto screen =
            std::dynamic_pointer_cast<SearchViewController>(app->rootViewController->topViewController());
        EXPECT_TRUE(screen);
        // Leaves the log empty, so the tests may count the requests that follow as coming from
        // their own edits.
        stub->clearRequests();
        return screen;
    }

    static std::shared_ptr<UITextField> field(const SearchViewController& screen) {
        return screen.searchNavBar->txtSearch.lock();
    }

    // Types `text` and waits until the last request has been answered.
    void type(const SearchViewController& screen, const std::string& text) {
        // Typing adds to what the field holds: "s" and then "o" make "so". A test that wants a
        // fresh text clears the field first.
        field(screen)->simulateTyping(text);
        // Gives the edit time to start its request; a wait begun at once could find nothing
        // running and end too early.
        settle(0.1);
        waitFor([&] { return !screen.isRequesting(); }, "the suggestions");
        settle(0.1);
    }

    // What can be seen of one group: whether it is hidden, the heights of its table and title, and
    // its number of rows. Comparing whole values makes a leftover height in a hidden group fail as
    // well.
    struct Shown {
        bool hidden;
        CGFloat table;
        CGFloat title;
        long rows;
        bool operator==(const Shown&) const = default;
    };
    // Lets a failed comparison print readable groups. As a friend of the enclosing class it is
    // found by argument lookup, since Shown is nested in that class.
    friend std::ostream& operator<<(std::ostream& out, const Shown& s) {
        return out << (s.hidden ? "hidden " : "shown ") << s.table << "/" << s.title << " rows " << s.rows;
    }

    // Songs, albums, videos, artists as the screen shows them.
    static std::vector<Shown> groups(const SearchViewController& screen) {
        std::vector<Shown> shown;
        for (const auto& [group, table, tableHeight, titleHeight, list] : screen.groups()) {
            auto t = table.lock();
            // The constraint's constant alone would not show whether layout has followed it, so it
            // is compared with the real frame.
            EXPECT_EQ(t->frame().size.height, tableHeight.lock()->constant())
                << "the table is as tall as set";
            shown.push_back({group.lock()->isHidden(), tableHeight.lock()->constant(),
                             titleHeight.lock()->constant(), t->numberOfRowsInSection(0)});
        }
        return shown;
    }

    // What the catalogue holds of Sơn Tùng M-TP: three songs, an album, two videos and the singer.
    static std::vector<Shown> sonTung() {
        // The table heights follow from the rows, 60 for each and 10 more: 1 row gives 70, 2 give
        // 130 and 3 give 190.
        return {{false, 190, 22, 3}, {false, 70, 22, 1}, {false, 130, 22, 2}, {false, 70, 22, 1}};
    }
    // Four copies of the hidden group: the 4 is a count, not an element.
    static std::vector<Shown> nothing() { return {4, Shown{true, 0, 0, 0}}; }

    bool noInternetToastShown() const {
        for (const auto& toast : HUD::ToastManager::shared().activeToasts(app->rootViewController->view())) {
            if (toast->message() == "Kiểm tra kết nối internet") {
                return true;
            }
        }
        return false;
    }

    // The keys of a request's query, in order.
    static std::vector<std::string> keys(const stub::LoggedRequest& r) {
        std::vector<std::string> names;
        for (const auto& [key, value] : r.query) {
            names.push_back(key);
        }
        return names;
    }
};

TEST_F(SearchTest, EachEditAsksForSuggestionsAndTheLatestReplyIsShown) {
    auto screen = openSearch();
    EXPECT_TRUE(field(*screen)->isFirstResponder());
    EXPECT_EQ(groups(*screen), nothing());

    // "s" is sent; "so" replaces it while both replies are slow. The cancelled request's end must leave the
    // overlay to the request of "so" and must not empty the groups.
    stub->setFault("GET", "/api/search*", stub::Fault::delay(0.4));
    field(*screen)->simulateTyping("s");
    // The first request must have reached the stub before the next letter is typed, or it could be
    // replaced without ever being logged.
    ASSERT_TRUE(pollFor([&] { return requestsTo(kSearch) == 1; }, "the request for s"));
    field(*screen)->simulateTyping("o");
    ASSERT_TRUE(pollFor([&] { return requestsTo(kSearch) == 2; }, "the request for so"));
    // Time for the end of the cancelled request to be handled, which is the moment when the
    // overlay could wrongly be hidden.
    settle(0.1);
    EXPECT_NE(ProcessView::sharedHud(), nullptr) << "the overlay waits for so";
    ASSERT_TRUE(waitFor([&] { return !screen->isRequesting(); }, "the suggestions for so"));
    settle();
    stub->clearFaults();
    auto sent = sentTo(kSearch);
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0].queryValue("q"), "s");
    EXPECT_EQ(sent[1].queryValue("q"), "so");
    for (const auto& r : sent) {
        EXPECT_EQ(keys(r), (std::vector<std::string>{"q", "code", "rows"}));
        EXPECT_EQ(r.queryValue("rows"), "3");
    }
    EXPECT_EQ(groups(*screen), sonTung());
    EXPECT_EQ(ProcessView::sharedHud(), nullptr);
    EXPECT_FALSE(noInternetToastShown());

    struct Case {
        const char* what;
        std::string body;
        std::vector<Shown> groups;
    };
    const std::string song = R"({"music_id":"7","music_title":"Bảy","cat_id":"2"})";
    // The cases build on each other. The reply that is not JSON leaves the two songs of the case
    // before it on screen, whereas a readable reply without data empties all the groups.
    const Case cases[] = {
        {"two songs only",
         R"({"code":200,"data":{"music":{"data":[)" + song + "," + song + R"(]},"album":{"data":[]}}})",
         {{false, 130, 22, 2}, {true, 0, 0, 0}, {true, 0, 0, 0}, {true, 0, 0, 0}}},
        {"not JSON",
         "<html>lỗi</html>",
         {{false, 130, 22, 2}, {true, 0, 0, 0}, {true, 0, 0, 0}, {true, 0, 0, 0}}},
        {"no data", R"({"code":200})", nothing()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        stub->setFault("GET", "/api/search*", stub::Fault::replaced(200, c.body));
        // Each round adds another "c", so the text changes and a new request is sent every time.
        type(*screen, "c");
        EXPECT_EQ(groups(*screen), c.groups);
        EXPECT_EQ(ProcessView::sharedHud(), nullptr) << "the overlay is hidden";
        EXPECT_FALSE(noInternetToastShown());
    }

    stub->clearFaults();
    stub->clearRequests();
    // Setting the text from code sends no request, so the log stays empty until the blanks are
    // typed.
    field(*screen)->setText("");
    type(*screen, "   ");
    EXPECT_TRUE(sentTo(kSearch).empty()) << "blanks send nothing";
}

TEST_F(SearchTest, ALostConnectionShowsTheToastAndEmptiesTheGroups) {
    auto screen = openSearch();
    type(*screen, "son");
    // The groups must be filled first, otherwise their being empty after the lost connection would
    // prove nothing.
    ASSERT_EQ(groups(*screen), sonTung());
    stub->setFault("GET", "/api/search*", stub::Fault::drop());
    type(*screen, "x");
    EXPECT_TRUE(noInternetToastShown());
    EXPECT_EQ(groups(*screen), nothing());
    EXPECT_EQ(ProcessView::sharedHud(), nullptr);
}

// The words typed find what the catalogue holds under them, accents or not; words that name nothing get
// the service's empty reply, and the screen shows no group, as for a failure, without a toast.
TEST_F(SearchTest, TheWordsTypedFindWhatTheyNameAndNothingFoundShowsNoGroup) {
    auto screen = openSearch();
    // One song and one video, with albums and artists hidden; a single row makes each table 70
    // high.
    const std::vector<Shown> song = {
        {false, 70, 22, 1}, {true, 0, 0, 0}, {false, 70, 22, 1}, {true, 0, 0, 0}};
    struct Case {
        const char* words;
        std::vector<Shown> groups;
        // The titles in the order of the reply. The last case shows that one word without a match
        // is enough to find nothing, even beside two words that do match.
        std::vector<std::string> songs;
    } cases[] = {
        {"hong nhan", song, {"Hồng Nhan"}},
        {"xyz", nothing(), {}},
        {"Sơn Tùng", sonTung(), {"Lạc Trôi", "Em Của Ngày Hôm Qua", "Có Chắc Yêu Là Đây"}},
        {"hồng nhan xyz", nothing(), {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.words);
        field(*screen)->setText("");
        // A paste is a single edit, so there is one request for the whole text and not one for
        // each letter.
        field(*screen)->simulatePaste(c.words);
        waitFor([&] { return !screen->isRequesting(); }, "the suggestions");
        settle(0.1);
        EXPECT_EQ(groups(*screen), c.groups);
        std::vector<std::string> titles;
        for (const auto& entry : screen->songEntityArray)
            titles.push_back(entry->musicTitle);
        EXPECT_EQ(titles, c.songs);
        EXPECT_EQ(ProcessView::sharedHud(), nullptr);
        EXPECT_FALSE(noInternetToastShown());
    }
}

TEST_F(SearchTest, TypedTextIsOneQueryValue) {
    const std::string code = Foundation::BuildSettings::shared().get("access_code");
    // Each text holds characters that would break a query if sent raw. "a&rows=999", for example,
    // would cut q down to "a" and add a second rows parameter.
    const std::string texts[] = {"a&rows=999", "sơn tùng", "#%+=?/", "🎵 nhạc", std::string(500, 'x')};
    auto screen = openSearch();
    for (const auto& text : texts) {
        SCOPED_TRACE(text.substr(0, 20));
        field(*screen)->setText("");
        stub->clearRequests();
        // Adds no text; it is used here only for its waiting, so that nothing is still running
        // when the paste begins.
        type(*screen, "");
        field(*screen)->simulatePaste(text);
        waitFor([&] { return !screen->isRequesting(); }, "the suggestions");
        auto sent = sentTo(kSearch);
        ASSERT_EQ(sent.size(), 1u);
        EXPECT_EQ(keys(sent[0]), (std::vector<std::string>{"q", "code", "rows"}));
        EXPECT_EQ(sent[0].queryValue("q"), text);
        EXPECT_EQ(sent[0].queryValue("code"), code);
        EXPECT_EQ(sent[0].queryValue("rows"), "3");
    }
}

TEST_F(SearchTest, ATapPlaysOpensOrStartsTheArtist) {
    auto screen = openSearch();
    type(*screen, "sơn");
    auto tapRow = [&](const std::weak_ptr<UITableView>& table) {
        auto t = table.lock();
        t->layoutIfNeeded();
        auto cell = t->cellForRow(IndexPath{0, 0});
        // Leaves only the lambda, not the test; a missing cell is recorded as a failure and the
        // lines after the call still run.
        ASSERT_TRUE(cell);
        TouchInjector::tap(cell);
        settle();
    };

    tapRow(screen->groups()[0].table);
    auto listen = sentTo("/api/listen_info_music");
    ASSERT_EQ(listen.size(), 1u);
    EXPECT_NE(listen[0].target.find("music_id=1000123"), std::string::npos);
    // Played alone: the queue is the reply's suggestions.
    ASSERT_TRUE(waitFor([&] { return !player->calls.empty() && player->calls.back() == "buildShuffleOrder"; },
                        "the song"));
    for (const char* call : {"loadSuggestionQueue", "playCurrent 1000123"}) {
        EXPECT_NE(std::find(player->calls.begin(), player->calls.end(), call), player->calls.end()) << call;
    }

    // The player now covers the screen: the other rows are chosen through the table.
    auto choose = [&](const std::weak_ptr<UITableView>& table) {
        screen->didSelectRowAt(*table.lock(), IndexPath{0, 0});
        settle();
    };
    stub->clearRequests();
    choose(screen->groups()[1].table);
    auto album = sentTo("/api/nghe-album_info_id");
    ASSERT_EQ(album.size(), 1u) << "the album is expanded";
    EXPECT_EQ(album[0].queryValue("cover_id"), "5001");

    // Without this the wait for the artist would be satisfied at once by the calls the song left
    // behind.
    player->calls.clear();
    // The artist is chosen before the video, because the video puts its own screen on top of the
    // search screen.
    choose(screen->groups()[3].table);
    ASSERT_TRUE(waitFor([&] { return !player->calls.empty(); }, "the artist"));
    EXPECT_NE(std::find(player->calls.begin(), player->calls.end(), "loadArtistSongs 2001"),
              player->calls.end());

    choose(screen->groups()[2].table);
    auto video =
        std::dynamic_pointer_cast<PlayerVideoViewController>(app->rootViewController->topViewController());
    ASSERT_TRUE(video);
    EXPECT_EQ(video->songEntity->musicId, "1000123");
    EXPECT_EQ(video->listentType, ListentType::clickItemVideoSingle);
    EXPECT_EQ(video->trackList.size(), 1u) << "the video alone";
}

// Adds the step from the search screen to the results pager. The pager's tabs have a fixed order:
// 0 songs, 1 albums, 2 videos, 3 artists.
class SearchResultsTest : public SearchTest {
  protected:
    // Presses return on the search screen with `text` in the field.
    std::shared_ptr<SearchDetailViewController> openResults(const std::string& text) {
        // Remembered before the search screen is pushed, to check later that the results lie
        // directly on it.
        auto below = app->rootViewController->topViewController();
        auto screen = openSearch();
        // The text is set and not typed, so no suggestions are asked for and the first search in
        // the log is the one made by the results screen.
        field(*screen)->setText(text);
        field(*screen)->simulateReturn();
        settle();
        auto results = std::dynamic_pointer_cast<SearchDetailViewController>(
            app->rootViewController->topViewController());
        EXPECT_TRUE(results);
        EXPECT_EQ(app->rootViewController->viewControllers().size(), 2u) << "the search screen is gone";
        EXPECT_EQ(app->rootViewController->viewControllers().front(), below);
        waitFor([&] { return results->searchReply() != nullptr; }, "the first results");
        settle();
        return results;
    }

    // A wrong index throws, and a tab of another type gives null.
    static std::shared_ptr<TabSongViewController> list(const SearchDetailViewController& r, std::size_t i) {
        return std::dynamic_pointer_cast<TabSongViewController>(r.tabViewController.at(i));
    }
    static std::shared_ptr<TabAlbumViewController> albums(const SearchDetailViewController& r) {
        return std::dynamic_pointer_cast<TabAlbumViewController>(r.tabViewController.at(1));
    }

    // Every search is answered with one page of every kind (a catalogue file of eight songs, an album, a
    // video and an artist): a page of albums adds songs too, and the songs' page is taller than the screen.
    void serveTheSamePageForEverySearch() {
        stub::Route pages;
        pages.path = kSearch;
        pages.file = "api/search_page_all.json";
        stub->addRoute(pages);
    }

    // A finger drag up on `view` that ends with the end of the content in view.
    static void dragUp(const std::shared_ptr<UIView>& view) {
        // Negative steps move the finger up, which scrolls the content towards its end.
        TouchInjector::pan(view, {{0, -20}, {0, -40}, {0, -60}});
    }
};

TEST_F(SearchResultsTest, TheFirstRequestAsksForTheSongsFirstPage) {
    struct Case {
        std::string text;
        std::size_t songs, albums, videos, artists;
    } cases[] = {
        {"sơn tùng", 3, 1, 2, 1},
        {"xyz", 0, 0, 0, 0},  // nothing found: every page empty
        {"", 0, 0, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        auto results = openResults(c.text);
        auto sent = sentTo(kSearch);
        ASSERT_EQ(sent.size(), 1u);
        // Only the songs' page is named in the first request, counting from 0, yet the one reply
        // fills all four tabs. An empty text is sent here too, unlike on the search screen, where
        // blanks send nothing.
        EXPECT_EQ(keys(sent[0]), (std::vector<std::string>{"q", "code", "rows", "page_music"}));
        EXPECT_EQ(sent[0].queryValue("q"), c.text);
        EXPECT_EQ(sent[0].queryValue("rows"), "50");
        EXPECT_EQ(sent[0].queryValue("page_music"), "0");
        EXPECT_EQ(results->strSearch, c.text);
        EXPECT_EQ(list(*results, 0)->songEntityArray.size(), c.songs);
        EXPECT_EQ(albums(*results)->albumEntityArray.size(), c.albums);
        EXPECT_EQ(list(*results, 2)->songEntityArray.size(), c.videos);
        EXPECT_EQ(list(*results, 3)->songEntityArray.size(), c.artists);
        EXPECT_EQ(results->parentTabViewController->currentIndex(), 0);
        // Goes back to the starting screen, as openResults() expects exactly two controllers in
        // the next round.
        app->rootViewController->popViewController(false);
        settle();
    }
}

TEST_F(SearchResultsTest, LeavingWhileSuggestionsAreOnTheirWayLeavesNoOverlay) {
    // Matches the suggestions alone, which ask for 3 rows; the results ask for 50 and are answered
    // without delay.
    stub->setFault("GET", "/api/search?*rows=3*", stub::Fault::delay(0.5));
    auto screen = openSearch();
    field(*screen)->simulateTyping("em");
    ASSERT_NE(ProcessView::sharedHud(), nullptr);
    field(*screen)->simulateReturn();
    // Gives up the test's own reference, so that the screen can go away while its request is still
    // running.
    screen.reset();
    settle();
    ASSERT_TRUE(pollFor(
        [&] {
            const auto all = stub->requests();
            return std::any_of(all.begin(), all.end(),
                               [](const auto& r) { return r.queryValue("rows") == "50"; });
        },
        "the results request"));
    const auto sentAt = std::chrono::steady_clock::now();
    // Waits on the clock alone: 600 ms after the results request, the suggestions held back for
    // 500 ms are due, and their end must not bring the overlay back or leave it up.
    pollFor([&] { return std::chrono::steady_clock::now() - sentAt > std::chrono::milliseconds(600); },
            "the late suggestions");
    settle();
    EXPECT_EQ(ProcessView::sharedHud(), nullptr) << "the results screen is not covered";

    // The back button leaves the same way.
    app->rootViewController->popViewController(false);
    settle();
    screen = openSearch();
    field(*screen)->simulateTyping("a");
    ASSERT_NE(ProcessView::sharedHud(), nullptr);
    // The handler is called directly with a fresh button as its sender, again while a request is
    // on its way.
    screen->searchNavBar->btnSearchBack(*make<UIButton>());
    screen.reset();
    settle();
    EXPECT_EQ(ProcessView::sharedHud(), nullptr);
}

TEST_F(SearchResultsTest, ScrollingAPageToItsEndAsksForItsNextPageOnce) {
    serveTheSamePageForEverySearch();
    auto results = openResults("em");
    results->parentTabViewController->moveToViewController(1, false);
    settle();
    auto grid = albums(*results);
    stub->clearRequests();
    // Only the next request is slow, which keeps the page on its way while the second drag is
    // made.
    stub->setFault("GET", "/api/search*", stub::Fault::delay(0.3).only(1));
    dragUp(grid->albumGrid());
    dragUp(grid->albumGrid());
    ASSERT_TRUE(waitFor([&] { return grid->albumEntityArray.size() == 2; }, "the next albums"));
    auto sent = sentTo(kSearch);
    ASSERT_EQ(sent.size(), 1u) << "the second drag came while the page was on its way";
    EXPECT_EQ(keys(sent[0]), (std::vector<std::string>{"q", "code", "rows", "page_album"}));
    // Page 0 came with the first results, so the first drag to the end asks for page 1.
    EXPECT_EQ(sent[0].queryValue("page_album"), "1");
    EXPECT_EQ(grid->currentIndex, 1);
    // The reply holds eight songs, so 8 + 8 = 16, although it was the album page that asked.
    EXPECT_EQ(results->songEntityArray.size(), 16u) << "every group of the reply is added";
    EXPECT_EQ(list(*results, 0)->songEntityArray.size(), 16u);

    // A reply without albums hands the album page its list unchanged; a failed one changes nothing.
    stub->setFault(
        "GET", "/api/search*",
        stub::Fault::replaced(200, R"({"code":200,"data":{"music":{"data":[{"music_id":"9"}]}}})").only(1));
    dragUp(grid->albumGrid());
    // The reply has one song and no albums: the songs go from 16 to 17 while the two albums stay.
    ASSERT_TRUE(waitFor([&] { return results->songEntityArray.size() == 17; }, "the reply without albums"));
    EXPECT_EQ(grid->albumEntityArray.size(), 2u);
    // The page number moves on even though no album came, so the following drag asks for page 3
    // and not for page 2 again.
    EXPECT_EQ(grid->currentIndex, 2);

    stub->setFault("GET", "/api/search*", stub::Fault::drop().only(1));
    stub->clearRequests();
    dragUp(grid->albumGrid());
    ASSERT_TRUE(waitFor([&] { return noInternetToastShown(); }, "the no-connection toast"));
    EXPECT_EQ(sentTo(kSearch).at(0).queryValue("page_album"), "3");
    EXPECT_EQ(results->songEntityArray.size(), 17u);
    EXPECT_EQ(grid->albumEntityArray.size(), 2u);
}

TEST_F(SearchResultsTest, ComingBackFromAVideoAndPullingDownSendNothing) {
    serveTheSamePageForEverySearch();
    auto results = openResults("em");
    results->parentTabViewController->moveToViewController(2, false);
    settle();
    auto videos = list(*results, 2);
    // Cleared once, before the video is opened, so the empty log at the end covers both coming
    // back and pulling down.
    stub->clearRequests();
    videos->didSelectRowAt(*videos->tableView.lock(), IndexPath{0, 0});
    settle();
    auto video =
        std::dynamic_pointer_cast<PlayerVideoViewController>(app->rootViewController->topViewController());
    ASSERT_TRUE(video);
    EXPECT_EQ(video->listentType, ListentType::clickItemVideoSingle);
    app->rootViewController->popViewController(false);
    settle();
    // It must be the same results screen as before, still on the videos' tab, and not a newly
    // built one.
    EXPECT_EQ(app->rootViewController->topViewController(), results);
    EXPECT_EQ(results->parentTabViewController->currentIndex(), 2);

    auto songs = list(*results, 0);
    auto table = songs->tableView.lock();
    table->simulateBeginDragging();
    table->simulateDragMove({0, 130});
    table->simulateEndDragging();
    table->simulateEndDecelerating();
    settle();
    // Nothing is loaded by the pull, so no reply will ever stop the indicator; it has to have
    // ended by itself.
    EXPECT_FALSE(songs->refreshControl->isRefreshing());
    EXPECT_TRUE(sentTo(kSearch).empty());
}

}  // namespace
}  // namespace lvt::testing
