// The main pager's four pages in the launched app against the stub: what the home page shows of the
// three replies at both screen widths, what its taps play, open and move, the new-albums page's rows
// from both replies, the new-songs and topics pages, and pulling any page to reload.

#include <gtest/gtest.h>

#include <algorithm>

#include "BrowseFixture.h"
#include "account/PlaylistOfflineViewController.h"
#include "analytics/GAI.h"
#include "analytics/GAIFields.h"
#include "browse/AlbumNewHorizonltalCollectionViewCell.h"
#include "browse/BXHCollectionViewCell.h"
#include "browse/BXHViewController.h"
#include "browse/CategoryViewController.h"
#include "browse/SliderCollectionViewCell.h"
#include "browse/TabAlbumNewViewController.h"
#include "browse/TabHomeViewController.h"
#include "browse/TabSongNewViewController.h"
#include "browse/TabSongViewController.h"
#include "browse/TabTopicViewController.h"
#include "browse/TopicImage.h"
#include "browse/TopicTableViewCell.h"
#include "hud/ToastManager.h"
#include "imageloader/RemoteImageLoader.h"
#include "players/PlayerVideoViewController.h"
#include "service/JsonMapper.h"
#include "shell/Constants.h"
#include "shell/ConstantsSize.h"
#include "shell/MainViewController.h"
#include "support/FindView.h"
#include "uikit/UIActivityIndicatorView.h"
#include "uikit/UIScreen.h"

namespace lvt::testing {
namespace {

using namespace UIKit;

// Launches the app with the real home, topics, new-albums and new-songs pages behind the main
// pager, waits for the three replies and keeps a typed pointer to each page. Tests then tap cells
// or hand further replies to a page through onloadDataFinish, and read back its lists, its sizes,
// the stub's requests and the player's calls. Screen size and page factories must be in place
// before BrowseTest::SetUp, which brings up the app. backToMain returns to the pager between cases
// and before teardown. HomeAtWidth varies the screen through screenSize(), and AlbumPageTest can
// swap in an unused album page.
class MainPagesTest : public BrowseTest {
  protected:
    void SetUp() override {
        // The size has to stand before the app starts, because the pages derive their tile sizes
        // from it. Calling the virtual screenSize() here and not in a constructor lets a derived
        // fixture's override take effect.
        UIScreen::main().setSize(screenSize());
        // The app builds its pages through these factories while it starts, so they are replaced
        // before BrowseTest::SetUp runs; later they would have no effect on pages already built.
        auto& factory = ShellFactory::shared();
        factory.tabHomeViewController = [](const auto& parent, auto tab) {
            return make<TabHomeViewController>(parent, std::move(tab));
        };
        factory.tabTopicViewController = [](const auto& parent, auto tab) {
            return make<TabTopicViewController>(parent, std::move(tab));
        };
        factory.tabAlbumNewViewController = [](const auto& parent, auto tab) {
            return make<TabAlbumNewViewController>(parent, std::move(tab));
        };
        factory.tabSongNewViewController = [](const auto& parent, auto tab) {
            return make<TabSongNewViewController>(parent, std::move(tab));
        };
        BrowseTest::SetUp();
        main = app->mainViewController;
        ASSERT_TRUE(main);
        // Home, albums and topics arrive as separate replies in no fixed order. Waiting for all
        // three keeps a test from reading a page that is half filled.
        ASSERT_TRUE(
            waitFor([&] { return main->homeReply() && main->homeEntityAlbumAll && !main->topics().empty(); },
                    "the three replies"));
        settle();
        app->window->layoutIfNeeded();
        // The main controller holds its pages under more general types. A cast gives null if a
        // factory did not supply the expected page, and the assertion below then ends the test
        // before its body runs.
        home = std::dynamic_pointer_cast<TabHomeViewController>(main->tabHomeViewController);
        topics = std::dynamic_pointer_cast<TabTopicViewController>(main->tabTopicViewController);
        albums = std::dynamic_pointer_cast<TabAlbumNewViewController>(main->tabAlbumViewController);
        songs = std::dynamic_pointer_cast<TabSongNewViewController>(main->tabSongNewViewController);
        ASSERT_TRUE(home && topics && albums && songs);
    }

    // Tests that do not override this rely on the width of 375: the slider test, for one, counts
    // on tiles of 277 points.
    virtual CGSize screenSize() const { return {375, 667}; }

    void TearDown() override {
        // Closes what a test left open while the app and player are still there; the base class
        // takes over afterwards.
        backToMain();
        BrowseTest::TearDown();
    }

    // Page 0 is home, 1 topics, 2 new albums and 3 new songs. The final layout creates the cells
    // that taps and cellForRow need.
    void showPage(int index) {
        main->parentTabViewController->moveToViewController(index, false);
        settle();
        app->window->layoutIfNeeded();
    }

    // Scrolls the home page to `view` and lays it out.
    void reveal(const std::shared_ptr<UIView>& view) {
        // Leaves 120 points above the view but stays within the scroll range. With 2000 points of
        // content in a 500-point window, a view at y 1800 asks for 1680 and gets 1500; one at y 50
        // gets 0. The frame counts from the view's superview, so the view has to lie directly in
        // the scrolled content.
        auto scroll = home->scrollView.lock();
        const CGFloat maxY =
            std::max<CGFloat>(0, scroll->contentSize().height - scroll->bounds().size.height);
        scroll->setContentOffset({0, std::min(maxY, std::max<CGFloat>(0, view->frame().origin.y - 120))});
        app->window->layoutIfNeeded();
    }

    // Taps item `index` of a home collection, as a finger would.
    void tapItem(const std::shared_ptr<UICollectionView>& collection, long index) {
        reveal(collection);
        // The page has been scrolled down to the collection; now the collection is scrolled
        // sideways to the item. The layout that follows makes the cell, without which cellForItem
        // has nothing to return.
        collection->scrollToItem(IndexPath{0, index}, UICollectionViewScrollPositionLeft, false);
        collection->layoutIfNeeded();
        auto cell = collection->cellForItem(IndexPath{0, index});
        ASSERT_TRUE(cell) << "item " << index << " is not shown";
        TouchInjector::tap(cell);
        settle();
    }

    // Unlike tapItem this does not scroll, so the caller must first bring the row into view with
    // reveal or showPage.
    void tapRow(const std::shared_ptr<UITableView>& table, long row) {
        table->layoutIfNeeded();
        auto cell = table->cellForRow(IndexPath{0, row});
        ASSERT_TRUE(cell) << "row " << row << " is not shown";
        TouchInjector::tap(cell);
        settle();
    }

    // A home or album reply from its text.
    static std::shared_ptr<HomeEntity> reply(const std::string& data) {
        // The text is inserted as it stands as the value of "data", so it must be complete JSON;
        // "{}" makes a successful reply that carries no lists.
        return JsonMapper::map<HomeEntity>(R"({"code": 200, "data": )" + data + "}");
    }

    // A JSON list of `count` entries "1"…; the entries at `videos` (from 1) are videos.
    static std::string entries(int count, const std::vector<int>& videos = {},
                               const std::string& title = "Bài") {
        // For example, entries(3, {2}) gives ids 1, 2, 3 with categories 2, 1, 2. The title goes
        // into both music_title and music_album, so the same list can stand for songs or for
        // albums.
        std::string list = "[";
        for (int i = 1; i <= count; ++i) {
            const bool video = std::find(videos.begin(), videos.end(), i) != videos.end();
            list += std::string(i > 1 ? "," : "") + R"({"music_id": ")" + std::to_string(i) +
                    R"(", "music_title": ")" + title + " " + std::to_string(i) + R"(", "music_album": ")" +
                    title + " " + std::to_string(i) + R"(", "cat_id": ")" + (video ? "1" : "2") + R"("})";
        }
        return list + "]";
    }

    static std::vector<std::string> ids(const SongList& list) {
        std::vector<std::string> result;
        for (const auto& s : list)
            result.push_back(s->musicId);
        return result;
    }

    // Hits of other kinds may have no category, so it is looked up with find before the action is
    // read. The hits add up during a test; the newest event is the last element.
    std::vector<std::string> homeEvents() const {
        std::vector<std::string> actions;
        for (const auto& hit : Analytics::GAI::sharedInstance()->hits()) {
            auto category = hit.find(Analytics::GAIFields::eventCategory);
            if (category != hit.end() && category->second == TabHomeViewController::kEventCategory)
                actions.push_back(hit.at(Analytics::GAIFields::eventAction));
        }
        return actions;
    }

    std::shared_ptr<UIViewController> topScreen() const {
        return app->rootViewController->topViewController();
    }

    // Closes the player a tap presented and whatever was pushed.
    void backToMain() {
        // The first settle lets a push or presentation that is under way finish. The player is
        // dismissed before the stack is popped, and the wait makes sure it is really gone before
        // the next tap.
        settle();
        if (player && player->presentingViewController()) {
            player->dismiss(false);
            waitFor([&] { return !player->presentingViewController(); }, "the player to close");
        }
        app->rootViewController->popToRootViewController(false);
        settle();
    }

    std::shared_ptr<MainViewController> main;
    std::shared_ptr<TabHomeViewController> home;
    std::shared_ptr<TabTopicViewController> topics;
    std::shared_ptr<TabAlbumNewViewController> albums;
    // Inside this fixture the name hides the songs() helper that the list page tests use; rows
    // here are made with entries() instead.
    std::shared_ptr<TabSongNewViewController> songs;
};

// The home page as the three stub replies leave it, at the two screen widths.
struct Width {
    CGFloat width;
    // Serves as the height of the slider row and as both sides of its square tile.
    CGFloat slider;
    CGSize album;  // the Vietnamese row's tile: one of its titles wraps
    // The tile when no title wraps. It is 20 points lower than the wrapped one at both widths: 175
    // against 195, and 203 against 223.
    CGSize albumBase;
    // The height is also what the topic row's height constraint must hold.
    CGSize topic;
};

class HomeAtWidth : public MainPagesTest, public ::testing::WithParamInterface<Width> {
  protected:
    // The height is the same for both widths, so differences between the two runs come from the
    // width alone.
    CGSize screenSize() const override { return {GetParam().width, 568}; }
};

TEST_P(HomeAtWidth, ShowsTheSectionsOfTheThreeReplies) {
    const auto& w = GetParam();
    auto slider = home->sliderView();
    EXPECT_EQ(home->sliderSongs().size(), 4u);
    EXPECT_EQ(home->sliderPageControl()->numberOfPages(), 4);
    EXPECT_EQ(home->sliderHeight()->constant(), w.slider);
    // A missing cell would be a null pointer in the next line, so this check has to be fatal.
    ASSERT_TRUE(slider->cellForItem(IndexPath{0, 0}));
    EXPECT_EQ(slider->cellForItem(IndexPath{0, 0})->frame().size, (CGSize{w.slider, w.slider}));

    // Seven new songs with a video second: the six songs.
    EXPECT_EQ(ids(home->songsNew()),
              (std::vector<std::string>{"1000123", "1000124", "1000125", "1000126", "1000127", "1000128"}));
    EXPECT_EQ(home->songNewTable()->numberOfRowsInSection(0), 6);

    std::vector<std::string> charts;
    for (const auto& tile : home->charts())
        charts.push_back(tile->bxhName);
    EXPECT_EQ(charts, (std::vector<std::string>{"VIỆT NAM", "US-UK", "K-POP", "J-POP"}));
    EXPECT_EQ(home->charts()[2]->bxhImageUrl, stub->baseUrl() + "images/bxh/BXH_Korea_245x140.png");

    EXPECT_EQ(home->albumsNew1().size(), 4u);
    EXPECT_EQ(home->albumsNew2().size(), 2u);
    // One wrapping title makes the whole Vietnamese row taller, while the US-UK row keeps the base
    // size; the row's height constraint follows its tile.
    EXPECT_EQ(home->albumNew1TileSize(), w.album);
    EXPECT_EQ(home->albumNew2TileSize(), w.albumBase);
    EXPECT_EQ(home->albumNew1RowHeight()->constant(), w.album.height);

    EXPECT_EQ(home->topics().size(), 3u);
    EXPECT_EQ(home->topicRowHeight()->constant(), w.topic.height);
    EXPECT_EQ(home->sizeForItemAt(*home->topicRow(), IndexPath{0, 0}), w.topic);

    EXPECT_EQ(home->videosHot().size(), 3u);
    // Brings the grid into view and lays it out, so that the frame read below is the one the
    // constraints produce.
    reveal(home->videoHotGrid());
    const CGFloat chartTile = ConstantsSize::halfWidthRatioItemSize().height;
    const CGFloat videoTile = ConstantsSize::halfWidthTitledItemSize().height;
    // Four charts, two to a row, make two rows with one gap of 10 points between them.
    EXPECT_DOUBLE_EQ(home->chartGridHeightConstraint()->constant(), 2 * chartTile + 10);
    EXPECT_DOUBLE_EQ(home->videoHotGridHeight()->constant(), 3 * videoTile + 55);
    // Compares the laid-out frame as well as the constraint's constant, which shows that the
    // constraint really governs the grid.
    EXPECT_EQ(home->videoHotGrid()->frame().size.height, 3 * videoTile + 55);

    // The width is part of the file name, so the runs for 320 and 375 do not overwrite each
    // other's pictures.
    writePicture("home-" + std::to_string(static_cast<int>(w.width)));
    for (int part = 1; part <= 3; ++part) {
        // Takes three more pictures, at offsets 500, 1000 and 1500, to cover the sections below
        // the first screen.
        home->scrollView.lock()->setContentOffset({0, 500.0 * part});
        writePicture("home-" + std::to_string(static_cast<int>(w.width)) + "-" + std::to_string(part));
    }
    for (int page = 1; page < 4; ++page) {
        showPage(page);
        writePicture("main-page-" + std::to_string(page) + "-" + std::to_string(static_cast<int>(w.width)));
    }
}

// The last argument names the runs "320" and "375". The cast to int matters, since a
// floating-point width would print with a decimal point, which GoogleTest does not accept in a
// test name.
INSTANTIATE_TEST_SUITE_P(Widths, HomeAtWidth,
                         ::testing::Values(Width{320, 240, {120, 195}, {120, 175}, {200, 62}},
                                           Width{375, 277, {148, 223}, {148, 203}, {300, 93}}),
                         [](const auto& info) { return std::to_string(static_cast<int>(info.param.width)); });

TEST_F(MainPagesTest, HomeRepliesChangeOnlyTheSectionsTheyCarry) {
    // Nine new songs with videos at 2, 3 and 7; no US-UK albums; no videos.
    home->onloadDataFinish(reply(R"({"music_new_home": )" + entries(9, {2, 3, 7}) +
                                 R"(, "album_cat_new_vn": )" + entries(2, {}, "Album") + "}"));
    // Nine entries less the videos 2, 3 and 7 leave these six songs.
    EXPECT_EQ(ids(home->songsNew()), (std::vector<std::string>{"1", "4", "5", "6", "8", "9"}));
    // The slider follows the Vietnamese album list, which has two entries here, and the page
    // control shrinks from four pages to two.
    EXPECT_EQ(ids(home->sliderSongs()), (std::vector<std::string>{"1", "2"}));
    EXPECT_EQ(home->sliderPageControl()->numberOfPages(), 2);
    EXPECT_EQ(home->albumsNew1().size(), 4u) << "the album rows wait for both lists";
    EXPECT_EQ(home->albumsNew2().size(), 2u);
    // The video grid behaves differently from the album rows: a reply without videos empties it,
    // where the album rows keep what they had.
    EXPECT_TRUE(home->videosHot().empty());
    EXPECT_EQ(home->videoHotGrid()->numberOfItemsInSection(0), 0);
    EXPECT_EQ(home->charts().size(), 4u);

    // Now both album lists are present, one of them empty. An empty list counts as carried, so the
    // Vietnamese row is cleared and the US-UK row takes its single album. All three new songs are
    // videos, which leaves the song table without rows.
    home->onloadDataFinish(reply(R"({"music_new_home": )" + entries(3, {1, 2, 3}) +
                                 R"(, "album_cat_new_vn": [])" + R"(, "album_cat_new_us_uk": )" +
                                 entries(1, {}, "Album") + "}"));
    EXPECT_TRUE(home->songsNew().empty());
    EXPECT_EQ(home->songNewTable()->numberOfRowsInSection(0), 0);
    EXPECT_EQ(home->sliderPageControl()->numberOfPages(), 0);
    EXPECT_TRUE(home->albumsNew1().empty());
    EXPECT_EQ(home->albumsNew2().size(), 1u);
    EXPECT_EQ(home->charts().size(), 4u);

    // Nothing readable as a home reply changes nothing.
    home->onloadDataFinish(SongList{});
    home->onloadDataFinish(reply("{}"));
    EXPECT_EQ(home->albumsNew2().size(), 1u);
}

TEST_F(MainPagesTest, HomeTapsPlayTheEntryAlone) {
    struct Case {
        const char* what;
        std::function<void()> tap;
        const char* request;  // the request of the play-song flow
    };
    // The lambdas do nothing until the loop calls them, so each tap happens after that case has
    // cleared the records.
    const std::vector<Case> cases{
        {"slider tile", [&] { tapItem(home->sliderView(), 1); }, "/api/nghe-album_info_id"},
        {"Vietnamese album", [&] { tapItem(home->albumNew1Row(), 2); }, "/api/nghe-album_info_id"},
        {"US-UK album", [&] { tapItem(home->albumNew2Row(), 0); }, "/api/nghe-album_info_id"},
        {"new song",
         [&] {
             // The song table lies further down the home page and tapRow does not scroll, so the
             // page is moved first.
             reveal(home->songNewTable());
             tapRow(home->songNewTable(), 2);
         },
         "/api/listen_info_music"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Both records are cleared so that the single request and the queue call counted below
        // belong to this tap.
        stub->clearRequests();
        player->calls.clear();
        c.tap();
        // The player hears of it once the reply is in, so the request has reached the stub by then.
        ASSERT_TRUE(waitFor([&] { return !player->calls.empty(); }, "the player"));
        EXPECT_EQ(sentTo(c.request).size(), 1u);
        // Searches all recorded calls, as setTrackList need not be the first thing the player is
        // told.
        const bool queued = std::any_of(player->calls.begin(), player->calls.end(),
                                        [](const auto& call) { return call.starts_with("setTrackList"); });
        EXPECT_TRUE(queued);
        backToMain();
    }
    // The new-song case runs last, so its request is still on record. Row 2 is the third song left
    // once the video is dropped, which is 1000125.
    const auto listen = sentTo("/api/listen_info_music");
    EXPECT_TRUE(listen.empty() || listen.back().target.find("1000125") != std::string::npos);
}

TEST_F(MainPagesTest, HomeTapsOpenTheVideoPlayerAndTheCharts) {
    tapItem(home->videoHotGrid(), 2);
    auto video = std::dynamic_pointer_cast<PlayerVideoViewController>(topScreen());
    ASSERT_TRUE(video);
    // Compares pointers: the player must hold the very entry from the home list, with the three
    // hot videos as its queue.
    EXPECT_EQ(video->songEntity, home->videosHot()[2]);
    EXPECT_EQ(video->listentType, ListentType::clickItemVideoHavePlaylist);
    EXPECT_EQ(video->trackList.size(), 3u);
    backToMain();

    // Tile index and the chart category it must open. The tiles cover 3, 4, 6 and 7; category 5
    // belongs to the charts' more button, tested below.
    const std::vector<std::pair<long, std::string>> charts{{0, "3"}, {1, "4"}, {2, "6"}, {3, "7"}};
    for (const auto& [tile, catId] : charts) {
        tapItem(home->chartGrid(), tile);
        auto screen = std::dynamic_pointer_cast<BXHViewController>(topScreen());
        ASSERT_TRUE(screen) << "tile " << tile;
        EXPECT_EQ(screen->catIdActive, catId);
        backToMain();
    }
    EXPECT_TRUE(homeEvents().empty()) << "tile taps send no event";
}

TEST_F(MainPagesTest, MoreButtonsMoveThePagerOrOpenAScreenAndRecordTheirEvent) {
    struct Case {
        // A pointer to the handler, which lets the table name a button's action; the loop calls it
        // on the home page directly and taps nothing.
        void (TabHomeViewController::*button)(UIButton&);
        // Stays 0 for the two buttons that push a screen, because the pager underneath does not
        // move.
        int page;             // the pager's page after it, when it stays on the main pager
        const char* chartId;  // the charts it opens, or none
        bool videoClips;      // it opens the video clips
        const char* action;
    };
    const std::vector<Case> cases{
        {&TabHomeViewController::btnMoreSongNewTouchUpInside, 3, nullptr, false,
         "Hành động xem thêm ở bài hát mới nhất"},
        {&TabHomeViewController::btnAlbumNew, 2, nullptr, false, "Hành động xem thêm ở Album mới"},
        {&TabHomeViewController::btnTopicMoreTouchUpInside, 1, nullptr, false, "Hành động xem thêm ở Chủ đề"},
        {&TabHomeViewController::btnBXHTouchUpInside, 0, "5", false, "Hành động xem thêm ở BXH"},
        {&TabHomeViewController::btnVideoHotMoreTouchUpInside, 0, nullptr, true,
         "Hành động xem thêm ở Video hot"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.action);
        // Starts from the home page each time, so a changed index can only come from this button.
        showPage(0);
        // The handler takes its sender by reference, so a button made on the spot is enough.
        UIButton sender;
        ((*home).*c.button)(sender);
        settle();
        EXPECT_EQ(main->parentTabViewController->currentIndex(), c.page);
        if (c.chartId) {
            auto charts = std::dynamic_pointer_cast<BXHViewController>(topScreen());
            ASSERT_TRUE(charts);
            EXPECT_EQ(charts->catIdActive, c.chartId);
        }
        if (c.videoClips) {
            auto category = std::dynamic_pointer_cast<CategoryViewController>(topScreen());
            ASSERT_TRUE(category);
            EXPECT_EQ(category->menuValue, "1");
            // The same videos as the menu's Video Clip.
            auto first = std::dynamic_pointer_cast<TabSongViewController>(category->tabViewController.at(0));
            ASSERT_TRUE(first);
            // The screen is pushed before its rows are there, so the check of their category has
            // to wait for the reply.
            ASSERT_TRUE(waitFor([&] { return !first->songEntityArray.empty(); }, "the videos"));
            for (const auto& video : first->songEntityArray)
                EXPECT_EQ(video->catId, "1") << video->musicTitle;
        }
        ASSERT_FALSE(homeEvents().empty());
        // Events of the earlier cases are still in the list, which is why the last one is
        // compared.
        EXPECT_EQ(homeEvents().back(), c.action);
        backToMain();
    }
}

TEST_F(MainPagesTest, ThePageControlAndSwipesMoveTheSliderTogether) {
    auto slider = home->sliderView();
    auto control = home->sliderPageControl();
    // The distance between two slides at width 375: a tile of 277 and a gap of 10 make 287.
    const CGFloat step = 277 + 10;
    // The inset centres a slide: (375 - 277) / 2 = 49. Slide n therefore rests at n * 287 - 49,
    // which is 238 for the second and 812 for the fourth.
    const CGFloat inset = slider->contentInset().left;
    EXPECT_DOUBLE_EQ(inset, (375 - 277) / 2.0);

    const CGPoint centre = TouchInjector::centerInWindow(control);
    TouchInjector::tap(CGPoint{centre.x + 60, centre.y});  // the right half: one on
    settle();
    EXPECT_EQ(control->currentPage(), 1);
    EXPECT_DOUBLE_EQ(slider->contentOffset().x, step - inset);

    home->moveSlider(3);
    settle();
    EXPECT_DOUBLE_EQ(slider->contentOffset().x, 3 * step - inset);
    // Set back to 0 so that the 2 expected below can only come from the slider settling at 2 * 287
    // - 49 = 525.
    control->setCurrentPage(0);
    slider->setContentOffset({2 * step - inset, 0});
    slider->simulateEndDecelerating();
    EXPECT_EQ(control->currentPage(), 2) << "a slider that settles marks its page";
}

// Pulling any page: not far enough does nothing; far enough begins the indicator, whose spinner turns,
// and settling 60 points down reloads the three lists, whose home reply ends the indicator and stops
// the spinner.
TEST_F(MainPagesTest, PullingAnyPageReloadsTheMainPager) {
    struct Page {
        const char* name;
        std::function<std::shared_ptr<UIScrollView>()> scroll;
        std::shared_ptr<UIRefreshControl> control;
    };
    // The order must match the pager, since the loop uses the position in this list as the page to
    // show.
    const std::vector<Page> pages{
        {"home", [&] { return home->scrollView.lock(); }, home->refreshControl},
        {"topics", [&] { return std::static_pointer_cast<UIScrollView>(topics->topicTable()); },
         topics->refreshControl},
        {"albums", [&] { return albums->scrollView.lock(); }, albums->refreshControl},
        {"songs", [&] { return std::static_pointer_cast<UIScrollView>(songs->songNewTable()); },
         songs->refreshControl},
    };
    for (std::size_t i = 0; i < pages.size(); ++i) {
        SCOPED_TRACE(pages[i].name);
        showPage(static_cast<int>(i));
        auto scroll = pages[i].scroll();
        stub->clearRequests();
        // First a pull of 80 points from the top, too short to begin a refresh.
        scroll->setContentOffset({0, 0});
        scroll->simulateBeginDragging();
        scroll->simulateDragMove({0, 80});
        scroll->simulateEndDragging();
        EXPECT_FALSE(pages[i].control->isRefreshing());
        // Brings the page back to rest at the top, so the second pull is measured from zero and
        // not from what the first one left.
        scroll->setContentOffset({0, 0});
        scroll->simulateEndDecelerating();
        scroll->simulateBeginDragging();
        scroll->simulateDragMove({0, 120});
        scroll->simulateEndDragging();
        EXPECT_TRUE(pages[i].control->isRefreshing());
        const auto spinner = findView<UIActivityIndicatorView>(pages[i].control);
        ASSERT_TRUE(spinner) << "the refresh control's spinner";
        EXPECT_TRUE(spinner->isAnimating());
        // The drag only starts the indicator; the reload begins when the page comes to rest 60
        // points down, so that resting place is set by hand.
        scroll->setContentOffset({0, -60});
        scroll->simulateEndDecelerating();
        EXPECT_TRUE(spinner->isAnimating()) << "while the lists reload";
        // Any one of the pages must bring new requests for home, albums and topics, not just for
        // its own list.
        for (const char* path : {"/api/home", "/api/album.php", "/api/chu-de/danh-sach-chu-de"})
            EXPECT_FALSE(sentTo(path).empty()) << path;
        // The end depends on a reply from the stub, so it is waited for; the spinner must have
        // stopped along with the control.
        EXPECT_TRUE(waitFor([&] { return !pages[i].control->isRefreshing(); }, "the end of the refresh"));
        EXPECT_FALSE(spinner->isAnimating());
    }
}

// --- New albums ------------------------------------------------------------------------------------------

class AlbumPageTest : public MainPagesTest {
  protected:
    // One number per region, in the order Vietnam, US-UK, China, Korea, Japan.
    std::vector<std::size_t> rowSizes() const {
        std::vector<std::size_t> sizes;
        for (const auto& row : albums->albumsNew())
            sizes.push_back(row.size());
        return sizes;
    }
    // A new page on the main pager that has been handed nothing yet.
    void freshPage() {
        // Replaces the fixture's pointer, so rowSizes and handOver now work on this page. It is
        // not in the pager and gets no size from it, hence the frame set by hand.
        albums = make<TabAlbumNewViewController>(
            main, std::make_shared<TabEntity>("Album mới", "album", 2, "", ""));
        albums->loadViewIfNeeded();
        albums->view()->setFrame({0, 0, 375, 600});
        albums->view()->layoutIfNeeded();
    }
    // Hands `entity` over as the pager does: the album page's reply is the one it keeps.
    void handOver(const std::shared_ptr<HomeEntity>& entity, bool albumPage) {
        // Stored on the parent before the hand-over, so a page that looks there during
        // onloadDataFinish finds the new reply.
        if (albumPage)
            main->homeEntityAlbumAll = entity;
        albums->onloadDataFinish(entity);
    }
};

TEST_F(AlbumPageTest, BothRepliesInEitherOrderFillTheFiveRows) {
    // The stub's replies, in whichever order they came.
    const auto stubRows = rowSizes();
    // The first two regions come with both replies, so their sizes are left out here; China, Korea
    // and Japan come with the album reply alone.
    EXPECT_EQ(std::vector<std::size_t>(stubRows.begin() + 2, stubRows.end()),
              (std::vector<std::size_t>{1, 2, 1}));
    const auto homeReply =
        reply(R"({"album_cat_new_vn": )" + entries(4) + R"(, "album_cat_new_us_uk": )" + entries(2) + "}");
    const auto albumReply =
        reply(R"({"album_cat_new_vn": )" + entries(3) + R"(, "album_cat_new_us_uk": )" + entries(1) +
              R"(, "album_cat_new_china": )" + entries(1) + R"(, "album_cat_new_k_pop": )" + entries(2) +
              R"(, "album_cat_new_japan": )" + entries(5) + "}");
    for (const bool albumFirst : {false, true}) {
        SCOPED_TRACE(albumFirst ? "album page first" : "home first");
        freshPage();
        // With albumFirst set, the album reply goes first and the home reply second; otherwise the
        // other way round. The flag passed along marks the album reply in both orders.
        handOver(albumFirst ? albumReply : homeReply, albumFirst);
        handOver(albumFirst ? homeReply : albumReply, !albumFirst);
        const auto sizes = rowSizes();
        EXPECT_EQ(std::vector<std::size_t>(sizes.begin() + 2, sizes.end()),
                  (std::vector<std::size_t>{1, 2, 5}));
        // Which reply fills the first two rows is left open; it is enough that neither ends up
        // empty.
        EXPECT_TRUE(std::none_of(sizes.begin(), sizes.end(), [](std::size_t n) { return n == 0; }));
        for (std::size_t row = 0; row < sizes.size(); ++row)
            EXPECT_EQ(albums->albumRow(row)->numberOfItemsInSection(0), static_cast<long>(sizes[row]));
    }
}

TEST_F(AlbumPageTest, AMissingRegionShowsNoTilesAndTapsThereDoNothing) {
    freshPage();
    albums->onloadDataFinish(reply(R"({"album_cat_new_china": )" + entries(3) + "}"));
    EXPECT_EQ(rowSizes(), (std::vector<std::size_t>{0, 0, 3, 0, 0}));
    albums->onloadDataFinish(
        reply(R"({"album_cat_new_vn": )" + entries(2) + R"(, "album_cat_new_us_uk": )" + entries(1) + "}"));
    // These replies skip handOver, so neither is the one the main controller keeps. The second
    // then replaces the first entirely, and the three Chinese albums are gone.
    EXPECT_EQ(rowSizes(), (std::vector<std::size_t>{2, 1, 0, 0, 0}));
    auto chinese = albums->albumRow(2);
    EXPECT_EQ(chinese->numberOfItemsInSection(0), 0);
    player->calls.clear();
    // Called directly because there is no cell to tap: item 0 of an empty row and item 7 of a row
    // with two albums. Both must be refused before an entry is read.
    albums->didSelectItemAt(*chinese, IndexPath{0, 0});
    albums->didSelectItemAt(*albums->albumRow(0), IndexPath{0, 7});
    settle();
    EXPECT_TRUE(player->calls.empty());
    EXPECT_TRUE(sentTo("/api/nghe-album_info_id").empty());
}

TEST_F(AlbumPageTest, AWrappingTitleMakesItsRowOneLineTaller) {
    albums->onloadDataFinish(
        reply(R"({"album_cat_new_vn": [{"music_album": "Một"}], "album_cat_new_us_uk": [{"music_album": )"
              R"("Một tên album dài đến mức phải xuống dòng"}]})"));
    // The tile height at width 375 when the title fits on one line, the same 203 as in the home
    // page's base tile.
    const CGFloat oneLine = albums->albumTileSizes()[0].height;
    EXPECT_EQ(oneLine, 203);
    EXPECT_GT(albums->albumTileSizes()[1].height, oneLine);
    // The size is worked out per row: the long US-UK title raises its own row's constraint and
    // leaves the Vietnamese row at 203.
    EXPECT_EQ(albums->albumRowHeight(1)->constant(), albums->albumTileSizes()[1].height);
}

TEST_F(AlbumPageTest, AKoreanAlbumTapPlaysTheAlbum) {
    showPage(2);
    // Row 3 is Korea, for which the stub sends two albums, so item 1 below exists.
    auto korean = albums->albumRow(3);
    albums->scrollView.lock()->setContentOffset({0, korean->frame().origin.y - 100});
    app->window->layoutIfNeeded();
    // The row is a collection of its own inside the scrolled page and is laid out as well, so that
    // its cells exist.
    korean->layoutIfNeeded();
    auto cell = korean->cellForItem(IndexPath{0, 1});
    ASSERT_TRUE(cell);
    TouchInjector::tap(cell);
    settle();
    EXPECT_EQ(sentTo("/api/nghe-album_info_id").size(), 1u);
    EXPECT_TRUE(waitFor([&] { return !player->calls.empty(); }, "the player"));
}

// --- New songs and topics ----------------------------------------------------------------------------------

TEST_F(MainPagesTest, TheNewSongsPageLeavesOutVideosAndKeepsItsRowsWithoutAList) {
    EXPECT_EQ(songs->songsNew().size(), 5u) << "the stub's six entries hold one video";
    songs->onloadDataFinish(reply(R"({"music_new_tab": )" + entries(10, {2, 5, 9}) + "}"));
    // Ten entries less the videos 2, 5 and 9 leave seven.
    EXPECT_EQ(ids(songs->songsNew()), (std::vector<std::string>{"1", "3", "4", "6", "7", "8", "10"}));
    // This reply has a list for the home page but no music_new_tab, so the seven rows from before
    // must stay.
    songs->onloadDataFinish(reply(R"({"music_new_home": )" + entries(2) + "}"));
    EXPECT_EQ(songs->songsNew().size(), 7u);

    showPage(3);
    stub->clearRequests();
    // Row 3 is the fourth song left after the videos are dropped, which has id 6 and not 4.
    tapRow(songs->songNewTable(), 3);
    const auto listen = sentTo("/api/listen_info_music");
    ASSERT_EQ(listen.size(), 1u);
    EXPECT_NE(listen[0].target.find("music_id=6"), std::string::npos);
    EXPECT_TRUE(waitFor([&] { return !player->calls.empty(); }, "the player"));
}

TEST_F(MainPagesTest, TopicPicturesAreEncodedOnceAndABlankOneLoadsNothing) {
    struct Case {
        std::string image;
        std::optional<std::string> url;
    };
    // A space becomes %20 and a Vietnamese letter the escapes of its UTF-8 bytes. An existing %20
    // is kept, not turned into %2520, while a percent sign that begins no escape becomes %25. Text
    // that is empty or just white space gives no URL.
    const std::vector<Case> cases{
        {"https://media.lyravontel.vn/topic/nhac tre.jpg",
         "https://media.lyravontel.vn/topic/nhac%20tre.jpg"},
        {"https://media.lyravontel.vn/topic/nhạc.jpg", "https://media.lyravontel.vn/topic/nh%E1%BA%A1c.jpg"},
        {"https://media.lyravontel.vn/topic/nhac%20tre.jpg",
         "https://media.lyravontel.vn/topic/nhac%20tre.jpg"},
        {"https://media.lyravontel.vn/topic/100%.jpg", "https://media.lyravontel.vn/topic/100%25.jpg"},
        {"  \n", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.image);
        auto url = TopicImage::url(c.image);
        // Compares optionals, so a missing URL and a wrong one both fail.
        EXPECT_EQ(url ? std::optional(url->absoluteString()) : std::nullopt, c.url);
    }

    // On the topics page: a blank picture shows the default artwork without a request.
    auto topic = [](const std::string& label, const std::string& image) {
        auto t = std::make_shared<TopicEntity>();
        t->keyUrl = label;
        t->label = label;
        t->image = image;
        return t;
    };
    // Already encoded, so the address the loader gets must be the same text, without a second
    // round of encoding.
    const std::string encoded = stub->baseUrl() + "media-host/topic/a%20b.jpg";
    topics->onloadDataFinish(
        std::vector<std::shared_ptr<TopicEntity>>{topic("Trống", " "), topic("Có", encoded)});
    showPage(1);
    auto table = topics->topicTable();
    auto blank = std::dynamic_pointer_cast<TopicTableViewCell>(table->cellForRow(IndexPath{0, 0}));
    auto shown = std::dynamic_pointer_cast<TopicTableViewCell>(table->cellForRow(IndexPath{0, 1}));
    ASSERT_TRUE(blank && shown);
    auto loader = ImageLoader::RemoteImageLoader::shared();
    // The loader has no address noted for this image view, which shows that no download was
    // started for the blank picture.
    EXPECT_FALSE(loader->imageURL(blank->imgTopic.lock()));
    EXPECT_EQ(blank->imgTopic.lock()->image(), Constants::defaultSongImage());
    EXPECT_EQ(loader->imageURL(shown->imgTopic.lock()), encoded);
}

// A topic tile of the home page and a row of the topics page open the topic's playlists, even for a
// blank key; a tile beyond the list opens nothing.
TEST_F(MainPagesTest, TopicsOpenTheirPlaylists) {
    auto topic = std::make_shared<TopicEntity>();
    topic->label = "Không khoá";
    // Changes the topics page alone; the home tiles keep the replies' topics. Home tile 1 and
    // topics row 0 therefore stand for the same topic.
    topics->onloadDataFinish(std::vector<std::shared_ptr<TopicEntity>>{main->topics()[1], topic});
    struct Case {
        const char* what;
        std::function<void()> tap;
        std::string themeId;
    };
    const std::vector<Case> cases{
        {"home tile", [&] { tapItem(home->topicRow(), 1); }, "bolero-tru-tinh"},
        {"topics row",
         [&] {
             showPage(1);
             tapRow(topics->topicTable(), 0);
         },
         "bolero-tru-tinh"},
        {"blank key",
         [&] {
             showPage(1);
             tapRow(topics->topicTable(), 1);
         },
         ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        c.tap();
        auto screen = std::dynamic_pointer_cast<PlaylistOfflineViewController>(topScreen());
        ASSERT_TRUE(screen);
        EXPECT_EQ(screen->playlistType, PlaylistType::topic);
        EXPECT_EQ(screen->themeId, c.themeId);
        backToMain();
        // Puts the pager back on the home page, so the next case starts from the same place.
        showPage(0);
    }
    // Index 9 is beyond both lists. No such cell exists to be tapped, so the selection methods are
    // called directly.
    home->didSelectItemAt(*home->topicRow(), IndexPath{0, 9});
    topics->didSelectRowAt(*topics->topicTable(), IndexPath{0, 9});
    settle();
    EXPECT_EQ(topScreen(), main);
}

// A topic closed before its playlists arrive takes its loading indicator with it: nothing stays turning
// over the topics page, and the row under the middle of the screen opens its own topic.
TEST_F(MainPagesTest, ATopicClosedBeforeItsPlaylistsArriveLeavesNothingOverThePage) {
    const auto& listed = main->topics();
    ASSERT_GE(listed.size(), 2u);
    // Holds the reply back well beyond the steps below, so the screen is closed while its load is
    // still under way.
    stub->setFault("GET", "/api/chu-de/" + listed[0]->keyUrl, stub::Fault::delay(60));
    // The indicator hangs on the navigation controller's view, not on the topic screen's own, so
    // popping the screen does not by itself take it away.
    const auto navigation = app->rootViewController->view();
    showPage(1);
    tapRow(topics->topicTable(), 0);
    ASSERT_TRUE(std::dynamic_pointer_cast<PlaylistOfflineViewController>(topScreen()));
    EXPECT_TRUE(HUD::ToastManager::shared().toastActivity(navigation)) << "the load shows its indicator";

    backToMain();
    showPage(1);
    EXPECT_FALSE(HUD::ToastManager::shared().toastActivity(navigation));
    // A different row from the first tap, so the themeId below shows that this tap opened its own
    // topic.
    tapRow(topics->topicTable(), 1);
    auto screen = std::dynamic_pointer_cast<PlaylistOfflineViewController>(topScreen());
    ASSERT_TRUE(screen) << "the tap in the middle of the page opened nothing";
    EXPECT_EQ(screen->themeId, listed[1]->keyUrl);
    // Lets go of the reply held since the start, so that it does not outlast the test.
    stub->releaseHeldReplies();
}

// A screen opened over one whose load is on its way lies under no indicator of that load, so that a tap in
// its middle reaches it; back on top, the screen shows its indicator again until its reply comes.
TEST_F(MainPagesTest, AScreenOverOneStillLoadingIsFreeOfItsIndicator) {
    const auto& listed = main->topics();
    ASSERT_FALSE(listed.empty());
    stub->setFault("GET", "/api/chu-de/" + listed[0]->keyUrl, stub::Fault::delay(60));
    const auto navigation = app->rootViewController->view();
    // Asks afresh at each call, because the indicator comes and goes as screens are pushed and
    // popped.
    const auto indicator = [&] { return HUD::ToastManager::shared().toastActivity(navigation) != nullptr; };
    showPage(1);
    tapRow(topics->topicTable(), 0);
    auto topic = std::dynamic_pointer_cast<PlaylistOfflineViewController>(topScreen());
    ASSERT_TRUE(topic);
    EXPECT_TRUE(indicator()) << "the load shows its indicator";

    // A plain screen with no load of its own, so an indicator seen now could only belong to the
    // topic beneath it.
    app->rootViewController->pushViewController(UIKit::make<BaseViewController>(), false);
    settle();
    EXPECT_FALSE(indicator()) << "the screen on top is free of the load under it";
    app->rootViewController->popViewController(false);
    settle();
    ASSERT_EQ(topScreen(), topic);
    EXPECT_TRUE(indicator()) << "the load still on its way shows again";

    // The fault is removed first, so that no later request is delayed; then the held reply is
    // sent, and its arrival must take the indicator away.
    stub->clearFaults();
    stub->releaseHeldReplies();
    EXPECT_TRUE(waitFor([&] { return !indicator(); }, "the reply"));
}

// A chart banner whose address forms no URL shows the placeholder, not the chart's picture before; a
// blank entry shows the placeholder and empty texts.
TEST_F(MainPagesTest, TilesShowThePlaceholderForUnusableText) {
    auto grid = home->chartGrid();
    reveal(grid);
    auto chart = std::dynamic_pointer_cast<BXHCollectionViewCell>(grid->cellForItem(IndexPath{0, 0}));
    ASSERT_TRUE(chart);
    auto banner = chart->bannerView();
    auto loader = ImageLoader::RemoteImageLoader::shared();
    // Checks that the banner has a picture to begin with; otherwise finding none after configure
    // would prove nothing.
    const auto shown = loader->imageURL(banner);
    EXPECT_EQ(shown, stub->baseUrl() + "images/bxh/BXH_Vietnam_245x140.png");
    chart->configure(BXHEntity("VIỆT NAM", "vietnam", "", "http://[không hợp lệ", 0));
    EXPECT_FALSE(loader->imageURL(banner));
    EXPECT_EQ(banner->image(), Constants::defaultSongImage());
    EXPECT_EQ(chart->nameLabel()->text(), "VIỆT NAM");

    auto slider =
        std::dynamic_pointer_cast<SliderCollectionViewCell>(home->sliderView()->cellForItem(IndexPath{0, 0}));
    ASSERT_TRUE(slider);
    slider->configure(std::make_shared<SongEntity>());
    // value_or accepts a label without text as well as one with empty text, since both look the
    // same on screen.
    EXPECT_EQ(slider->lblSongName.lock()->text().value_or(""), "");
    EXPECT_EQ(slider->lblMusicBitrate.lock()->text().value_or(""), "");
    EXPECT_EQ(slider->imgSong.lock()->image(), Constants::defaultSongImage());
}

TEST_F(MainPagesTest, TheTopicsPageTakesOnlyTopicListsAndKeepsItsInsets) {
    EXPECT_EQ(topics->topics().size(), 3u);
    // A home reply is of another type than a topic list, so the page ignores it and keeps its
    // three topics.
    topics->onloadDataFinish(reply("{}"));
    EXPECT_EQ(topics->topics().size(), 3u);
    // An empty list of the right type is taken over and clears the table, in contrast to the reply
    // above.
    topics->onloadDataFinish(std::vector<std::shared_ptr<TopicEntity>>{});
    auto table = topics->topicTable();
    EXPECT_EQ(table->numberOfRowsInSection(0), 0);
    // The 10 points above and below the rows must remain even when the table has none.
    EXPECT_EQ(table->contentInset(), (UIEdgeInsets{10, 0, 10, 0}));
}

}  // namespace
}  // namespace lvt::testing
