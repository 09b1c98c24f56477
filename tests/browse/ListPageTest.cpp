// The list page in a host screen of the running app against the stub: where its rows come from, how
// they are numbered and filtered, what a tap plays or opens, pulling to refresh, counting pages and the
// drawer's pan gesture.

#include <gtest/gtest.h>

#include "BrowseFixture.h"
#include "browse/SongTypeThreeTableViewCell.h"
#include "browse/TabSongViewController.h"
#include "database/OfflineSongService.h"
#include "players/PlayerVideoViewController.h"
#include "shell/LeftMenuViewController.h"
#include "ui/ProcessView.h"

namespace lvt::testing {
namespace {

using namespace UIKit;
using LayoutId = ConstantsLayoutId::LayoutId;

// Puts a song list page into the fixture's host screen, gives it rows through onloadDataFinish or
// lets it load its own, and then checks songEntityArray, the table, the stub's requests and the
// calls the player recorded. page() opens the page in the running app. Tests that call the page's
// methods directly often build it with make and loadViewIfNeeded instead. The page's source must
// be settled before its view loads: songPageDevice is set and stored songs are inserted first. The
// stub and the player keep their records during a test, so tests with several cases clear them in
// between.
class ListPageTest : public BrowseTest {
  protected:
    std::shared_ptr<TabSongViewController> page(LayoutId layout, ListentType type, int position = 0,
                                                SongPageDevice device = SongPageDevice::offline) {
        auto p = make<TabSongViewController>(
            host, std::make_shared<TabEntity>("Trang", "trang", position, "", ""), layout, type);
        // Set before open(), so the page already knows its source when its view loads; the
        // favourites test shows that loading the view is enough to start the request.
        p->songPageDevice = device;
        open(p);
        return p;
    }

    // Reads the numbers from the entries themselves and not from the cells, so rows that are off
    // screen are covered too.
    static std::vector<std::string> positions(const TabSongViewController& p) {
        std::vector<std::string> list;
        for (const auto& s : p.songEntityArray) {
            list.push_back(s->position);
        }
        return list;
    }

    static std::vector<std::string> ids(const SongList& list) {
        std::vector<std::string> result;
        for (const auto& s : list) {
            result.push_back(s->musicId);
        }
        return result;
    }

    // tableView is a weak pointer and lock() gives an empty result while no table exists, so the
    // page's view must be loaded before this is used.
    static std::shared_ptr<UITableView> table(const TabSongViewController& p) { return p.tableView.lock(); }

    // Taps the row through the table, as a finger would.
    static void tapRow(const TabSongViewController& p, long row) {
        auto t = table(p);
        // Cells come into being during layout. Without this, a table that has just received its
        // rows could have no cell to return.
        t->layoutIfNeeded();
        auto cell = t->cellForRow(IndexPath{0, row});
        // A fatal assertion in a helper returns from the helper alone, so the calling test carries
        // on after a missing row.
        ASSERT_TRUE(cell) << "row " << row << " is not visible";
        TouchInjector::tap(cell);
        settle();
    }

    // The cast gives null when some other screen is on top, so callers assert the result before
    // they read from it.
    std::shared_ptr<PlayerVideoViewController> shownVideo() const {
        return std::dynamic_pointer_cast<PlayerVideoViewController>(
            app->rootViewController->topViewController());
    }

    // Stores two songs and one entry of category "1", which the list page treats as a video. A
    // clickItemMp3 page over this library has two rows and a clickItemVideoSingle page has one.
    void storeSongs() {
        auto offline = OfflineSongService::shared();
        for (const char* title : {"Tải A", "Tải B"}) {
            auto s = song(title);
            s->musicTitle = title;
            offline->insert(*s);
        }
        auto clip = song("Clip", "1");
        clip->musicTitle = "Clip tải về";
        offline->insert(*clip);
    }
};

TEST_F(ListPageTest, HandedRowsAreNumberedBeforeVideosAreDropped) {
    auto chart = page(LayoutId::SONG_TYPE_THREE_TABLEVIEW_CELL, ListentType::clickItemHavePlaylist);
    chart->onloadDataFinish(songs(12));
    EXPECT_EQ(positions(*chart), (std::vector<std::string>{"01", "02", "03", "04", "05", "06", "07", "08",
                                                           "09", "10", "11", "12"}));
    auto t = table(*chart);
    t->layoutIfNeeded();
    // The cast also checks that the layout id chose this cell class, as another kind of cell would
    // give null.
    auto first = std::dynamic_pointer_cast<SongTypeThreeTableViewCell>(t->cellForRow(IndexPath{0, 0}));
    ASSERT_TRUE(first);
    EXPECT_NE(t->dump().find("01"), std::string::npos);
    // The table keeps cells for the rows in view, so the twelfth row is scrolled into view before
    // its number is looked for.
    t->scrollToRow(IndexPath{0, 11}, UITableViewScrollPosition::bottom, false);
    t->layoutIfNeeded();
    EXPECT_NE(t->dump().find("12"), std::string::npos);

    for (LayoutId layout :
         {LayoutId::SONG_TYPE_TWO_TABLEVIEW_CELL, LayoutId::SONG_TYPE_THREE_TABLEVIEW_CELL}) {
        // Entries 2 and 4 become videos. The numbers 01 to 05 are given first and the videos
        // removed afterwards, which leaves the gaps in 01, 03, 05; numbering after the removal
        // would give 01, 02, 03.
        auto mixed = songs(5);
        mixed[1]->catId = "1";
        mixed[3]->catId = "1";
        auto p = make<TabSongViewController>(host, nullptr, layout, ListentType::clickItemSingle);
        p->loadViewIfNeeded();
        p->onloadDataFinish(mixed);
        EXPECT_EQ(positions(*p), (std::vector<std::string>{"01", "03", "05"}));
    }
}

TEST_F(ListPageTest, HandOverOfAnythingButASongListIsIgnored) {
    auto p = page(LayoutId::SONG_TYPE_TWO_TABLEVIEW_CELL, ListentType::clickItemSingle);
    p->onloadDataFinish(songs(3));
    // A single song and a null home entity are both of another type than SongList, so the three
    // rows from the first hand-over stay.
    p->onloadDataFinish(songs(1).front());
    p->onloadDataFinish(std::shared_ptr<HomeEntity>());
    EXPECT_EQ(p->songEntityArray.size(), 3u);

    app->processView->showLoading("");
    // An empty SongList is still a list: it is accepted, clears the three rows and ends the
    // loading indicator, unlike the two hand-overs above.
    p->onloadDataFinish(SongList{});
    EXPECT_EQ(table(*p)->numberOfRowsInSection(0), 0);
    settle();
    EXPECT_EQ(ProcessView::sharedHud(), nullptr) << "the list hides the shared loading indicator";

    // A message another screen put up just before stays its own time.
    app->processView->showMessage("Xóa bài hát thành công!", false, 0, 2);
    // Kept so that the check after the hand-over compares the object itself; a new message with
    // the same text would not pass.
    auto toast = ProcessView::sharedHud();
    p->onloadDataFinish(songs(2));
    EXPECT_EQ(ProcessView::sharedHud(), toast);
    EXPECT_EQ(toast->state(), HUD::HUDView::State::visible);
    // Waits longer than the message's own time, to show that it still goes away by itself after
    // the page left it alone.
    settle(2.5);
    EXPECT_NE(toast->state(), HUD::HUDView::State::visible);
}

TEST_F(ListPageTest, StoredListsComeFromTheLibraryWhateverIsHanded) {
    // The library is filled before the page opens, because the page reads it while loading.
    storeSongs();
    auto songsPage = page(LayoutId::SONG_TYPE_OFFLINE_TABLEVIEW_CELL, ListentType::clickItemMp3);
    // These five songs must leave no trace: with the offline layout the rows are those of the
    // library.
    songsPage->onloadDataFinish(songs(5));
    std::vector<std::string> titles;
    for (const auto& s : songsPage->songEntityArray) {
        titles.push_back(s->musicTitle);
    }
    // Sorted because the order in which the library returns its songs is not part of this check.
    std::sort(titles.begin(), titles.end());
    EXPECT_EQ(titles, (std::vector<std::string>{"Tải A", "Tải B"}));

    // The same library seen through the video play type. Nothing is handed over here, so loading
    // the view alone must bring the clip.
    auto videos = make<TabSongViewController>(host, nullptr, LayoutId::SONG_TYPE_OFFLINE_TABLEVIEW_CELL,
                                              ListentType::clickItemVideoSingle);
    videos->loadViewIfNeeded();
    settle();
    ASSERT_EQ(videos->songEntityArray.size(), 1u);
    EXPECT_EQ(videos->songEntityArray[0]->musicTitle, "Clip tải về");
}

TEST_F(ListPageTest, FavouritesAndHistoryNeedASignedInUser) {
    struct Case {
        SongPageDevice device;
        ListentType type;
        const char* path;
    };
    // The device chooses between favourites and history, and for favourites the play type chooses
    // between the music and the video address.
    const Case cases[] = {
        {SongPageDevice::like, ListentType::clickItemMp3, "/api/user/music_favourite"},
        {SongPageDevice::like, ListentType::clickItemVideoSingle, "/api/user/video_favourite"},
        {SongPageDevice::history, ListentType::clickItemMp3, "/api/music/history_listen"}};
    // The signed-out round has to come first, since signIn() lasts for the rest of the test.
    for (bool signedIn : {false, true}) {
        if (signedIn) {
            signIn();
        }
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.path) + (signedIn ? " signed in" : ""));
            // Requests pile up in the stub, so without this a case could pass or fail on what an
            // earlier one sent.
            stub->clearRequests();
            auto p = make<TabSongViewController>(host, nullptr, LayoutId::SONG_TYPE_OFFLINE_TABLEVIEW_CELL,
                                                 c.type);
            p->songPageDevice = c.device;
            p->loadViewIfNeeded();
            settle();
            if (!signedIn) {
                EXPECT_TRUE(sentTo(c.path).empty());
                EXPECT_TRUE(p->songEntityArray.empty());
                continue;
            }
            // The rows come with the reply, so the request has reached the stub by then.
            EXPECT_TRUE(waitFor([&] { return !p->songEntityArray.empty(); }, "the rows"));
            const auto asked = sentTo(c.path);
            ASSERT_FALSE(asked.empty());
            EXPECT_EQ(asked[0].queryValue("sid"), "sid-42");
            EXPECT_EQ(table(*p)->numberOfRowsInSection(0), static_cast<long>(p->songEntityArray.size()));
        }
    }
}

TEST_F(ListPageTest, TapsPlayByThePagesPlayType) {
    auto queue = page(LayoutId::SONG_TYPE_THREE_TABLEVIEW_CELL, ListentType::clickItemHavePlaylist);
    queue->onloadDataFinish(songs(4));
    // Row 2 holds the song with id 3. The queue becomes the whole page of four songs, while
    // details are requested for the tapped song alone.
    tapRow(*queue, 2);
    ASSERT_TRUE(
        waitFor([&] { return !player->calls.empty() && player->track_list.size() == 4; }, "the queue"));
    EXPECT_EQ(ids(player->track_list), (std::vector<std::string>{"1", "2", "3", "4"}));
    // The first number in the recorded call is the length of the queue, here the four songs of the
    // page.
    EXPECT_NE(std::find(player->calls.begin(), player->calls.end(), "setTrackList 4 7"), player->calls.end());
    auto asked = sentTo("/api/listen_info_music");
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_NE(asked[0].target.find("music_id=3"), std::string::npos);

    player->calls.clear();
    auto artists = make<TabSongViewController>(host, nullptr, LayoutId::SINGER_ONLINE_TABLE_VIEW_CELL,
                                               ListentType::clickItemSinger);
    artists->loadViewIfNeeded();
    auto artist = song("");
    // With both ids blank, artistId is the one value left that can lead to the recorded
    // "loadArtistSongs 2001".
    artist->id = "";
    artist->musicId = "";
    artist->artistId = "2001";
    artists->onloadDataFinish(SongList{artist});
    artists->didSelectRowAt(*table(*artists), IndexPath{0, 0});
    settle();
    EXPECT_NE(std::find(player->calls.begin(), player->calls.end(), "loadArtistSongs 2001"),
              player->calls.end());

    player->calls.clear();
    // Row 5 lies beyond the list of one artist, so the page must check the index before it reads
    // the entry.
    artists->didSelectRowAt(*table(*artists), IndexPath{0, 5});
    auto orphan = make<TabSongViewController>(nullptr, nullptr, LayoutId::SONG_TYPE_TWO_TABLEVIEW_CELL,
                                              ListentType::clickItemSingle);
    orphan->loadViewIfNeeded();
    orphan->onloadDataFinish(songs(2));
    orphan->didSelectRowAt(*table(*orphan), IndexPath{0, 0});
    settle();
    EXPECT_TRUE(player->calls.empty()) << "a row outside the list, or a page without a parent, plays nothing";
}

TEST_F(ListPageTest, StoredSongTapPlaysThePageAsTheQueue) {
    storeSongs();
    auto p = page(LayoutId::SONG_TYPE_OFFLINE_TABLEVIEW_CELL, ListentType::clickItemMp3);
    // No waiting for a reply is needed here: the queue of two is recorded by the time tapRow has
    // settled.
    tapRow(*p, 1);
    ASSERT_FALSE(player->calls.empty());
    EXPECT_EQ(player->calls.front(), "setTrackList 2 7");
    EXPECT_TRUE(sentTo("/api/listen_info_music").empty()) << "a stored song plays at once";
}

TEST_F(ListPageTest, VideoRowsPushTheVideoPlayer) {
    struct Case {
        ListentType pageType;
        LayoutId layout;
        std::size_t trackList;
        ListentType videoType;
    };
    // The third number is the expected queue length: the single type hands over just the tapped
    // video, the other two hand over all three. On video rows clickItemHavePlaylist turns into
    // clickItemVideoHavePlaylist.
    const Case cases[] = {
        {ListentType::clickItemVideoSingle, LayoutId::VIDEO_TYPE_TWO_TABLEVIEW_CELL, 1,
         ListentType::clickItemVideoSingle},
        {ListentType::clickItemVideoHavePlaylist, LayoutId::VIDEO_TYPE_ONE_TABLEVIEW_CELL, 3,
         ListentType::clickItemVideoHavePlaylist},
        {ListentType::clickItemHavePlaylist, LayoutId::VIDEO_TYPE_ONE_TABLEVIEW_CELL, 3,
         ListentType::clickItemVideoHavePlaylist},
    };
    bool first = true;
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.pageType));
        auto p = make<TabSongViewController>(host, nullptr, c.layout, c.pageType);
        if (first) {
            open(p);
            first = false;
        } else {
            p->loadViewIfNeeded();
        }
        p->onloadDataFinish(songs(3, "1"));
        // songs(3, "1") makes three videos with ids 1 to 3, so row 1 must open the player on id 2.
        p->didSelectRowAt(*table(*p), IndexPath{0, 1});
        settle();
        auto video = shownVideo();
        ASSERT_TRUE(video);
        EXPECT_EQ(video->songEntity->musicId, "2");
        EXPECT_EQ(video->trackList.size(), c.trackList);
        EXPECT_EQ(video->listentType, c.videoType);
        // Popped without animation, so the next case cannot mistake this player for its own.
        app->rootViewController->popViewController(false);
        settle();
    }
    EXPECT_TRUE(player->calls.empty());
}

TEST_F(ListPageTest, PullingDownRefreshesThroughTheParent) {
    auto p = page(LayoutId::SONG_TYPE_TWO_TABLEVIEW_CELL, ListentType::clickItemSingle);
    p->onloadDataFinish(songs(3));
    auto t = table(*p);
    auto pull = [&](CGFloat distance) {
        t->simulateBeginDragging();
        t->simulateDragMove({0, distance});
        t->simulateEndDragging();
    };
    // A pull of 80 points falls short and one of 100 is enough, so the distance that starts a
    // refresh lies between them.
    pull(80);
    EXPECT_FALSE(p->refreshControl->isRefreshing());
    EXPECT_EQ(host->reloads, 0);

    pull(100);
    EXPECT_TRUE(p->refreshControl->isRefreshing());
    EXPECT_EQ(host->reloads, 1) << "the list settles with the control in view, 60 points down";

    // One point short of the 60 at which a settled list reloads: the control stops refreshing and
    // the reload count stays at 1.
    t->setContentOffset({0, -59});
    t->simulateEndDecelerating();
    EXPECT_FALSE(p->refreshControl->isRefreshing());
    EXPECT_EQ(host->reloads, 1);

    // Started by hand to test the settling apart from the drag. At exactly -60 the parent is asked
    // again, which makes two reloads.
    p->refreshControl->beginRefreshing();
    t->setContentOffset({0, -60});
    t->simulateEndDecelerating();
    EXPECT_EQ(host->reloads, 2);
    p->endRefreshing();
    EXPECT_FALSE(p->refreshControl->isRefreshing());
}

TEST_F(ListPageTest, EveryDragEndingAtTheBottomCountsAPage) {
    auto p = page(LayoutId::SONG_TYPE_TWO_TABLEVIEW_CELL, ListentType::clickItemSingle);
    p->onloadDataFinish(songs(30));
    auto t = table(*p);
    t->layoutIfNeeded();
    // A negative distance is a finger moving up. Forty points from the top of thirty rows do not
    // reach the end, so no page is counted.
    t->simulateDrag({0, -40});
    EXPECT_EQ(p->currentIndex, 0) << "the end is not in view";
    // From the very bottom both short drags count, taking currentIndex from 0 to 2; a second drag
    // is not held back because the first has already counted.
    t->setContentOffset(t->maximumContentOffset());
    t->simulateDrag({0, -20});
    t->simulateDrag({0, -20});
    EXPECT_EQ(p->currentIndex, 2);
}

TEST_F(ListPageTest, OnlyTheFirstPageTakesTheDrawersPanGesture) {
    auto pan = app->sideDrawerController()->panGesture();
    ASSERT_TRUE(pan);
    auto second =
        make<TabSongViewController>(host, std::make_shared<TabEntity>("Hai", "hai", 1, "", ""),
                                    LayoutId::SONG_TYPE_TWO_TABLEVIEW_CELL, ListentType::clickItemSingle);
    // The page at position 1 joins the host before the one at position 0 exists, so being first in
    // time does not win the gesture; the tab's position does.
    host->addChild(second);
    auto firstPage = page(LayoutId::SONG_TYPE_TWO_TABLEVIEW_CELL, ListentType::clickItemSingle, 0);
    const auto& firstGestures = firstPage->view()->gestureRecognizers();
    EXPECT_NE(std::find(firstGestures.begin(), firstGestures.end(), pan), firstGestures.end());
    EXPECT_EQ(TabBaseViewController::panGesturePage().lock(), firstPage);
    const auto& secondGestures = second->view()->gestureRecognizers();
    EXPECT_EQ(std::find(secondGestures.begin(), secondGestures.end(), pan), secondGestures.end());
    EXPECT_EQ(firstPage->indicatorInfo().title, "Trang");
    EXPECT_EQ(second->indicatorInfo().title, "Hai");
}

}  // namespace
}  // namespace lvt::testing
