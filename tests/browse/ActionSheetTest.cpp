// The song action sheet in the running app: its buttons for each kind of song and screen, likes against
// the stub, deleting from a temporary library and its Documents folder, removing from an offline
// playlist, the play queue after a deletion, and what the other buttons open once the sheet has gone.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>

#include "BrowseFixture.h"
#include "account/SongLikeService.h"
#include "browse/PopupDetailViewController.h"
#include "browse/TabAlbumViewController.h"
#include "browse/TabSongViewController.h"
#include "database/OfflineSongService.h"
#include "database/PlaylistDetailService.h"
#include "database/PlaylistService.h"
#include "database/SongHistoryService.h"
#include "foundation/FileManager.h"
#include "library/SongInDeviceViewController.h"
#include "shell/PlaylistOfflineViewControllerBase.h"
#include "shell/PopupDowloadViewControllerBase.h"
#include "support/FindView.h"
#include "ui/ButtonPopupCollectionViewCell.h"
#include "ui/DialogBoxHelper.h"
#include "ui/ProcessView.h"
#include "uikit/UIActivityViewController.h"
#include "uikit/UILabel.h"

namespace lvt::testing {
namespace {

using namespace UIKit;
namespace fs = std::filesystem;

// Adds nothing to the base but the popup flag. A test compares the presented controller with this
// object by pointer, then reads the fields that the sheet filled in, such as playlistType and
// isAddToPlaylistMode.
struct RecordingChooser : PlaylistOfflineViewControllerBase {
    RecordingChooser() { isPopup = true; }
};
// An empty subclass is enough here: the download case checks that this very object was presented
// and that its entity is the song of the sheet.
struct RecordingDownloadPopup : PopupDowloadViewControllerBase {};

using Titles = std::vector<std::string>;

// Runs the real sheet inside the running app while the screens it leads to are recording ones. The
// helpers open a sheet, tap a tile by its label and answer the confirmation; the tests then look
// at the services, the files, the player and the stub's request log.
class ActionSheetTest : public BrowseTest {
  protected:
    // The base goes first because host, app and stub are used here. The factories are replaced
    // before any sheet opens, so a sheet made later already gets the recording screens.
    void SetUp() override {
        BrowseTest::SetUp();
        auto& factory = ShellFactory::shared();
        factory.popupDetailViewController = [] { return make<PopupDetailViewController>(); };
        // Keeps the newest chooser in the fixture, since a test has no other hold on an object
        // that the sheet asks the factory for. The closure writes through this, so it may run only
        // while the fixture lives.
        factory.playlistOfflineViewController = [this] {
            chooser = make<RecordingChooser>();
            return chooser;
        };
        factory.popupDowloadViewController = [this] {
            downloadPopup = make<RecordingDownloadPopup>();
            return downloadPopup;
        };
        app->rootViewController->pushViewController(host, false);
        settle();
        // Forgets what launching and pushing the host sent, so that a test counts only its own
        // requests.
        stub->clearRequests();
    }

    // A test may end with its sheet still up, as the one that taps a row's dot button does, so
    // whatever is presented goes before the base takes the app down.
    void TearDown() override {
        dismissPresented();
        BrowseTest::TearDown();
    }

    // Puts a library screen of this kind on top of the navigation, or takes it off.
    void onLibrary(bool wanted, SongPageDevice page = SongPageDevice::offline) {
        auto nav = app->rootViewController;
        // The library pointer stays set after its screen was popped, so being on top of the
        // navigation is what tells whether it is shown.
        const bool shown = library && nav->topViewController() == library;
        // A screen is not switched to another page kind in place: one of the wrong kind is popped
        // here and a new one is pushed below. Going from offline to history therefore gives a new
        // library object.
        if (shown && (!wanted || library->songPageDevice != page)) {
            nav->popViewController(false);
            settle();
        }
        // The flag shown dates from before the pop, but a popped screen still carries its old page
        // kind, so the comparison fails and a new screen is made. A screen that already fits is
        // kept as it is.
        if (wanted && !(shown && library->songPageDevice == page)) {
            library = make<SongInDeviceViewController>();
            // Set before the push, so the screen knows its page kind by the time it loads and
            // appears.
            library->songPageDevice = page;
            nav->pushViewController(library, false);
        }
        settle();
    }

    void showPlayer(BaseViewController& screen) {
        screen.presentPlayer();
        settle(2);
        // A fatal assertion in a helper leaves only the helper; the calling test carries on with
        // its next line.
        ASSERT_TRUE(player->isShowPlayerMp3);
    }

    void hidePlayer() {
        player->dismiss(false);
        settle();
    }

    // Opens the screen's sheet for the song and waits until it is up.
    std::shared_ptr<PopupDetailViewController> open(BaseViewController& screen,
                                                    const std::shared_ptr<SongEntity>& entry) {
        // The same sheet object serves a screen again and again. If it were still up from an
        // earlier song, the wait below would be met at once by that old presentation.
        if (screen.popupDetailViewController &&
            screen.popupDetailViewController->presentingViewController()) {
            screen.popupDetailViewController->dismiss(false);
            settle();
        }
        screen.showPopupDetailSong(entry);
        // For an online song the sheet shows what the listen information replied, so it cannot be
        // expected right after the call.
        waitFor([&] { return isUp(screen.popupDetailViewController); }, "the sheet");
        settle();
        // Null when the screen holds a popup of another class, which is why some callers assert
        // the result before they use it.
        return std::dynamic_pointer_cast<PopupDetailViewController>(screen.popupDetailViewController);
    }

    // Being presented is not enough: the view must also sit in a window, or taps would have
    // nothing to hit. The loaded check stands before view() because asking for a view loads it.
    static bool isUp(const std::shared_ptr<UIViewController>& sheet) {
        return sheet && sheet->presentingViewController() && sheet->isViewLoaded() && sheet->view()->window();
    }

    // The tiles' labels, in order, as the grid shows them.
    static Titles titles(PopupDetailViewController& sheet) {
        Titles found;
        auto grid = sheet.buttonGrid();
        // Cells exist only after a layout pass, so without this the grid could still hold the
        // tiles of the song shown before.
        grid->layoutIfNeeded();
        for (long i = 0; i < grid->numberOfItemsInSection(0); ++i) {
            auto tile = std::dynamic_pointer_cast<ButtonPopupCollectionViewCell>(grid->cellForItem({0, i}));
            // A missing cell becomes a question mark instead of being skipped, so the titles after
            // it keep their positions and a failed comparison points at the right tile.
            found.push_back(tile ? tile->lblButtonName.lock()->text().value_or("") : "?");
        }
        return found;
    }

    static std::string header(PopupDetailViewController& sheet) {
        return sheet.songNameLabel()->text().value_or("");
    }

    // Taps the tile that reads `title`.
    static void tap(PopupDetailViewController& sheet, const std::string& title) {
        auto grid = sheet.buttonGrid();
        grid->layoutIfNeeded();
        // The whole label must match, including the blank and line break inside "Thêm vào playlist
        // \nonline". A shortened title finds no tile.
        auto tile = findView<ButtonPopupCollectionViewCell>(
            grid, [&](ButtonPopupCollectionViewCell& t) { return t.lblButtonName.lock()->text() == title; });
        ASSERT_TRUE(tile) << title;
        ASSERT_TRUE(TouchInjector::tap(tile));
        // Gives the tap's effects time to run, such as the sheet leaving and the confirmation
        // coming up, so that callers can check straight away.
        settle();
    }

    // The open confirmation's message, answered with `button`; empty when none is open.
    std::string answer(const std::string& button) {
        // Looks through the whole window because the dialog's parent differs: the root
        // controller's view, or the player's view when the player is up.
        auto dialog = findView<DialogBoxHelper>(app->window);
        if (!dialog)
            return "";
        // Noted before the tap, since the answered dialog leaves its parent. With no dialog open
        // the value of the previous answer stays.
        dialogParent = dialog->superview();
        auto b = findView<UIButton>(dialog, [&](UIButton& x) { return x.title() == button; });
        EXPECT_TRUE(b && TouchInjector::tap(b));
        settle();
        // The local pointer keeps the dialog alive after it has closed, so its text can still be
        // read. Only the first message of its list is returned.
        return DialogBoxHelper::lineText(dialog->_listMess.at(0));
    }

    // The view the overlay's message is over.
    // Whether the overlay's message is drawn above everything `screen`'s window shows.
    static bool messageAbove(UIViewController& screen) {
        // Two things must hold: the message hangs in the window's top layer, and that window is
        // the one showing the screen. With no overlay or no parent the answer is false.
        auto hud = ProcessView::sharedHud();
        auto layer = hud ? hud->superview() : nullptr;
        return layer && layer->className() == "UIWindowTopLayer" && hud->window() == screen.view()->window();
    }

    static fs::path documents() { return Foundation::FileManager::defaultManager().documentsDirectory(); }

    static void writeFile(const fs::path& path) {
        // Subfolders such as mp3 and images may not exist yet, and opening the stream would not
        // create them.
        fs::create_directories(path.parent_path());
        std::ofstream(path) << "bytes";
    }

    // A stored song (catId "1" for a video) with its row id as its id.
    static std::shared_ptr<SongEntity> stored(const std::string& title, const std::string& catId = "2") {
        auto entry = song("0", catId);
        // Derived from the title's length in bytes: "Hai" gives 553 and "Phim" gives 554. Titles
        // of equal length share an id, so a test that tells songs apart by music id must set its
        // own.
        entry->musicId = "55" + std::to_string(title.size());
        entry->musicTitle = title;
        entry->isOnline = false;
        entry->fullUrl = "https://lyravontel.vn/bai-hat/" + std::to_string(title.size());
        // The row id is written back because deleting and linking go by it. Fields changed by a
        // test after this point differ from the stored row, which keeps the values it was inserted
        // with.
        entry->id = std::to_string(*OfflineSongService::shared()->insert(*entry));
        return entry;
    }

    // A downloaded song whose media (and cover) files are written at these paths under Documents.
    static std::shared_ptr<SongEntity> downloaded(const std::string& title, const std::string& musicId,
                                                  const std::string& media, const std::string& cover = "") {
        auto entry = song("0");
        entry->musicId = musicId;
        entry->musicTitle = title;
        entry->isOnline = false;
        entry->localUrl = media;
        entry->localImg = cover;
        // Paths are relative to Documents, both here and in the entity. An empty cover writes no
        // file, and a path starting with two dots lands beside the Documents folder.
        for (const auto& file : {media, cover}) {
            if (!file.empty())
                writeFile(documents() / file);
        }
        entry->id = std::to_string(*OfflineSongService::shared()->insert(*entry));
        return entry;
    }

    // A song sent to the stub's listen information: the sheet shows the reply's "Lạc Trôi".
    static std::shared_ptr<SongEntity> online() { return song("1000123"); }

    // Every like and unlike logged since the last clearRequests, so a test clears the log before
    // the tap it wants to count.
    std::vector<stub::LoggedRequest> likes() { return sentTo("/api/music/favourite"); }

    // The favourites holder of the app, loaded for a signed-in user.
    void useFavourites() {
        // The shared service is put in place before signing in, and both lists must have arrived
        // before a test goes on: the sheet's first heart image depends on them. Their loading
        // requests are then dropped from the log.
        ShellFactory::shared().songLikeService = [] { return SongLikeService::shared(); };
        signIn();
        auto favourites = SongLikeService::shared();
        ASSERT_TRUE(
            waitFor([&] { return favourites->musicLiked() && favourites->videoLiked(); }, "the favourites"));
        stub->clearRequests();
    }

    // The library screen pushed last; onLibrary leaves it set after popping it.
    std::shared_ptr<SongInDeviceViewController> library;
    std::shared_ptr<RecordingChooser> chooser;
    std::shared_ptr<RecordingDownloadPopup> downloadPopup;
    // The view that held the dialog answered last, kept so that a test can check what the question
    // was drawn over.
    std::shared_ptr<UIView> dialogParent;
};

// Walks one table through the same steps: bring up the right screen, show the player if asked,
// open the sheet, and compare its header and its tiles in order.
TEST_F(ActionSheetTest, ButtonsFollowTheSongAndTheScreen) {
    auto videoReply = stub::Route();
    videoReply.method = "*";
    videoReply.path = "/api/listen_info_music";
    // Any music id that starts with 777 gets the video reply, so the online video case shows that
    // reply's title, "Hồng Nhan".
    videoReply.query = {{"music_id", "777*"}};
    videoReply.file = "api/listen_info_video.json";
    stub->addRoute(videoReply);

    auto inPlaylist = stored("Trong playlist");
    inPlaylist->playlist_id = 4;
    // No such playlist or link is stored. These numbers only turn the add button into a remove
    // button, and this test taps neither.
    inPlaylist->playlist_detail_id = 9;
    const Titles onlineSong{"Yêu thích", "Thêm vào playlist \nonline", "Tải về", "Chia sẻ"};

    struct Case {
        const char* name;
        std::shared_ptr<SongEntity> entry;
        bool onLibrary;
        bool playerShown;
        std::string header;
        Titles titles;
    };
    // Read the rows in pairs. The same online song gains a delete button on a library screen and
    // loses it again when the player covers that screen, while a stored song has the button on the
    // plain host as well.
    const std::vector<Case> cases{
        {"online song", online(), false, false, "Lạc Trôi", onlineSong},
        {"online video", song("777", "1"), false, false, "Hồng Nhan", {"Yêu thích", "Tải về", "Chia sẻ"}},
        {"stored song",
         stored("Tải về máy"),
         false,
         false,
         "Tải về máy",
         {"Yêu thích", "Thêm vào playlist \noffline", "Chia sẻ", "Xoá bài hát"}},
        {"stored song in a playlist",
         inPlaylist,
         false,
         false,
         "Trong playlist",
         {"Yêu thích", "Xoá khỏi playlist \noffline", "Chia sẻ", "Xoá bài hát"}},
        {"stored video",
         stored("Video máy", "1"),
         false,
         false,
         "Video máy",
         {"Yêu thích", "Chia sẻ", "Xoá bài hát"}},
        {"online song on a library screen",
         online(),
         true,
         false,
         "Lạc Trôi",
         {"Yêu thích", "Thêm vào playlist \nonline", "Tải về", "Chia sẻ", "Xoá bài hát"}},
        {"online song on a library screen over the player", online(), true, true, "Lạc Trôi", onlineSong},
        {"blank song", std::make_shared<SongEntity>(), false, false, "", onlineSong},
    };
    std::shared_ptr<PopupDetailViewController> hostSheet;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto entry = c.entry;
        // Has to stay the last case: the route added here answers every later listen request with
        // an empty title, so an online song after it would lose its expected header.
        if (std::string(c.name) == "blank song") {
            // A song whose every field is blank: the reply's song is blank too.
            stub->addRoute(stub::Route::withBody("*", "/api/listen_info_music",
                                                 R"({"data": {"music": {"music_title": ""}}})"));
            entry = std::make_shared<SongEntity>();
        }
        onLibrary(c.onLibrary);
        BaseViewController& screen = c.onLibrary ? static_cast<BaseViewController&>(*library) : *host;
        if (c.playerShown)
            showPlayer(screen);
        auto sheet = open(screen, entry);
        ASSERT_TRUE(sheet);
        if (c.playerShown) {
            // The sheet has to sit on the player and not on the screen beneath it, although it was
            // asked for through that screen.
            EXPECT_EQ(sheet->presentingViewController(), player);
        }
        EXPECT_EQ(header(*sheet), c.header);
        EXPECT_EQ(titles(*sheet), c.titles);
        // One sheet per screen, rebuilt for each song.
        if (!c.onLibrary) {
            if (hostSheet) {
                EXPECT_EQ(sheet, hostSheet);
            }
            hostSheet = sheet;
        }
        // The sheet goes before the player, because in the player cases the player is what
        // presents it.
        sheet->dismiss(false);
        settle();
        if (c.playerShown)
            hidePlayer();
    }
}

TEST_F(ActionSheetTest, TheSheetPicturedOverAList) {
    app->rootViewController->popViewController(false);
    settle();
    auto list = make<TabSongViewController>(host, nullptr,
                                            ConstantsLayoutId::LayoutId::SONG_TYPE_THREE_TABLEVIEW_CELL,
                                            ListentType::clickItemHavePlaylist);
    // The base name is spelled out because this fixture's own open, which takes a screen and a
    // song, hides it.
    BrowseTest::open(list);
    list->onloadDataFinish(songs(10));
    ASSERT_GT(list->tableView.lock()->visibleCells().size(), 5u);
    // A long title with accents, brackets and a dash, so that the picture shows how the header
    // copes with one.
    auto inPlaylist = stored("Nơi này có anh (Remix) – bản phối mới nhất của năm");
    inPlaylist->playlist_id = 2;
    auto sheet = open(*host, inPlaylist);
    ASSERT_TRUE(sheet);
    writePicture("action-sheet-stored");
    sheet->dismiss(false);
    settle();
    // A row's dot button opens it with the listen information's song.
    auto dot = findView<UIButton>(list->tableView.lock()->cellForRow(IndexPath{0, 0}));
    ASSERT_TRUE(dot && TouchInjector::tap(dot));
    // The helper open is not used because the tap itself must bring the sheet up; only its wait is
    // repeated.
    ASSERT_TRUE(waitFor([&] { return isUp(host->popupDetailViewController); }, "the sheet of the row"));
    settle();
    // The pointer from the first opening still serves, since the host reuses its sheet; it now has
    // to show the row's song instead of the stored one.
    EXPECT_EQ(header(*sheet), "Lạc Trôi");
    writePicture("action-sheet-online");
}

// Follows one favourite through an unlike and a like, checking the heart before and after each
// reply, then checks which id and kind are sent for stored and device items.
TEST_F(ActionSheetTest, LikeAndUnlikeReachTheServiceByTheSongsIdentity) {
    useFavourites();
    auto sheet = open(*host, online());
    ASSERT_TRUE(sheet);
    ASSERT_TRUE(sheet->songE->isLike) << "Lạc Trôi is a favourite";
    EXPECT_EQ(sheet->likeButton()->image, "img_like_pink_active");

    tap(*sheet, "Yêu thích");
    EXPECT_FALSE(sheet->songE->isLike) << "flipped before any reply";
    EXPECT_TRUE(isUp(sheet)) << "a like keeps the sheet up";
    EXPECT_EQ(sheet->likeButton()->image, "img_like_black") << "emptied at once";
    // The sheet changes at once but the service only when its request ends, so this wait separates
    // the two and the image is checked again afterwards.
    ASSERT_TRUE(waitFor([&] { return !SongLikeService::shared()->isLiked(sheet->songE->keyId()); },
                        "the unlike's end"));
    settle();
    EXPECT_EQ(sheet->likeButton()->image, "img_like_black") << "and after the reply";
    auto sent = likes();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].method, "POST");
    EXPECT_EQ(sent[0].queryValue("sid"), "sid-42");
    // The request carries the state that is wanted, not the one before: "false" takes the like
    // away and "true" sets it.
    EXPECT_EQ(sent[0].queryValue("type"), "false");
    EXPECT_EQ(sent[0].queryValue("type_of"), "music");
    EXPECT_EQ(sent[0].queryValue("music_id"), "1000123");

    stub->clearRequests();
    tap(*sheet, "Yêu thích");
    EXPECT_TRUE(sheet->songE->isLike);
    EXPECT_EQ(sheet->likeButton()->image, "img_like_pink_active") << "filled at once";
    ASSERT_TRUE(
        waitFor([&] { return SongLikeService::shared()->isLiked(sheet->songE->keyId()); }, "the like's end"));
    settle();
    EXPECT_EQ(sheet->likeButton()->image, "img_like_pink_active") << "and after the reply";
    sent = likes();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].queryValue("type"), "true");
    sheet->dismiss(false);
    settle();

    // Stored items are known by their music id; a device-library song by nothing.
    struct Case {
        const char* name;
        std::string musicId;
        std::string catId;
        std::string sentId;  // empty: nothing sent
        std::string kind;
    };
    // The device song has id "0" and category "3", the last case a single blank as its id. Neither
    // names anything the service could like, so the tap must send nothing.
    for (const auto& c : {Case{"stored song", "1000124", "2", "1000124", "music"},
                          Case{"stored video", "1000125", "1", "1000125", "video"},
                          Case{"device song", "0", "3", "", ""}, Case{"no music id", " ", "2", "", ""}}) {
        SCOPED_TRACE(c.name);
        auto entry = stored(c.name, c.catId);
        // Replaces the id made up by stored() on the entity alone. The sheet works from this
        // entity, so the request carries the new id.
        entry->musicId = c.musicId;
        stub->clearRequests();
        sheet = open(*host, entry);
        // Only 1000125 is already among the favourites, so its heart starts filled; the others
        // start empty.
        EXPECT_EQ(sheet->likeButton()->image,
                  c.sentId == "1000125" ? "img_like_pink_active" : "img_like_black");
        tap(*sheet, "Yêu thích");
        sent = likes();
        if (c.sentId.empty()) {
            EXPECT_TRUE(sent.empty());
            // With nothing sent there is no first request whose fields could be read.
            continue;
        }
        ASSERT_EQ(sent.size(), 1u);
        EXPECT_EQ(sent[0].queryValue("music_id"), c.sentId);
        EXPECT_EQ(sent[0].queryValue("type_of"), c.kind);
    }
}

// No one signs in here. The tap must produce the message and nothing else: the sheet stays, the
// song is not marked and no request leaves.
TEST_F(ActionSheetTest, LikeWithoutASignedInUserOnlyTellsSo) {
    auto sheet = open(*host, stored("Chưa đăng nhập"));
    tap(*sheet, "Yêu thích");
    EXPECT_EQ(message(), "Bạn chưa đăng nhập");
    EXPECT_TRUE(isUp(sheet));
    EXPECT_FALSE(sheet->songE->isLike);
    EXPECT_TRUE(likes().empty());
}

// Gives one song a row, two files, a playlist link and a history entry, then checks that
// cancelling keeps the row and that agreeing removes the lot.
TEST_F(ActionSheetTest, DeletingOnTheDownloadsPageTakesTheRowItsFilesLinksAndHistory) {
    auto entry = downloaded("Đã tải", "1000200", "mp3/a.mp3", "images/a.jpg");
    const auto playlist = std::to_string(*PlaylistService::shared()->insert("Chiều"));
    // The link is made with the row id, not the music id 1000200, and takes it as a number.
    PlaylistDetailService::shared()->insert(playlist, std::stoll(entry->id));
    SongHistoryService::shared()->insert(*entry);
    onLibrary(true, SongPageDevice::offline);

    auto sheet = open(*library, entry);
    tap(*sheet, "Xoá bài hát");
    EXPECT_FALSE(sheet->presentingViewController()) << "the sheet goes before the question";
    // The first round answers no. The row count below shows that the question alone deletes
    // nothing.
    EXPECT_EQ(answer("Huỷ"),
              // The line break takes the blank after it.
              "Bạn có chắc muốn xóa bài hát này không?\nBài hát cũng sẽ được xóa khỏi mọi playlist!");
    EXPECT_EQ(dialogParent, app->rootViewController->view());
    EXPECT_EQ(OfflineSongService::shared()->getDownloadedSongs().size(), 1u);

    sheet = open(*library, entry);
    tap(*sheet, "Xoá bài hát");
    answer("OK");
    EXPECT_EQ(message(), "Xóa bài hát thành công!");
    EXPECT_TRUE(OfflineSongService::shared()->getDownloadedSongs().empty());
    EXPECT_FALSE(fs::exists(documents() / "mp3" / "a.mp3"));
    EXPECT_FALSE(fs::exists(documents() / "images" / "a.jpg"));
    EXPECT_TRUE(PlaylistDetailService::shared()->songsOfPlaylist(playlist).empty());
    EXPECT_TRUE(SongHistoryService::shared()->getSongs().empty());
    // Lets the success message run out, so that the empty message expected at the end cannot be
    // confused with one left from this deletion.
    settle(3);

    // Deleting it again finds no row: nothing is claimed.
    sheet = open(*library, entry);
    tap(*sheet, "Xoá bài hát");
    answer("OK");
    EXPECT_EQ(message(), "");
}

// Deletes a song whose file has already gone, then one whose path climbs out of Documents. The row
// must go both times, but the outside file must stay.
TEST_F(ActionSheetTest, AMissingFileOrAPathOutsideDocumentsStillLetsTheRowGo) {
    for (const std::string media : {"mp3/gone.mp3", "../outside.txt"}) {
        SCOPED_TRACE(media);
        auto entry = downloaded("Tệp " + media, "1000300", media);
        // Folds the two dots away by text alone, so the second path names outside.txt in the
        // parent folder of Documents.
        const auto file = (documents() / media).lexically_normal();
        // Searching backwards from position 0 can match only at the very start, so this asks
        // whether the path does not begin with two dots.
        const bool inside = media.rfind("..", 0) != 0;
        if (inside)
            fs::remove(file);
        auto sheet = open(*host, entry);
        tap(*sheet, "Xoá bài hát");
        answer("OK");
        EXPECT_TRUE(OfflineSongService::shared()->getDownloadedSongs().empty());
        // The inside file was removed by hand above and stays gone; the outside one was written by
        // downloaded() and must still be there.
        EXPECT_EQ(fs::exists(file), !inside) << "a file outside Documents stays";
        settle(3);
    }
}

// Uses one downloaded song on two pages. Each page asks its own question and changes its own list,
// while the row and its media file are left alone.
TEST_F(ActionSheetTest, DeletingOnTheHistoryAndLikePagesChangesOnlyTheirList) {
    // Signed out first: a history page of a signed-in user reloads the service's list, which takes the
    // message down when it arrives.
    auto entry = downloaded("Lạc Trôi", "1000123", "mp3/h.mp3");
    SongHistoryService::shared()->insert(*entry);

    onLibrary(true, SongPageDevice::history);
    auto sheet = open(*library, entry);
    tap(*sheet, "Xoá bài hát");
    EXPECT_EQ(answer("OK"), "Bạn có chắc muốn xóa bài hát này khỏi lịch sử không?");
    EXPECT_EQ(message(), "Xóa bài hát thành công!");
    EXPECT_TRUE(SongHistoryService::shared()->getSongs().empty());
    EXPECT_EQ(OfflineSongService::shared()->getDownloadedSongs().size(), 1u);
    EXPECT_TRUE(fs::exists(documents() / "mp3" / "h.mp3"));
    // Taking a song out of the history must not touch its like, so no favourite request may
    // appear.
    EXPECT_TRUE(likes().empty());
    settle(3);

    useFavourites();
    // The history screen on top is of another kind, so it is popped and a new screen is made, now
    // with a signed-in user.
    onLibrary(true, SongPageDevice::like);
    sheet = open(*library, entry);
    tap(*sheet, "Xoá bài hát");
    EXPECT_EQ(answer("OK"), "Bạn có chắc muốn xóa bài hát này khỏi yêu thích không?");
    auto sent = likes();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].queryValue("type"), "false");
    EXPECT_EQ(sent[0].queryValue("music_id"), "1000123");
    EXPECT_EQ(OfflineSongService::shared()->getDownloadedSongs().size(), 1u);
}

// On the favourites page the song has gone only once the service took the unlike, and what is said
// about it outlives the page's reload from the service.
TEST_F(ActionSheetTest, DeletingOnTheLikePageTellsWhetherTheServiceTookTheUnlike) {
    useFavourites();
    onLibrary(true, SongPageDevice::like);
    auto favourites = std::dynamic_pointer_cast<TabSongViewController>(library->tabViewController.at(0));
    // The list comes from the service, so an early start would compare against an empty page.
    ASSERT_TRUE(waitFor([&] { return !favourites->songEntityArray.empty(); }, "the favourites page"));
    struct Case {
        const char* what;
        std::optional<stub::Fault> fault;
        std::string said;
        bool reloads;
    } cases[] = {
        {"a refusal", stub::Fault::withStatus(500), SongLikeServiceBase::kFailedText, false},
        {"a dropped connection", stub::Fault::drop(), SongLikeServiceBase::kFailedText, false},
        {"an unlike the service took", std::nullopt, PopupDetailViewController::kDeleted, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Drops the fault of the previous case; the last case sets none, and its unlike goes
        // through.
        stub->clearFaults();
        if (c.fault)
            stub->setFault("POST", "/api/music/favourite*", *c.fault);
        // A copy of the list of pointers. Comparing it later compares objects, not titles, so a
        // reload that builds new entities counts as a change even if the songs are alike.
        const auto before = favourites->songEntityArray;
        auto sheet = open(*library, online());
        tap(*sheet, "Xoá bài hát");
        answer("OK");
        ASSERT_TRUE(waitFor([&] { return message() == c.said; }, "the answer"));
        if (c.reloads) {
            ASSERT_TRUE(waitFor([&] { return favourites->songEntityArray != before; }, "the page's reload"));
            auto hud = ProcessView::sharedHud();
            ASSERT_TRUE(hud) << "the reload took the message down";
            EXPECT_EQ(hud->state(), HUD::HUDView::State::visible);
            EXPECT_EQ(message(), c.said);
        } else {
            EXPECT_EQ(favourites->songEntityArray, before) << "nothing reloaded";
            writePicture("action-sheet-unlike-failed");
        }
        // Both failing cases expect the same text. Without this pause the second could be
        // satisfied by the message of the first.
        settle(3);
    }
}

// Deletes a video, a song with an album and a song over the player, and uses rows added in between
// to see which pages really reloaded.
TEST_F(ActionSheetTest, ADeletionReloadsTheLibraryPagesOfItsKind) {
    auto inAlbum = song("0");
    inAlbum->musicTitle = "Một";
    inAlbum->musicAlbum = "Album Một";
    inAlbum->isOnline = false;
    inAlbum->id = std::to_string(*OfflineSongService::shared()->insert(*inAlbum));
    auto second = stored("Hai");
    auto video = stored("Phim", "1");
    onLibrary(true, SongPageDevice::offline);
    // A library screen may also hold an album grid and a further list.
    using LayoutId = ConstantsLayoutId::LayoutId;
    auto grid = make<TabAlbumViewController>(library, nullptr, ListentType::clickItemSingle);
    // Both fields are set before the view loads, so the grid knows which albums to gather when it
    // does.
    grid->isAlbumOffline = true;
    grid->songPageDevice = SongPageDevice::offline;
    grid->loadViewIfNeeded();
    auto more = make<TabSongViewController>(library, nullptr, LayoutId::SONG_TYPE_OFFLINE_TABLEVIEW_CELL,
                                            ListentType::clickItemMp3);
    more->loadViewIfNeeded();
    more->loadData();
    // The pages are now 0 for songs, 1 for videos, 2 for the album grid and 3 for the further
    // list.
    library->tabViewController.push_back(grid);
    library->tabViewController.push_back(more);
    // Works for positions 0, 1 and 3 only. The grid at 2 is of another class, so the cast would
    // give null.
    auto list = [&](std::size_t position) {
        Titles shown;
        for (const auto& entry :
             std::dynamic_pointer_cast<TabSongViewController>(library->tabViewController[position])
                 ->songEntityArray)
            shown.push_back(entry->musicTitle);
        return shown;
    };
    // "Hai" was inserted after "Một" and still comes first, so the order shown is not that of
    // insertion.
    ASSERT_EQ(list(0), (Titles{"Hai", "Một"}));
    ASSERT_EQ(grid->albumEntityArray.size(), 1u);

    // Rows stored behind the pages' backs show once a page reloads.
    stored("Muộn");
    stored("Phim muộn", "1");
    auto sheet = open(*library, video);
    tap(*sheet, "Xoá bài hát");
    answer("OK");
    EXPECT_EQ(list(1), (Titles{"Phim muộn"}));
    // "Muộn" is already stored but must not show yet. If it did, deleting a video would have
    // reloaded the song page too.
    EXPECT_EQ(list(0), (Titles{"Hai", "Một"})) << "a video reloads only the video page";
    settle(3);

    sheet = open(*library, inAlbum);
    tap(*sheet, "Xoá bài hát");
    answer("OK");
    EXPECT_EQ(list(0), (Titles{"Hai", "Muộn"}));
    EXPECT_EQ(list(3), (Titles{"Hai", "Muộn"}));
    // "Một" was the only song of its album, so the album goes with it once the grid reloads.
    EXPECT_TRUE(grid->albumEntityArray.empty());
    settle(3);

    // Over the player too, and the message outlives the reload.
    showPlayer(*library);
    sheet = open(*library, second);
    tap(*sheet, "Xoá bài hát");
    answer("OK");
    EXPECT_EQ(list(0), (Titles{"Muộn"}));
    EXPECT_EQ(message(), "Xóa bài hát thành công!");
    EXPECT_TRUE(messageAbove(*player));
}

// Sets up the queue and playing position by hand, deletes one song through the sheet, and reads
// back the queue, the position and the calls that the player recorded.
TEST_F(ActionSheetTest, DeletingOverThePlayerUpdatesTheQueue) {
    // Queue letters name stored songs; the playing index before and after, and the song played anew.
    struct Case {
        const char* name;
        std::string queue;
        int playing;
        char deleted;
        std::string after;
        int index;
        std::string played;  // "-" none, "stop" stopped
    };
    // In "ABC" with B playing, deleting A moves the index from 1 to 0 so that B stays current, and
    // nothing is restarted. Deleting B keeps index 1, where C now stands and is played. In "ABAC"
    // with the second A playing, both copies go and one lay before it, so index 2 becomes 1, which
    // is C.
    const std::vector<Case> cases{
        {"before the playing one", "ABC", 1, 'A', "BC", 0, "-"},
        {"the playing one", "ABC", 1, 'B', "AC", 1, "C"},
        {"after the playing one", "ABC", 1, 'C', "AB", 1, "-"},
        {"the playing last one", "ABC", 2, 'C', "AB", 1, "B"},
        {"a song queued twice", "ABAC", 2, 'A', "BC", 1, "C"},
        {"the only song", "A", 0, 'A', "", 0, "stop"},
        {"a song not queued", "AB", 1, 'D', "AB", 1, "-"},
    };
    showPlayer(*host);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::map<char, std::shared_ptr<SongEntity>> songsByLetter;
        // A fresh set for each case, since the case before has deleted one of its songs.
        for (char letter : std::string("ABCD")) {
            auto entry = stored(std::string(1, letter));
            // One-letter titles would all get the music id 551 from stored(). The letter itself
            // lets the remaining queue be read back as a string such as "BC".
            entry->musicId = std::string(1, letter);
            songsByLetter[letter] = entry;
        }
        SongList queue;
        for (char letter : c.queue)
            queue.push_back(songsByLetter[letter]);
        player->track_list = queue;
        player->indexPlaying = c.playing;
        // Forgets the calls of earlier steps, so that what is read below comes from this deletion
        // alone.
        player->calls.clear();

        auto sheet = open(*host, songsByLetter[c.deleted]);
        ASSERT_EQ(sheet->presentingViewController(), player);
        tap(*sheet, "Xoá bài hát");
        answer("OK");
        EXPECT_EQ(dialogParent, player->view());
        EXPECT_EQ(message(), "Xóa bài hát thành công!");
        EXPECT_TRUE(messageAbove(*player));

        std::string after;
        for (const auto& entry : player->track_list)
            after += entry->musicId;
        EXPECT_EQ(after, c.after);
        EXPECT_EQ(player->indexPlaying, c.index);
        std::string played = "-";
        for (const auto& call : player->calls) {
            if (call.rfind("playCurrent ", 0) == 0)
                played = call.substr(12);
            if (call == "stopPlayback")
                played = "stop";
        }
        EXPECT_EQ(played, c.played);
        // The check above passes over calls of other kinds. For a song outside the queue the
        // player must not be called at all.
        if (std::string(c.name) == "a song not queued") {
            EXPECT_TRUE(player->calls.empty());
        }
        settle(3);
    }
}

// Puts one song in two playlists and removes it from the first. The second link and the song's own
// row must survive each case.
TEST_F(ActionSheetTest, RemovingFromAPlaylistTakesOnlyThatLink) {
    auto entry = stored("Trong hai playlist");
    const auto first = std::to_string(*PlaylistService::shared()->insert("Một"));
    const auto second = std::to_string(*PlaylistService::shared()->insert("Hai"));
    const auto link = *PlaylistDetailService::shared()->insert(first, std::stoll(entry->id));
    PlaylistDetailService::shared()->insert(second, std::stoll(entry->id));
    entry->playlist_id = std::stoll(first);

    struct Case {
        const char* name;
        std::string id;
        int64_t linkId;
        bool removed;
    };
    // The first two must fail: one names a link 50 past the real one, the other has the right link
    // but an id that cannot be read as a number. The successful case comes last because it uses up
    // the link.
    for (const auto& c :
         {Case{"a link with no row", entry->id, link + 50, false},
          Case{"an id that is no number", "bài", link, false}, Case{"its own link", entry->id, link, true}}) {
        SCOPED_TRACE(c.name);
        // Each case works on its own copy, so a spoilt id does not carry over to the next.
        auto shown = std::make_shared<SongEntity>(*entry);
        shown->id = c.id;
        shown->playlist_detail_id = c.linkId;
        auto sheet = open(*host, shown);
        tap(*sheet, "Xoá khỏi playlist \noffline");
        EXPECT_EQ(answer("OK"), "Bạn có chắc chắn muốn xoá bài hát khỏi playlist này không");
        // When no link was removed, the user is told nothing rather than being shown a success.
        EXPECT_EQ(message(), c.removed ? "Xóa bài hát thành công!" : "");
        EXPECT_EQ(PlaylistDetailService::shared()->songsOfPlaylist(first).size(), c.removed ? 0u : 1u);
        EXPECT_EQ(PlaylistDetailService::shared()->songsOfPlaylist(second).size(), 1u);
        EXPECT_EQ(OfflineSongService::shared()->getDownloadedSongs().size(), 1u);
        settle(3);
    }
}

// Each tile must first close the sheet and then present its screen from the app's root, or show a
// message when there is nothing to present.
TEST_F(ActionSheetTest, OtherButtonsOpenTheirScreenOnceTheSheetHasGone) {
    signIn();
    auto noLink = stored("Không link");
    // A link of a single blank counts as none, so sharing this song ends in a message and no share
    // screen.
    noLink->fullUrl = " ";
    struct Case {
        const char* tile;
        std::shared_ptr<SongEntity> entry;
        // Gets whatever is presented after the tap, or null when nothing is.
        std::function<bool(const std::shared_ptr<UIViewController>&)> opened;
        std::string message = "";
    };
    // The closures read chooser and downloadPopup when they are called, not when the table is
    // built. That matters because the factories set both only after a tile has been tapped.
    const std::vector<Case> cases{
        {"Thêm vào playlist \nonline", online(),
         [&](const auto& top) {
             return top == chooser && chooser->playlistType == PlaylistType::online &&
                    chooser->isAddToPlaylistMode;
         }},
        {"Thêm vào playlist \noffline", stored("Thêm"),
         [&](const auto& top) { return top == chooser && chooser->playlistType == PlaylistType::offline; }},
        {"Tải về", online(),
         [&](const auto& top) {
             return top == downloadPopup && downloadPopup->entity->musicTitle == "Lạc Trôi";
         }},
        {"Chia sẻ", online(),
         [&](const auto& top) {
             auto share = std::dynamic_pointer_cast<UIActivityViewController>(top);
             // The share screen must hold exactly one item, the song's page address under the
             // stub's base URL.
             return share && share->activityItems() ==
                                 std::vector<std::string>{stub->baseUrl() + "bai-hat/lac-troi-1000123.html"};
         }},
        {"Chia sẻ", noLink, [](const auto& top) { return top == nullptr; }, "Không có đường dẫn website"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.tile);
        auto sheet = open(*host, c.entry);
        tap(*sheet, c.tile);
        settle();
        EXPECT_FALSE(sheet->presentingViewController());
        // With the sheet gone, the new screen has to hang on the drawer controller. One presented
        // on the closed sheet would not be found here.
        auto top = app->sideDrawerController()->presentedViewController();
        EXPECT_TRUE(c.opened(top)) << (top ? top->className() : "nothing");
        EXPECT_EQ(message(), c.message);
        if (top) {
            top->dismiss(false);
            settle();
        }
        // Gives a message time to disappear, so that the next case's message check starts clean.
        settle(3);
    }
}

}  // namespace
}  // namespace lvt::testing
