// Pictures of the browse screens with the stub's covers, written to <test folder>/pictures for a person
// to look at; each test checks that its screen drew its rows.

#include <gtest/gtest.h>

#include "BrowseFixture.h"
#include "browse/BXHViewController.h"
#include "browse/CategoryViewController.h"
#include "browse/DetailPlaylistViewController.h"
#include "browse/SearchDetailViewController.h"
#include "browse/SearchViewController.h"
#include "browse/TabAlbumViewController.h"
#include "browse/TabSongViewController.h"
#include "support/OddReplies.h"

namespace lvt::testing {
namespace {

using namespace UIKit;
using LayoutId = ConstantsLayoutId::LayoutId;

class PicturesTest : public BrowseTest {
  protected:
    // The signed-in user's online playlist 77 pushed, once its `count` songs are shown.
    std::shared_ptr<DetailPlaylistViewController> openPlaylist(const std::string& title, std::size_t count) {
        signIn();
        auto playlist = std::make_shared<PlaylistEntity>();
        playlist->playlistId = 77;
        playlist->playlistTitle = title;
        playlist->isPlaylistOnline = true;
        auto detail = make<DetailPlaylistViewController>(playlist, PlaylistType::online);
        app->rootViewController->pushViewController(detail, false);
        EXPECT_TRUE(waitFor([&] { return detail->songEntityArray.size() == count; }, "the songs"));
        settle(2);
        return detail;
    }
};

TEST_F(PicturesTest, SongAndVideoLists) {
    struct Case {
        const char* name;
        LayoutId layout;
        const char* catId;
    };
    for (const Case& c : {Case{"list-songs", LayoutId::SONG_TYPE_THREE_TABLEVIEW_CELL, "2"},
                          Case{"list-videos", LayoutId::VIDEO_TYPE_ONE_TABLEVIEW_CELL, "1"}}) {
        SCOPED_TRACE(c.name);
        auto page = make<TabSongViewController>(host, nullptr, c.layout, ListentType::clickItemHavePlaylist);
        open(page);
        page->onloadDataFinish(songs(10, c.catId));
        writePicture(c.name);
        EXPECT_GT(page->tableView.lock()->visibleCells().size(), 5u);
        app->rootViewController->popViewController(false);
        settle();
        host = make<HostScreen>();
        host->onRefeshDataProtocol = host;
    }
}

TEST_F(PicturesTest, AlbumGrid) {
    auto grid = make<TabAlbumViewController>(host, nullptr, ListentType::clickItemSingle);
    open(grid);
    auto albums = songs(6);
    for (const auto& a : albums) {
        a->musicAlbum = "Album số " + a->musicId;
    }
    grid->onloadDataFinish(albums);
    writePicture("album-grid");
    EXPECT_EQ(grid->colletionViewAlbum.lock()->visibleCells().size(), 6u);
}

TEST_F(PicturesTest, OnlinePlaylistDetail) {
    openPlaylist("Tình ca", 3);
    writePicture("playlist-detail");
}

TEST_F(PicturesTest, ChartsAndCategory) {
    auto charts = make<BXHViewController>();
    charts->catIdActive = "3";
    app->rootViewController->pushViewController(charts, false);
    ASSERT_TRUE(waitFor([&] { return charts->bxhListCategoryEntity != nullptr; }, "the charts"));
    settle();
    writePicture("charts");
    auto first = std::dynamic_pointer_cast<TabSongViewController>(charts->tabViewController.at(0));
    EXPECT_GT(first->tableView.lock()->visibleCells().size(), 2u);
    charts->parentTabViewController->moveToViewController(1, false);
    settle();
    writePicture("charts-videos");

    auto category = make<CategoryViewController>(CategoryId::CATETGORY_VIET_NAM, "3", "3", "Việt Nam");
    app->rootViewController->pushViewController(category, false);
    ASSERT_TRUE(waitFor([&] { return category->categoryEntity != nullptr; }, "the category"));
    settle();
    writePicture("category-albums");
    category->parentTabViewController->moveToViewController(2, false);
    auto songsPage = std::dynamic_pointer_cast<TabSongViewController>(category->tabViewController.at(2));
    ASSERT_TRUE(waitFor([&] { return !songsPage->songEntityArray.empty(); }, "the new songs"));
    settle();
    writePicture("category-songs");
    EXPECT_GT(songsPage->tableView.lock()->visibleCells().size(), 2u);
}

// Odd replies of the service: a playlist of 2,000 songs scrolled part of a row and to its end (its
// rows under its header, the last numbers whole), the charts of a partly odd reply and their videos
// whose counts are no number.
TEST_F(PicturesTest, OddReplies) {
    serveOddReplies(*stub);
    stub::Route longPlaylist;
    longPlaylist.path = "/api/user/playlist/cap-nhat/77";
    longPlaylist.file = (oddRepliesFolder() / "api/user_playlist_2000_songs.json").string();
    stub->addRoute(longPlaylist);
    auto detail = openPlaylist("Hai Nghìn Bài Hát", 2000);
    auto table = detail->tableView.lock();
    table->setContentOffset({0, 35});
    settle();
    writePicture("playlist-detail-2000-scrolled");
    table->setContentOffset(table->maximumContentOffset());
    settle();
    writePicture("playlist-detail-2000-end");

    auto charts = make<BXHViewController>();
    charts->catIdActive = "3";
    app->rootViewController->pushViewController(charts, false);
    ASSERT_TRUE(waitFor([&] { return charts->bxhListCategoryEntity != nullptr; }, "the charts"));
    settle();
    writePicture("charts-partly-odd");
    charts->parentTabViewController->moveToViewController(1, false);
    settle();
    writePicture("charts-partly-odd-videos");
}

TEST_F(PicturesTest, SearchAndResults) {
    auto search = make<SearchViewController>();
    app->rootViewController->pushViewController(search, false);
    settle();
    search->searchNavBar->txtSearch.lock()->simulateTyping("sơn");
    ASSERT_TRUE(
        waitFor([&] { return !search->request && !search->songEntityArray.empty(); }, "the suggestions"));
    settle();
    writePicture("search-suggestions");
    EXPECT_EQ(search->tableViewSong.lock()->visibleCells().size(), 3u);

    auto results = make<SearchDetailViewController>();
    results->strSearch = "sơn";
    app->rootViewController->pushViewController(results, false);
    ASSERT_TRUE(waitFor([&] { return results->searchEntity != nullptr; }, "the results"));
    settle();
    writePicture("search-results");
    results->parentTabViewController->moveToViewController(3, false);
    settle();
    writePicture("search-results-artists");
}

}  // namespace
}  // namespace lvt::testing
