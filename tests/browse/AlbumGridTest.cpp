// The album grid in a host screen of the running app: tile size and placement, online and local
// albums, what a tap plays, hand-overs and page counting.

#include <gtest/gtest.h>

#include "BrowseFixture.h"
#include "browse/AlbumCollectionViewCell.h"
#include "browse/TabAlbumViewController.h"
#include "database/OfflineSongService.h"
#include "database/SongHistoryService.h"

namespace lvt::testing {
namespace {

using namespace UIKit;

// Grids are opened in the fixture's host, filled through onloadDataFinish or from the local song
// stores, and then tapped or dragged. What follows is read from the player's recorded calls, the
// stub's request log and the host's reload count.
class AlbumGridTest : public BrowseTest {
  protected:
    // Both source settings go in before open(), since showing the page loads its view, and a local
    // grid fills its array from them at that point. open() also empties the player's calls and the
    // stub's log, so later checks see only what happened after the grid appeared. It pushes the
    // fixture's single host, so it is meant for one use per test.
    std::shared_ptr<TabAlbumViewController> grid(ListentType type, bool offline = false,
                                                 SongPageDevice device = SongPageDevice::none) {
        auto g = make<TabAlbumViewController>(host, std::make_shared<TabEntity>("Album", "album", 0, "", ""),
                                              type);
        g->isAlbumOffline = offline;
        g->songPageDevice = device;
        open(g);
        return g;
    }

    // Gives each song its own album name from its id, so albums(3) hands over "Album 1" to "Album
    // 3" and makes three tiles.
    SongList albums(int count) const {
        auto list = songs(count);
        for (const auto& a : list) {
            a->musicAlbum = "Album " + a->musicId;
        }
        return list;
    }

    // Writes the same songs to both local stores, so the offline and the history source must show
    // equal albums. The index keeps ids apart within an album: storeAlbum("Tâm 9", 3) stores "Tâm
    // 91", "Tâm 92" and "Tâm 93".
    static void storeAlbum(const std::string& album, int songsInIt) {
        for (int i = 1; i <= songsInIt; ++i) {
            auto s = song(album + std::to_string(i));
            s->musicAlbum = album;
            OfflineSongService::shared()->insert(*s);
            SongHistoryService::shared()->insert(*s);
        }
    }

    // Calls the selection handler itself instead of injecting a touch, so the result does not
    // depend on where the tile lies on the screen.
    static void tapItem(TabAlbumViewController& g, long item) {
        auto collection = g.albumGrid();
        g.didSelectItemAt(*collection, IndexPath{0, item});
        settle();
    }
};

// The widths add up to the 375 points of the host: 16 margin + 166.5 tile + 10 gap + 166.5 tile +
// 16 margin. The height is the tile width plus 66.
TEST_F(AlbumGridTest, TilesAreHalfTheWidthAndAlignedInTwoColumns) {
    auto g = grid(ListentType::clickItemHavePlaylist);
    EXPECT_DOUBLE_EQ(g->albumTileSize().width, 166.5);
    EXPECT_DOUBLE_EQ(g->albumTileSize().height, 232.5);
    g->onloadDataFinish(albums(4));
    auto collection = g->albumGrid();
    // The cells are created during layout, so this has to run before cellForItem is asked for
    // them.
    collection->layoutIfNeeded();
    std::vector<CGRect> frames;
    for (long i = 0; i < 4; ++i) {
        auto cell = collection->cellForItem(IndexPath{0, i});
        ASSERT_TRUE(cell);
        frames.push_back(cell->frame());
    }
    EXPECT_DOUBLE_EQ(frames[0].size.width, 166.5);
    EXPECT_DOUBLE_EQ(frames[0].size.height, 232.5);
    EXPECT_DOUBLE_EQ(frames[0].origin.x, 16);
    // 16 margin + 166.5 first tile + 10 gap = 192.5.
    EXPECT_DOUBLE_EQ(frames[1].origin.x, 192.5);
    EXPECT_DOUBLE_EQ(frames[0].origin.y, frames[1].origin.y);
    EXPECT_DOUBLE_EQ(frames[2].origin.x, 16);
    // Strictly greater, so the rows must have some space between them, but its size is left open.
    EXPECT_GT(frames[2].origin.y, frames[0].origin.y + 232.5);
    auto tile = std::dynamic_pointer_cast<AlbumCollectionViewCell>(collection->cellForItem(IndexPath{0, 1}));
    ASSERT_TRUE(tile);
    // The label shows the album name, not the song's title, which would be "Bài hát 2".
    EXPECT_EQ(tile->lblSongName.lock()->text(), "Album 2");
}

TEST_F(AlbumGridTest, HandOversReplaceTheGridAndOthersAreIgnored) {
    auto g = grid(ListentType::clickItemSingle);
    g->onloadDataFinish(albums(3));
    // A typed null stands for a hand-over of another kind; the three albums from before must
    // survive it. The empty song list below is of the right kind, so it does replace them and
    // leaves no tiles.
    g->onloadDataFinish(std::shared_ptr<HomeEntity>());
    EXPECT_EQ(g->albumEntityArray.size(), 3u);
    g->onloadDataFinish(SongList{});
    EXPECT_EQ(g->albumGrid()->numberOfItemsInSection(0), 0);
}

// The grid is opened with the playlist type on purpose: the player must still be given
// clickItemSingle. Item 1 is the second album, whose song has id "2".
TEST_F(AlbumGridTest, OnlineTapPlaysTheAlbumAsOneEntryWhateverThePageType) {
    auto g = grid(ListentType::clickItemHavePlaylist);
    g->onloadDataFinish(albums(3));
    tapItem(*g, 1);
    ASSERT_TRUE(waitFor([&] { return !player->calls.empty(); }, "the player"));
    EXPECT_EQ(player->listentType, ListentType::clickItemSingle);
    // sentTo() returns once the requests sent so far are answered, so a second request for the
    // same tap would be counted here.
    const auto asked = sentTo("/api/listen_info_music");
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_NE(asked[0].target.find("music_id=2"), std::string::npos);
}

// Two albums are stored, hence two tiles for the offline and the history source. The like source
// yields no local albums, and a tap there must leave the player alone.
TEST_F(AlbumGridTest, LocalAlbumsComeFromTheirSourceAndPlayTheirSongs) {
    storeAlbum("Tâm 9", 3);
    storeAlbum("Chúng ta", 1);
    struct Case {
        SongPageDevice device;
        std::size_t tiles;
        bool plays;
    };
    const Case cases[] = {{SongPageDevice::offline, 2, true},
                          {SongPageDevice::history, 2, true},
                          {SongPageDevice::like, 0, false}};
    bool first = true;
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.device));
        std::shared_ptr<TabAlbumViewController> g;
        // Only the first grid goes through the host, which is already on the navigation
        // afterwards. The later ones just load their view, which is enough to fill their array.
        if (first) {
            g = grid(ListentType::clickItemAlbum, true, c.device);
            first = false;
        } else {
            g = make<TabAlbumViewController>(host, nullptr, ListentType::clickItemAlbum);
            g->isAlbumOffline = true;
            g->songPageDevice = c.device;
            g->loadViewIfNeeded();
        }
        ASSERT_EQ(g->albumEntityArray.size(), c.tiles);
        // The array is empty for this source, so one album is put in by hand to give the tap an
        // item to land on.
        if (c.device == SongPageDevice::like) {
            g->albumEntityArray = albums(1);
        }
        player->calls.clear();
        std::size_t index = 0;
        // Looks the album up by name, so the test does not depend on the order of the tiles. In
        // the like case the single album is "Album 1", the loop runs to the end, and the index
        // falls back to 0.
        while (index < g->albumEntityArray.size() && g->albumEntityArray[index]->musicAlbum != "Tâm 9") {
            ++index;
        }
        if (index == g->albumEntityArray.size()) {
            index = 0;
        }
        tapItem(*g, static_cast<long>(index));
        if (c.plays) {
            ASSERT_FALSE(player->calls.empty());
            // The 3 is the number of songs stored for "Tâm 9"; tapping "Chúng ta" would give 1.
            EXPECT_EQ(player->calls.front(), "setTrackList 3 7");
        } else {
            EXPECT_TRUE(player->calls.empty());
        }
    }
}

TEST_F(AlbumGridTest, DragsAtTheEndCountPagesAndPullingRefreshes) {
    auto g = grid(ListentType::clickItemSingle);
    g->onloadDataFinish(albums(2));
    auto collection = g->albumGrid();
    // Two tiles make one row, far shorter than the page, so a small upward drag already counts as
    // reaching the end. The page number advances, yet no search request is sent.
    collection->simulateDrag({0, -10});
    EXPECT_EQ(g->currentIndex, 1);
    EXPECT_TRUE(sentTo("/api/search").empty());
    // Pulling down by 120 and letting go reaches the host through its refresh protocol. The
    // indicator is ended by an explicit call, as the host merely counts the reload.
    collection->simulateBeginDragging();
    collection->simulateDragMove({0, 120});
    collection->simulateEndDragging();
    EXPECT_EQ(host->reloads, 1);
    g->endRefreshing();
    EXPECT_FALSE(g->refreshControl->isRefreshing());
}

}  // namespace
}  // namespace lvt::testing
