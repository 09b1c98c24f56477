/*
 * Runs the launched application against the service stub and checks the screen's song pop-ups: the
 * action sheet, the download pop-up, the share screen and the playlist chooser. The set-up fills
 * the pop-up slots of the shell factory, launches, and waits for the home data; a test then calls
 * the main screen and reads the double that the factory call stored. Taps on the sheet go back to
 * the same screen, so one test can follow a song from sheet to next pop-up. Results are read from
 * who presents what, the overlay message, the playlist database and the stub's recorded requests.
 * Presentations and messages need run loop time, hence the settling between steps.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "ShellFixture.h"
#include "database/PlaylistDetailService.h"
#include "hud/ToastManager.h"
#include "service/GlobalEntity.h"
#include "service/model/UserEntity.h"
#include "shell/MainViewController.h"
#include "shell/PlaylistOfflineViewControllerBase.h"
#include "shell/PopupDetailViewControllerBase.h"
#include "shell/PopupDowloadViewControllerBase.h"
#include "shell/UIViewControllerExtension.h"
#include "support/AwaitTransfers.h"
#include "ui/ProcessView.h"
#include "uikit/UIActivityViewController.h"
#include "uikit/UIButton.h"
#include "uikit/UILabel.h"
#include "uikit/UINavigationController.h"
#include "uikit/UITouchInjection.h"

namespace lvt::testing {
namespace {

using namespace UIKit;

// The action sheet with its download, share and add buttons, calling the screen that holds it.
struct RecordingSheet : PopupDetailViewControllerBase {
    std::shared_ptr<UIButton> download, share, add;
    void loadView() override {
        auto root = make<UIView>(CGRect{0, 0, 375, 250});
        // Three buttons 125 wide start at 0, 125 and 250 and fill the root's 375, so a tap on one
        // cannot land on its neighbour.
        download = make<UIButton>(CGRect{0, 0, 125, 50});
        share = make<UIButton>(CGRect{125, 0, 125, 50});
        add = make<UIButton>(CGRect{250, 0, 125, 50});
        download->addTarget(selfAs<RecordingSheet>(), &RecordingSheet::onDownload,
                            UIControlEventTouchUpInside);
        share->addTarget(selfAs<RecordingSheet>(), &RecordingSheet::onShare, UIControlEventTouchUpInside);
        add->addTarget(selfAs<RecordingSheet>(), &RecordingSheet::onAdd, UIControlEventTouchUpInside);
        for (const auto& b : {download, share, add})
            root->addSubview(b);
        setView(root);
    }
    // Each button closes the sheet first.
    void onDownload(UIButton&) {
        dismiss(false);
        // The screen is held weakly: if it is gone, the tap only closes the sheet.
        if (auto screen = baseViewController.lock())
            screen->presentPopupDownload(songE);
    }
    // Unlike the other two handlers, this one reads through songE, so the sheet must have its song
    // before the tap. The link is passed on exactly as stored.
    void onShare(UIButton&) {
        dismiss(false);
        if (auto screen = baseViewController.lock())
            screen->shareSong(songE->fullUrl);
    }
    void onAdd(UIButton&) {
        dismiss(false);
        if (auto screen = baseViewController.lock())
            screen->showAddToPlaylist(songE);
    }
};

// Nothing is overridden in these two: the tests read the fields the shell sets on the base, and
// call the chooser's handler directly in place of a tapped row.
struct RecordingDownloadPopup : PopupDowloadViewControllerBase {};
struct RecordingChooser : PlaylistOfflineViewControllerBase {};

class SongPopupsTest : public ShellTest {
  protected:
    void SetUp() override {
        ShellTest::SetUp();
        auto& factory = ShellFactory::shared();
        // Each call of a slot replaces the member, so it names the latest pop-up made, and keeps
        // it readable after it is dismissed.
        factory.popupDetailViewController = [this] {
            sheet = make<RecordingSheet>();
            return sheet;
        };
        factory.popupDowloadViewController = [this] {
            downloadPopup = make<RecordingDownloadPopup>();
            return downloadPopup;
        };
        factory.playlistOfflineViewController = [this] {
            chooser = make<RecordingChooser>();
            return chooser;
        };
        launch();
        ASSERT_TRUE(app && app->mainViewController);
        screen = app->mainViewController;
        ASSERT_TRUE(waitFor([&] { return screen->homeReply() != nullptr; }, "the home data"));
        settle();
    }

    // Pop-ups come down while the application and the stub still run; the base tear-down stops the
    // stub, so it goes last.
    void TearDown() override {
        dismissPresented();
        ShellTest::TearDown();
    }

    void showPlayer() {
        screen->presentPlayer();
        // The player double sets isShowPlayerMp3 in viewDidAppear, so the flag holds only once the
        // presentation has ended.
        settle(2);
        ASSERT_TRUE(player->isShowPlayerMp3);
    }

    // What the drawer at the window's root presents (screens inside it present through it).
    std::shared_ptr<UIViewController> presentedOnTop() const {
        return app->sideDrawerController()->presentedViewController();
    }

    // The id stays text, so a test can also pass one that is not a number, such as "bài-12".
    static std::shared_ptr<SongEntity> localSong(const std::string& id) {
        auto song = std::make_shared<SongEntity>();
        song->id = id;
        song->musicTitle = "Tải về";
        song->isOnline = false;
        song->fullUrl = "https://lyravontel.vn/bai-hat/tai-ve";
        return song;
    }

    // No title is set, so the title expected in the sheet test has to come from the service's
    // reply.
    static std::shared_ptr<SongEntity> onlineSong() {
        auto song = std::make_shared<SongEntity>();
        song->musicId = "1000123";
        song->musicArtistId = "5";
        song->musicArtist = "Sơn Tùng M-TP";
        return song;
    }

    // An offline add is checked by id, an online one by playlistId; the tests leave the other at
    // "" or 0.
    static std::shared_ptr<PlaylistEntity> playlist(const std::string& id, int64_t onlineId) {
        auto list = std::make_shared<PlaylistEntity>();
        list->id = id;
        list->playlistId = onlineId;
        return list;
    }

    // An empty sid makes a user without a session, which the screen is expected to treat as not
    // signed in.
    static void signIn(const std::string& sid) {
        auto user = std::make_shared<UserEntity>();
        user->id = "user-" + sid;  // a new user each time: the same id would keep the earlier object
        user->setSid(sid);
        GlobalEntity::setCurrentUser(user);
    }

    std::shared_ptr<MainViewController> screen;
    std::shared_ptr<RecordingSheet> sheet;
    std::shared_ptr<RecordingDownloadPopup> downloadPopup;
    // Null until the factory slot is called, so a null chooser proves that none was made.
    std::shared_ptr<RecordingChooser> chooser;
};

TEST_F(SongPopupsTest, TheOnlineSheetShowsTheRepliedSongWithTheRowsIds) {
    // A play still loading is cancelled by the sheet, which opens with its own reply.
    stub->setFault("POST", "/api/listen_info_music*", stub::Fault::delay(0.3));
    auto playing = onlineSong();
    screen->playSong(playing, ListentType::clickItemSingle, std::nullopt, false, false);
    auto tapped = onlineSong();
    // Only the tapped row carries 11 and 22, so finding them on the replied song shows that they
    // were copied over.
    tapped->songLikeId = 11;
    tapped->songHistoryId = 22;
    screen->showPopupDetailSong(tapped);
    ASSERT_TRUE(waitFor([&] { return sheet && sheet->presentingViewController(); }, "the sheet"));
    // Two seconds outlast the 0.3 second delay: a play that was not cancelled would have reached
    // the player's calls by now.
    settle(2);
    EXPECT_TRUE(player->calls.empty());
    EXPECT_EQ(sheet->baseViewController.lock(), screen);
    ASSERT_TRUE(sheet->songE);
    EXPECT_EQ(sheet->songE->musicTitle, "Lạc Trôi");
    EXPECT_EQ(sheet->songE->songLikeId, 11);
    EXPECT_EQ(sheet->songE->songHistoryId, 22);
    ASSERT_TRUE(screen->downloadListenInfo());
    // Compares pointers: the sheet shows the very song object kept in the stored reply, not a
    // copy.
    EXPECT_EQ(screen->downloadListenInfo()->data->music, sheet->songE);
}

TEST_F(SongPopupsTest, PopUpsArePresentedByThePlayerWhileItIsOnScreen) {
    auto song = localSong("3");
    screen->showPopupDetailSong(song);
    // No wait is needed here: for a local song the sheet is made before the call returns.
    ASSERT_TRUE(sheet);
    EXPECT_EQ(sheet->songE, song);
    settle();
    EXPECT_TRUE(sheet->presentingViewController());
    EXPECT_NE(sheet->presentingViewController(), player);

    // The sheet's download button, tapped.
    ASSERT_TRUE(TouchInjector::tap(sheet->download));
    settle();
    ASSERT_TRUE(downloadPopup);
    EXPECT_EQ(downloadPopup->entity, song);
    EXPECT_EQ(downloadPopup->baseViewController.lock(), screen);
    downloadPopup->dismiss(false);
    settle();

    showPlayer();
    screen->showPopupDownload(song);
    settle();
    EXPECT_EQ(downloadPopup->presentingViewController(), player);
    downloadPopup->dismiss(false);
    settle();
    // With the player still up, this call passes it by, while showPopupDownload above went through
    // it.
    screen->presentPopupDownload(song);
    settle();
    EXPECT_NE(downloadPopup->presentingViewController(), player);
}

TEST_F(SongPopupsTest, ALinkIsSharedUntrimmedAndABlankOneOnlyTellsSo) {
    struct ShareCase {
        const char* link;
        bool shared;
    };
    for (const auto& c : {ShareCase{"  https://lyravontel.vn/bai-hat/x \n", true}, ShareCase{"   ", false},
                          ShareCase{"", false}}) {
        SCOPED_TRACE(c.link);
        auto song = localSong("4");
        song->fullUrl = c.link;
        screen->showPopupDetailSong(song);
        settle();
        ASSERT_TRUE(TouchInjector::tap(sheet->share));
        settle();
        // The sheet has closed by now, so the share screen hangs directly from the drawer. The
        // cast gives null when nothing, or something else, is presented.
        auto activity = std::dynamic_pointer_cast<UIActivityViewController>(presentedOnTop());
        if (c.shared) {
            ASSERT_TRUE(activity);
            EXPECT_EQ(activity->activityItems(), std::vector<std::string>{c.link});
            activity->simulateCompletion(std::nullopt);
        } else {
            EXPECT_FALSE(activity);
            EXPECT_EQ(message(), "Không có đường dẫn website");
        }
        // The second and third cases expect the same text, so the first message must be gone
        // before the next case, or it could pass for the new one.
        settle(3);
    }
}

TEST_F(SongPopupsTest, ALocalSongIsAddedOnceAndOnlyWithANumericId) {
    screen->showAddToPlaylist(localSong("12"));
    ASSERT_TRUE(chooser);
    EXPECT_TRUE(chooser->isAddToPlaylistMode);
    EXPECT_EQ(chooser->playlistType, PlaylistType::offline);
    settle();
    EXPECT_TRUE(chooser->presentingViewController());

    chooser->onChoosePlaylistHandler(playlist("3", 0));
    EXPECT_EQ(message(), "Thêm vào playlist thành công!");
    EXPECT_TRUE(PlaylistDetailService::shared()->contains("12", "3"));
    settle(4);

    // The same song and playlist again: the link from 12 to 3 already exists, so only the message
    // changes.
    chooser->onChoosePlaylistHandler(playlist("3", 0));
    EXPECT_EQ(message(), "Bài hát đã có trong playlist! xin vui lòng chọn bài khác.");
    EXPECT_EQ(PlaylistDetailService::shared()->songsOfPlaylist("3").size(), 0u);  // no stored song 12
    settle(4);

    auto bad = localSong("bài-12");
    chooser->dismiss(false);
    settle();
    screen->showAddToPlaylist(bad);
    chooser->onChoosePlaylistHandler(playlist("3", 0));
    EXPECT_EQ(message(), "");
    // Guards against the unreadable id being taken as 0 and stored under that number.
    EXPECT_FALSE(PlaylistDetailService::shared()->contains("0", "3"));
}

TEST_F(SongPopupsTest, AnOnlineSongNeedsASessionBeforeAndAfterChoosing) {
    screen->showAddToPlaylist(onlineSong());
    EXPECT_FALSE(chooser);
    EXPECT_EQ(message(), "Bạn phải đăng nhập mới sử dụng được chức năng này");
    settle(3);

    signIn("");
    screen->showAddToPlaylist(onlineSong());
    EXPECT_FALSE(chooser);
    EXPECT_EQ(message(), "Bạn phải đăng nhập mới sử dụng được chức năng này");
    settle(3);

    signIn("phien-1");
    screen->showAddToPlaylist(onlineSong());
    ASSERT_TRUE(chooser);
    EXPECT_EQ(chooser->playlistType, PlaylistType::online);
    // The session ends while the chooser is open, so the check made on opening no longer holds and
    // the handler has to check again.
    GlobalEntity::setCurrentUser(nullptr);
    chooser->onChoosePlaylistHandler(playlist("", 8));
    // This text differs from the one above by a letter (xử, not sử), which tells the second check
    // from the first.
    EXPECT_EQ(message(), "Bạn phải đăng nhập mới xử dụng được chức năng này");
    EXPECT_EQ(requestsTo("/api/user/playlist/add-music-playlist"), 0u);
}

TEST_F(SongPopupsTest, TheOnlineAddShowsTheRepliesOwnText) {
    struct ReplyCase {
        const char* body;
        const char* message;
    };
    signIn("phien-1");
    screen->showAddToPlaylist(onlineSong());
    ASSERT_TRUE(chooser);
    // The reply's "return" text is shown, or its "error" text; a reply with neither shows nothing.
    // One chooser serves all three cases.
    for (const auto& c :
         {ReplyCase{R"({"return": "Đã thêm"})", "Đã thêm"},
          ReplyCase{R"({"error": "Bài hát đã có"})", "Bài hát đã có"}, ReplyCase{R"({"code": 1})", ""}}) {
        SCOPED_TRACE(c.body);
        // Lets the previous message leave and running transfers end before the record is cleared,
        // so what is read below belongs to this case.
        settle(4);
        awaitTransfers();
        stub->clearRequests();
        stub->addRoute(stub::Route::withBody("POST", "/api/user/playlist/add-music-playlist", c.body));
        // The reply's handling takes the loading indicator away: then its message, if any, is up.
        auto navigationView = screen->navigationController()->view();
        // Put up before the choice, so that the wait below cannot end at once for want of an
        // indicator.
        UIViewControllerExtension::showLoadingToast(*screen);
        chooser->onChoosePlaylistHandler(playlist("", 8));
        ASSERT_TRUE(waitFor([&] { return !HUD::ToastManager::shared().toastActivity(navigationView); },
                            "the reply handled"));
        EXPECT_EQ(message(), c.message);
        // One local copy, so that both ends of the search belong to the same list; searching
        // backwards finds the latest add.
        const auto requests = stub->requests();
        const auto add = std::find_if(requests.rbegin(), requests.rend(), [](const auto& r) {
            return r.path == "/api/user/playlist/add-music-playlist";
        });
        ASSERT_NE(add, requests.rend());
        const auto& request = *add;
        EXPECT_EQ(request.queryValue("playlist_id"), "8");
        EXPECT_EQ(request.queryValue("music_id"), "1000123");
        EXPECT_EQ(request.queryValue("sid"), "phien-1");
    }
}

}  // namespace
}  // namespace lvt::testing
