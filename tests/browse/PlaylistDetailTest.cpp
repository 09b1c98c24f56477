// The playlist detail pushed in the running app: an offline playlist from a temporary library, an
// online one from the stub, removing a song through the row's confirmation, adding through the
// multi-select sheet, playing, and telling the opener when it is left.

#include <gtest/gtest.h>

#include "BrowseFixture.h"
#include "browse/DetailPlaylistViewController.h"
#include "browse/SongTypeOfflineTableViewCell.h"
#include "database/OfflineSongService.h"
#include "database/PlaylistDetailService.h"
#include "database/PlaylistService.h"
#include "hud/HUDView.h"
#include "library/PopupRemoveMultipleSongViewController.h"
#include "support/FindView.h"
#include "ui/DialogBoxHelper.h"
#include "ui/ProcessView.h"

namespace lvt::testing {
namespace {

using namespace UIKit;

// Keeps each result in the order it came, so a test can tell a screen that has not reported
// (empty) from one that reported exactly once.
struct Opener : OnViewControllerReturnResultProtocol {
    std::vector<bool> results;
    void onReturnResult(bool isSuccess) override { results.push_back(isSuccess); }
};

// Each test builds a playlist, pushes its screen with show() and works on the controller that
// returns. Nothing here touches the network unless the playlist is an online one and signIn() ran
// before show(), because the load starts while the screen is being shown.
class PlaylistDetailTest : public BrowseTest {
  protected:
    std::shared_ptr<DetailPlaylistViewController> show(const std::shared_ptr<PlaylistEntity>& playlist) {
        auto detail = make<DetailPlaylistViewController>(
            playlist, playlist->isPlaylistOnline ? PlaylistType::online : PlaylistType::offline);
        // Set before the push, so that a result reported too early, while the screen appears,
        // would be recorded as well.
        detail->onViewControllerReturnResultProtocol = opener;
        stub->clearRequests();
        app->rootViewController->pushViewController(detail, false);
        settle();
        // Drops whatever the push itself caused in the player; TapPlaysTheWholeList relies on this
        // when it reads the front of the list as the first call of the tap.
        player->calls.clear();
        return detail;
    }

    // An offline playlist holding stored songs with these titles; each song is also in "Khác".
    std::shared_ptr<PlaylistEntity> offlinePlaylist(const std::vector<std::string>& titles) {
        const auto id = PlaylistService::shared()->insert("Nhạc chiều");
        const auto other = PlaylistService::shared()->insert("Khác");
        for (const auto& title : titles) {
            auto s = song(title);
            s->musicTitle = title;
            const auto songId = OfflineSongService::shared()->insert(*s);
            // One stored song gets two link rows, one in each playlist. That is what lets a test
            // show that a removal takes a link and leaves both the song and the other playlist's
            // link alone.
            PlaylistDetailService::shared()->insert(std::to_string(*id), songId);
            PlaylistDetailService::shared()->insert(std::to_string(*other), songId);
        }
        otherPlaylistId = std::to_string(*other);
        auto playlist = std::make_shared<PlaylistEntity>();
        playlist->id = std::to_string(*id);
        // The number is set beside the text form because both are used:
        // TheAddSheetReloadsWithoutLeaving links its extra song through playlistId.
        playlist->playlistId = *id;
        playlist->name = "Nhạc chiều";
        return playlist;
    }

    // Has no row in the library. The id 77 ends up in the request path, and the "&" in the title
    // must survive as part of one query value when the playlist is edited.
    static std::shared_ptr<PlaylistEntity> onlinePlaylist() {
        auto playlist = std::make_shared<PlaylistEntity>();
        playlist->playlistId = 77;
        playlist->playlistTitle = "Tình ca & nhạc trẻ";
        playlist->isPlaylistOnline = true;
        return playlist;
    }

    static std::string countText(const DetailPlaylistViewController& detail) {
        return detail.songCountLabel()->text().value_or("");
    }

    // Presses the remove button of `row` and, when a dialog opens, `answer` in it; whether one opened.
    static bool remove(DetailPlaylistViewController& detail, long row, const std::string& answer) {
        auto table = detail.tableView.lock();
        // Rows get their cells during layout, and cellForRow gives none for a row that has no cell
        // on screen.
        table->layoutIfNeeded();
        auto cell =
            std::dynamic_pointer_cast<SongTypeOfflineTableViewCell>(table->cellForRow(IndexPath{0, row}));
        EXPECT_TRUE(cell);
        // EXPECT_TRUE does not leave the function, so the helper returns by itself before the null
        // cell is used. This false comes with a recorded failure, unlike the one for a missing
        // dialog.
        if (!cell) {
            return false;
        }
        cell->removeButton()->sendActions(UIControlEventTouchUpInside);
        settle();
        auto dialog = findView<DialogBoxHelper>(detail.view());
        // No dialog is a valid outcome, not a failure: the caller decides with EXPECT_FALSE or
        // EXPECT_TRUE which one it wants.
        if (!dialog) {
            return false;
        }
        auto button = findView<UIButton>(dialog, [&](UIButton& b) { return b.title() == answer; });
        // The && keeps a missing button from being tapped, and either a missing button or a tap
        // that does not land fails the expectation.
        EXPECT_TRUE(button && TouchInjector::tap(button));
        settle();
        return true;
    }

    // Whether the shared overlay shows this text.
    static bool toastShows(const std::string& text) {
        auto hud = ProcessView::sharedHud();
        return hud && hud->dump().find(text) != std::string::npos;
    }

    // The fixture holds its own reference, so the results can still be read after the screen has
    // been popped.
    std::shared_ptr<Opener> opener = std::make_shared<Opener>();
    std::string otherPlaylistId;
};

TEST_F(PlaylistDetailTest, EmptyOfflinePlaylistShowsNoSongs) {
    auto detail = show(offlinePlaylist({}));
    EXPECT_EQ(countText(*detail), "0 bài hát");
    EXPECT_EQ(detail->tableView.lock()->numberOfRowsInSection(0), 0);
}

// The steps depend on each other: cancelling must leave both songs, then row 1 is made
// unremovable, and row 0 is still there to be removed for real at the end.
TEST_F(PlaylistDetailTest, RemovingAnOfflineSongDeletesOnlyItsLinkRow) {
    auto detail = show(offlinePlaylist({"Một", "Hai"}));
    ASSERT_EQ(countText(*detail), "2 bài hát");

    EXPECT_TRUE(remove(*detail, 0, "Huỷ"));
    EXPECT_EQ(countText(*detail), "2 bài hát");

    // Changes only the entity in memory. The link row stays in the library, which is why the count
    // after the real removal is 2 - 1 = 1 and not 0.
    detail->songEntityArray[1]->playlist_detail_id = 0;
    EXPECT_FALSE(remove(*detail, 1, "OK")) << "a song that is no stored member offers no removal";

    EXPECT_TRUE(remove(*detail, 0, "OK"));
    EXPECT_EQ(countText(*detail), "1 bài hát");
    EXPECT_TRUE(toastShows(DetailPlaylistViewController::kRemoved));
    // The other playlist still has its two links and the library its two songs, so just the one
    // link row went.
    EXPECT_EQ(PlaylistDetailService::shared()->songsOfPlaylist(otherPlaylistId).size(), 2u);
    EXPECT_EQ(OfflineSongService::shared()->getDownloadedSongs().size(), 2u);
}

TEST_F(PlaylistDetailTest, OnlinePlaylistNeedsASignedInUser) {
    auto detail = show(onlinePlaylist());
    EXPECT_TRUE(sentTo("/api/user/playlist/cap-nhat/77").empty());
    EXPECT_TRUE(toastShows(DetailPlaylistViewController::kNotSignedIn));
    EXPECT_EQ(detail->tableView.lock()->numberOfRowsInSection(0), 0);
}

TEST_F(PlaylistDetailTest, OnlinePlaylistListsItsSongsAndRemovesThroughTheService) {
    signIn();
    auto detail = show(onlinePlaylist());
    ASSERT_TRUE(waitFor([&] { return countText(*detail) == "3 bài hát"; }, "the songs"));
    const auto loads = sentTo("/api/user/playlist/cap-nhat/77");
    ASSERT_EQ(loads.size(), 1u);
    // Cutting the target from the id onwards compares the whole rest of it, so a further parameter
    // beside the session id would fail too.
    EXPECT_EQ(loads[0].target.substr(loads[0].target.find("77")), "77?sid=sid-42");

    // If the "&" went into the query unescaped, the value would end there and remove_artist would
    // read "Karik " instead of the full name.
    detail->songEntityArray[2]->musicArtist = "Karik & Orange";
    // Forgets the first load, so that the next request to the same path can only be the reload
    // after the edit.
    stub->clearRequests();
    EXPECT_TRUE(remove(*detail, 2, "OK"));
    // The count reads "3 bài hát" before and after, so the reload is awaited at the stub.
    ASSERT_TRUE(waitFor([&] { return !sentTo("/api/user/playlist/cap-nhat/77").empty(); }, "the reload"));
    ASSERT_TRUE(waitFor([&] { return countText(*detail) == "3 bài hát"; }, "the reloaded songs"));
    const auto edits = sentTo("/api/user/playlist/them");
    ASSERT_EQ(edits.size(), 1u);
    EXPECT_EQ(edits[0].method, "POST");
    EXPECT_EQ(edits[0].queryValue("remove_music"), "1000125");
    EXPECT_EQ(edits[0].queryValue("remove_artist"), "Karik & Orange");
    EXPECT_EQ(edits[0].queryValue("playlist_title"), "Tình ca & nhạc trẻ");
    EXPECT_EQ(edits[0].queryValue("playlist_id"), "77");
    EXPECT_EQ(sentTo("/api/user/playlist/cap-nhat/77").size(), 1u) << "the list reloads after the edit";
}

TEST_F(PlaylistDetailTest, FailedLoadLeavesAnEmptyList) {
    signIn();
    stub->setFault("GET", "/api/user/playlist/cap-nhat/*", stub::Fault::malformed());
    auto detail = show(onlinePlaylist());
    // There is no change to wait for, as the list is empty before and after the bad reply, so the
    // test simply allows a longer time.
    settle(2);
    sentTo("/api/user/playlist/cap-nhat/77");
    EXPECT_TRUE(detail->songEntityArray.empty());
    // A failed load has to end the refresh too, or the indicator would keep turning over an empty
    // list.
    EXPECT_FALSE(detail->refreshControl->isRefreshing());
}

TEST_F(PlaylistDetailTest, TapPlaysTheWholeList) {
    auto detail = show(offlinePlaylist({"Một", "Hai", "Ba"}));
    detail->didSelectRowAt(*detail->tableView.lock(), IndexPath{0, 1});
    // Three songs fill rows 0 to 2, so row 3 does not exist; choosing it must neither crash nor
    // alter the queue of three.
    detail->didSelectRowAt(*detail->tableView.lock(), IndexPath{0, 3});
    settle();
    ASSERT_FALSE(player->calls.empty());
    EXPECT_EQ(player->calls.front(), "setTrackList 3 7");
    EXPECT_EQ(player->track_list.size(), 3u);
}

TEST_F(PlaylistDetailTest, TheAddSheetReloadsWithoutLeaving) {
    auto detail = show(offlinePlaylist({"Một", "Hai", "Ba"}));

    EXPECT_TRUE(TouchInjector::tap(detail->viewCreate.lock()));
    settle();
    auto sheet =
        std::dynamic_pointer_cast<PopupRemoveMultipleSongViewController>(detail->presentedViewController());
    // Used for the failure message alone: if the sheet is missing, it names what the drawer
    // presented instead.
    auto top = app->sideDrawerController()->presentedViewController();
    ASSERT_TRUE(sheet) << (top ? top->className() : "nothing presented");
    EXPECT_EQ(sheet->songPageDevice, SongPageDevice::playlist);
    EXPECT_EQ(sheet->songListOfPLaylist.size(), 3u);
    EXPECT_TRUE(opener->results.empty()) << "presenting the sheet is not leaving";

    auto extra = song("Bốn");
    extra->musicTitle = "Bốn";
    // The library is changed behind the sheet, and its completion handler is then called by hand.
    // The inner insert runs first, as the link needs the id of the stored song.
    PlaylistDetailService::shared()->insert(std::to_string(detail->playlistE->playlistId),
                                            OfflineSongService::shared()->insert(*extra));
    sheet->onAddSongToPlaylistCompleteHandler(ListentType::clickItemMp3);
    // Read without settling, so an offline reload must be finished when the handler returns: 3
    // songs and the new one make 4.
    EXPECT_EQ(countText(*detail), "4 bài hát");

    sheet->dismiss(false);
    settle();
    app->rootViewController->popViewController(false);
    settle();
    // Exactly one true: dismissing the sheet adds no result, and leaving the screen adds a single
    // one.
    EXPECT_EQ(opener->results, std::vector<bool>{true});
}

TEST_F(PlaylistDetailTest, PullingDownReloadsWithoutTheIndicator) {
    auto detail = show(offlinePlaylist({"Một"}));
    auto table = detail->tableView.lock();
    // Removes the link without telling the screen, so the count stays at 1 until a reload really
    // reads the library again.
    PlaylistDetailService::shared()->deleteById(detail->songEntityArray[0]->playlist_detail_id);
    table->simulateBeginDragging();
    // A pull of 80 points must not reload and one of 110 must, so the trigger distance lies
    // between the two.
    table->simulateDragMove({0, 80});
    table->simulateEndDragging();
    EXPECT_EQ(countText(*detail), "1 bài hát");
    table->simulateBeginDragging();
    table->simulateDragMove({0, 110});
    table->simulateEndDragging();
    EXPECT_EQ(countText(*detail), "0 bài hát");
    EXPECT_FALSE(detail->refreshControl->isRefreshing());
}

}  // namespace
}  // namespace lvt::testing
