// Pictures of the browse screens with the stub's covers, written to <test folder>/pictures for a person
// to look at; each test checks that its screen drew its rows.

#include <gtest/gtest.h>

#include "BrowseFixture.h"
#include "browse/DetailPlaylistViewController.h"
#include "browse/TabAlbumViewController.h"
#include "browse/TabSongViewController.h"

namespace lvt::testing {
namespace {

using namespace UIKit;
using LayoutId = ConstantsLayoutId::LayoutId;

class PicturesTest : public BrowseTest {};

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
    signIn();
    auto playlist = std::make_shared<PlaylistEntity>();
    playlist->playlistId = 77;
    playlist->playlistTitle = "Tình ca";
    playlist->isPlaylistOnline = true;
    auto detail = make<DetailPlaylistViewController>(playlist, PlaylistType::online);
    app->rootViewController->pushViewController(detail, false);
    ASSERT_TRUE(waitFor([&] { return detail->songEntityArray.size() == 3; }, "the songs"));
    settle(2);
    writePicture("playlist-detail");
}

}  // namespace
}  // namespace lvt::testing
