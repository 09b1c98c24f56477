// The playlists screen driven by injected taps in the launched app: offline playlists in the local
// library, the user's playlists on the stub, a topic's tiles, edit mode, the chooser, and the replies
// that arrive late or not at all.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ScreenFixture.h"
#include "account/PlaylistOfflineViewController.h"
#include "account/PopupAddPlaylistViewController.h"
#include "browse/DetailPlaylistViewController.h"
#include "browse/PlaylistOfTopicCollectionViewCell.h"
#include "database/PlaylistService.h"
#include "library/PlaylistOfflineTableViewCell.h"
#include "library/PopupRemoveMultipleSongViewController.h"
#include "service/GlobalEntity.h"
#include "service/model/UserEntity.h"
#include "support/FindView.h"
#include "ui/DialogBoxHelper.h"
#include "ui/Presenter.h"
#include "uikit/UIWindow.h"

namespace lvt {
namespace {

using namespace UIKit;
using testing::waitFor;
using Screen = PlaylistOfflineViewController;
using Row = PlaylistOfflineTableViewCell;

// Runs one screen class in its offline, online, topic and chooser forms, and checks both what it
// shows and what it leaves in the local database or sends to the stub. Tests reach it through the
// menu, where the replaced factory records the instance in a member, or by pushing or presenting
// one they made. Helpers then tap rows, answer the input dialog and read back stored names or
// requests. The current user is global state, so it has to be set before an online screen opens
// and is cleared at teardown.
class PlaylistScreenTest : public testing::AccountScreenTest {
  protected:
    void SetUp() override {
        AccountScreenTest::SetUp();
        // Replaces the factory the menu uses, so that a test can still reach the instance after
        // the screen has left the stack.
        ShellFactory::shared().playlistOfflineViewController = [this] {
            made = make<Screen>();
            return made;
        };
    }

    void TearDown() override {
        // The current user outlives the fixture; left in place, it would make the next test start
        // signed in.
        GlobalEntity::setCurrentUser(nullptr);
        AccountScreenTest::TearDown();
    }

    void signIn(const std::string& sid = "sid-501") {
        auto user = std::make_shared<UserEntity>();
        user->id = "501";
        user->setSid(sid);
        GlobalEntity::setCurrentUser(user);
    }

    // A screen of `type` pushed on the root navigation controller.
    std::shared_ptr<Screen> push(PlaylistType type, const std::string& themeId = "") {
        // A test may launch the app itself first, for example to set a stub fault before the
        // screen sends its first request.
        if (!app)
            launchMenu();
        auto screen = make<Screen>();
        // Type and topic are set before the push, so they are in place when the view loads and
        // asks for its list.
        screen->playlistType = type;
        screen->themeId = themeId;
        app->rootViewController->pushViewController(screen, false);
        settle();
        return screen;
    }

    // Signs in first because the menu opens this screen just for a user, then waits for the stub's
    // three playlists, so callers may index rows 0 to 2 at once.
    std::shared_ptr<Screen> openOnline() {
        signIn();
        auto screen = openFromMenu<Screen>("playlist_online");
        waitFor([&] { return screen->playlistArrayEntity.size() == 3; }, "the user's playlists");
        settle();
        return screen;
    }

    // Reads the database itself and not the screen's list, so a test can tell what was stored from
    // what is displayed.
    static std::vector<std::string> storedNames() {
        std::vector<std::string> names;
        for (const auto& p : PlaylistService::shared()->listWithCounts())
            names.push_back(p->name);
        return names;
    }

    static std::shared_ptr<Row> row(Screen& screen, long index) {
        auto table = screen.tableViewPlaylist.lock();
        // Cells exist only after a layout pass. Tests call this again after a reload instead of
        // keeping a cell, as the table may have put another one in that row.
        table->layoutIfNeeded();
        return std::dynamic_pointer_cast<Row>(table->cellForRow(IndexPath{0, index}));
    }

    static void tapPlaylistRow(Screen& screen, long index) {
        auto cell = row(screen, index);
        // A failed assertion here leaves just this helper; the calling test goes on.
        ASSERT_TRUE(cell);
        tap(cell);
    }

    // Searches from the window, as the dialog need not lie inside the screen's own view. The
    // result is null when none is open, which tests use as a check.
    std::shared_ptr<DialogBoxHelper> dialog() const {
        return testing::findView<DialogBoxHelper>(app->window);
    }

    // Types `text` into the open input dialog and taps `button`.
    void answer(const std::string& button, const std::optional<std::string>& text = std::nullopt) {
        auto box = dialog();
        ASSERT_TRUE(box) << "no dialog open";
        // Without a text the field keeps what the dialog put there, whereas an empty string would
        // clear it.
        if (text) {
            ASSERT_TRUE(box->_txtInput);
            box->_txtInput->setText(*text);
        }
        // Buttons are found by their visible title, so "OK" and "Huỷ" must match the dialog's
        // captions exactly.
        auto target = testing::findView<UIButton>(box, [&](UIButton& b) { return b.title() == button; });
        ASSERT_TRUE(target) << button;
        tap(target);
        settle();
    }

    // Goes through the create button and the dialog as a user would, so the name passes the
    // screen's own trimming and checks.
    void create(Screen& screen, const std::string& name) {
        tap(screen.btnCreate.lock());
        answer("OK", name);
    }

    // Whether the listen information of the song was asked for (the play-song flow's first step).
    bool askedToPlay(const std::string& musicId) {
        // Looks for the parameter in the raw request target, so its place in the query doesn't
        // matter.
        for (const auto& r : sentTo("/api/listen_info_music"))
            if (r.target.find("music_id=" + musicId) != std::string::npos)
                return true;
        return false;
    }

    // The last screen the menu made.
    std::shared_ptr<Screen> made;

    std::string countText(Screen& screen) const {
        return screen.lblPlaylistCount.lock()->text().value_or("");
    }
};

// --- Offline playlists --------------------------------------------------------------------------------

TEST_F(PlaylistScreenTest, OfflineCreateStoresTrimmedNamesAndRefusesBlankOrTakenOnes) {
    auto screen = openFromMenu<Screen>("playlist_offline");
    ASSERT_TRUE(screen);
    EXPECT_EQ(countText(*screen), "0 playlist");
    EXPECT_EQ(screen->menuValue, "playlist_offline");
    EXPECT_TRUE(rowOf("playlist_offline")->isActive);

    struct Case {
        std::string typed;
        std::string message;  // empty: stored
        std::vector<std::string> stored;
    };
    // The cases build on each other: the first stores "Nhạc buổi sáng" without its outer blanks,
    // which is why the third, with blanks at its end, counts as taken. The order must stay.
    const Case cases[] = {
        {"  Nhạc buổi sáng ", "", {"Nhạc buổi sáng"}},
        {" \n ", Screen::kBlankNameText, {"Nhạc buổi sáng"}},
        {"Nhạc buổi sáng  ", Screen::kNameTakenText, {"Nhạc buổi sáng"}},
        {"Rock & Roll", "", {"Nhạc buổi sáng", "Rock & Roll"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        create(*screen, c.typed);
        EXPECT_EQ(storedNames(), c.stored);
        if (!c.message.empty()) {
            EXPECT_NE(hudText().find(c.message), std::string::npos);
        }
        // Lets the message go before the next case, which could otherwise pass on a text left over
        // from this one.
        settle(3);
    }
    EXPECT_EQ(countText(*screen), "2 playlist");
    EXPECT_EQ(row(*screen, 1)->lblPlaylistName.lock()->text().value_or(""), "Rock & Roll");
    EXPECT_EQ(row(*screen, 1)->lblSongNum.lock()->text().value_or(""), "0 bài hát");

    tap(screen->btnCreate.lock());
    ASSERT_TRUE(dialog());
    EXPECT_EQ(dialog()->maxLength, Screen::kNameMaxLength) << "longer names are refused as they are typed";
    EXPECT_FALSE(screen->popupAddPlaylistViewController) << "the name comes from the dialog, not the pop-up";
    // The typed name would be valid, so an unchanged count can be put down to the cancel button
    // alone.
    answer("Huỷ", "Bị huỷ");
    EXPECT_EQ(storedNames().size(), 2u) << "cancel stores nothing";
}

TEST_F(PlaylistScreenTest, OfflineRenameAndDeleteChangeThePlaylistTable) {
    // Stored order is row order here: "Một" becomes row 0, the one renamed and deleted below, and
    // "Hai" row 1.
    PlaylistService::shared()->insert("Một");
    PlaylistService::shared()->insert("Hai");
    auto screen = openFromMenu<Screen>("playlist_offline");
    ASSERT_TRUE(screen);
    EXPECT_EQ(countText(*screen), "2 playlist");
    // The rows' edit and delete buttons are hidden until edit mode is on, so this tap has to come
    // first.
    tap(screen->btnUpdate.lock());

    struct Case {
        std::string typed;
        std::string message;
        std::vector<std::string> stored;
    };
    // The typed name is trimmed and then compared with the other playlists, not with the row's own
    // name. So "  Một  " raises no message while "Hai", held by row 1, is refused. Only the last
    // case changes the table.
    const Case cases[] = {
        {"  Một  ", "", {"Một", "Hai"}},               // the same name
        {"Hai", Row::kNameTakenText, {"Một", "Hai"}},  // another's name
        {"   ", Row::kBlankNameText, {"Một", "Hai"}},
        {" Một trăm ", "", {"Một trăm", "Hai"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        // The row is looked up anew in each pass, because a rename may have reloaded the table.
        tap(row(*screen, 0)->btnEdit.lock());
        ASSERT_TRUE(dialog());
        EXPECT_EQ(dialog()->_txtInput->text(), storedNames()[0]) << "the dialog starts with the current name";
        answer("OK", c.typed);
        EXPECT_EQ(storedNames(), c.stored);
        if (!c.message.empty()) {
            EXPECT_NE(hudText().find(c.message), std::string::npos);
        }
        settle(3);
    }

    // Keeps hold of the cell, so that its frame can be read while it slides out.
    auto first = row(*screen, 0);
    tap(first->btnDelete.lock());
    ASSERT_TRUE(dialog());
    answer("Huỷ");
    EXPECT_EQ(storedNames().size(), 2u);
    tap(first->btnDelete.lock());
    // Taps the button directly because answer() settles afterwards, and by then the slide would be
    // over.
    auto ok = testing::findView<UIButton>(dialog(), [](UIButton& b) { return b.title() == "OK"; });
    ASSERT_TRUE(ok);
    UIKit::TouchInjector::tap(ok);
    settle(0.1);
    // After 0.1 the database has already lost the row while the screen's list still holds both.
    // The delete comes first, then the slide, then the reload.
    EXPECT_EQ(storedNames(), std::vector<std::string>{"Hai"});
    EXPECT_LT(first->frame().origin.x, 0) << "the row slides out";
    EXPECT_EQ(screen->playlistArrayEntity.size(), 2u) << "the list reloads once the slide has ended";
    settle();
    EXPECT_EQ(countText(*screen), "1 playlist");
    EXPECT_EQ(row(*screen, 0)->lblPlaylistName.lock()->text().value_or(""), "Hai");
}

TEST_F(PlaylistScreenTest, EditModeShowsRowButtonsAndARowTapOpensTheAddSongsList) {
    PlaylistService::shared()->insert("Một");
    auto screen = openFromMenu<Screen>("playlist_offline");
    ASSERT_TRUE(screen);
    auto caption = screen->lblEditMode.lock();
    EXPECT_EQ(caption->text().value_or(""), Screen::kEditOffText);
    EXPECT_TRUE(row(*screen, 0)->btnDelete.lock()->isHidden());
    // The edit button's width constraint is 16 outside edit mode; the delete button's is 48 inside
    // it. The widths change along with the hidden flags.
    EXPECT_EQ(row(*screen, 0)->constraintWidthBtnEdit.lock()->constant(), 16);

    tap(screen->btnUpdate.lock());
    EXPECT_TRUE(screen->isEditMode);
    EXPECT_EQ(caption->text().value_or(""), Screen::kEditOnText);
    EXPECT_TRUE(screen->btnCreate.lock()->isHidden());
    EXPECT_FALSE(row(*screen, 0)->btnDelete.lock()->isHidden());
    EXPECT_FALSE(row(*screen, 0)->btnEdit.lock()->isHidden());
    EXPECT_EQ(row(*screen, 0)->constraintWidthBtnDelete.lock()->constant(), 48);

    // The same tap has two meanings: in edit mode it presents the add-songs list for this
    // playlist, and further down, with the mode off, it pushes the playlist's own screen.
    tapPlaylistRow(*screen, 0);
    auto popup =
        std::dynamic_pointer_cast<PopupRemoveMultipleSongViewController>(screen->presentedViewController());
    ASSERT_TRUE(popup) << "the add-songs list";
    EXPECT_EQ(popup->songPageDevice, SongPageDevice::playlist);
    ASSERT_TRUE(popup->playlistE);
    EXPECT_EQ(popup->playlistE->name, "Một");
    // The list has to be gone before the next tap, as it was presented over the screen's buttons.
    popup->dismiss(false);
    settle();

    tap(screen->btnUpdate.lock());
    EXPECT_EQ(caption->text().value_or(""), Screen::kEditOffText);
    EXPECT_FALSE(screen->btnCreate.lock()->isHidden());
    EXPECT_TRUE(row(*screen, 0)->btnEdit.lock()->isHidden());

    tapPlaylistRow(*screen, 0);
    settle();
    auto detail = std::dynamic_pointer_cast<DetailPlaylistViewController>(top());
    ASSERT_TRUE(detail) << "outside edit mode a row opens the playlist";
    EXPECT_EQ(detail->playlistE->name, "Một");
    // Inserted while the detail screen is on top, so the list can show two playlists only by
    // reading the database again on return.
    PlaylistService::shared()->insert("Hai");
    app->rootViewController->popViewController(false);
    settle();
    EXPECT_EQ(countText(*screen), "2 playlist") << "coming back reloads";
}

TEST_F(PlaylistScreenTest, AChooserHandsOverThePlaylistBeforeItCloses) {
    PlaylistService::shared()->insert("Một");
    launchMenu();
    auto host = top();
    auto chooser = make<Screen>();
    chooser->isAddToPlaylistMode = true;
    std::vector<std::string> chosen;
    bool openWhenChosen = false;
    chooser->onChoosePlaylistHandler = [&](const std::shared_ptr<PlaylistEntity>& playlist) {
        chosen.push_back(playlist->name);
        // Read inside the handler, since this is the moment that matters: a chooser already closed
        // would have no presenting controller here. After the tap the same property must be null.
        openWhenChosen = chooser->presentingViewController() != nullptr;
    };
    // The chooser is presented with its own presenter and not pushed, so that it has a presenting
    // controller to close itself from.
    chooser->presenterPlaylist->presentViewController(host, chooser, false);
    settle();
    EXPECT_FALSE(chooser->btnBack.lock()->isHidden());
    // The close control takes a width of 73 in the chooser; outside it the same constraint is 0,
    // as the next test checks.
    EXPECT_EQ(chooser->btnBackWidthConstraint.lock()->constant(), 73);
    EXPECT_FALSE(chooser->isHaveAutoSmallView);

    create(*chooser, "Mới");
    // An assertion, because the tap below needs row 1. "Một" was there first, so the new playlist
    // comes second.
    ASSERT_EQ(chooser->playlistArrayEntity.size(), 2u) << "a new playlist can be chosen at once";
    settle(3);
    tapPlaylistRow(*chooser, 1);
    EXPECT_EQ(chosen, std::vector<std::string>{"Mới"});
    EXPECT_TRUE(openWhenChosen);
    EXPECT_FALSE(chooser->presentingViewController());
}

TEST_F(PlaylistScreenTest, OutsideTheChooserTheCloseControlIsHiddenAndDoesNothing) {
    auto screen = openFromMenu<Screen>("playlist_offline");
    ASSERT_TRUE(screen);
    EXPECT_TRUE(screen->btnBack.lock()->isHidden());
    EXPECT_EQ(screen->btnBackWidthConstraint.lock()->constant(), 0);
    UIButton sender;
    // The handler is called directly because a hidden button can't be tapped. The screen must
    // still be on top afterwards.
    screen->btnBackTouchUpInside(sender);
    settle();
    EXPECT_EQ(top(), screen);
}

// The name pop-up is nowhere opened; shown as a sheet over the screen it holds its title and an empty
// field across the sheet.
TEST_F(PlaylistScreenTest, TheNamePopUpShowsItsTitleAndAnEmptyFieldAcrossItsWidth) {
    auto screen = openFromMenu<Screen>("playlist_offline");
    ASSERT_TRUE(screen);
    auto popup = make<PopupAddPlaylistViewController>();
    Presenter::bottomSheet(PopupAddPlaylistViewController::kHeight)
        ->presentViewController(screen, popup, false);
    settle();
    ASSERT_TRUE(popup->presentingViewController());
    EXPECT_EQ(popup->lblTitle.lock()->text().value_or(""), "Thêm Playlist");
    auto field = popup->edtEnterPlaylistName.lock();
    ASSERT_TRUE(field);
    EXPECT_EQ(field->text(), "");
    EXPECT_EQ(field->placeholder.value_or(""), "Nhập tên playlist");
    // The field may be nested in other views, so its bounds are converted to the pop-up's
    // coordinates before they are compared with the pop-up's edges.
    const CGRect inSheet = field->convertRectTo(field->bounds(), popup->view());
    EXPECT_GT(inSheet.origin.x, 0);
    EXPECT_LT(inSheet.maxX(), popup->view()->bounds().size.width);
    EXPECT_LT(inSheet.maxY(), popup->view()->bounds().size.height);
}

// --- Online playlists ---------------------------------------------------------------------------------

TEST_F(PlaylistScreenTest, OnlineListShowsTheServiceRows) {
    auto screen = openOnline();
    EXPECT_EQ(countText(*screen), "3 playlist");
    EXPECT_EQ(screen->menuValue, "playlist_online");
    auto first = row(*screen, 0);
    EXPECT_EQ(first->lblPlaylistName.lock()->text().value_or(""), "Nhạc Chill Cuối Tuần");
    EXPECT_EQ(first->lblSongNum.lock()->text().value_or(""), "10 bài hát");
    EXPECT_EQ(first->lblDesc.lock()->text().value_or(""), "Tuyển tập nhạc chill cuối tuần");
    EXPECT_TRUE(screen->playlistArrayEntity[0]->isPlaylistOnline);
}

TEST_F(PlaylistScreenTest, OnlineCreateRenameAndDeleteReachTheServiceWithEncodedNames) {
    auto screen = openOnline();
    // Each special character would damage an unencoded query: "&" would end the value, "#" would
    // start a fragment and "+" could be read as a blank. The outer blanks show that, unlike
    // offline, the name isn't trimmed before sending.
    const std::string name = " Tình & ca=#1+/ đêm ";
    create(*screen, name);
    auto created = sentTo("/api/user/playlist/create-playlist");
    ASSERT_EQ(created.size(), 1u);
    EXPECT_EQ(created[0].queryValue("playlist_title"), name) << "sent untrimmed, as one value";
    EXPECT_EQ(created[0].queryValue("sid"), "sid-501");
    EXPECT_EQ(created[0].method, "POST");
    waitFor([&] { return screen->playlistArrayEntity.size() == 3; }, "the reload after create");
    settle(3);

    tap(screen->btnUpdate.lock());
    tap(row(*screen, 0)->btnEdit.lock());
    // The title differs from the current one by a blank at its end, so the comparison ignores
    // outer blanks even though a new name is sent with them.
    answer("OK", "Nhạc Chill Cuối Tuần ");
    EXPECT_TRUE(sentTo("/api/user/playlist/them").empty()) << "the unchanged title sends nothing";
    tap(row(*screen, 0)->btnEdit.lock());
    answer("OK", "Chill?x=1");
    // A rename goes to a different path from create and is marked by "submit_action" set to
    // "edit", with the playlist's id beside the new title.
    auto renamed = sentTo("/api/user/playlist/them");
    ASSERT_EQ(renamed.size(), 1u);
    EXPECT_EQ(renamed[0].queryValue("playlist_title"), "Chill?x=1");
    EXPECT_EQ(renamed[0].queryValue("playlist_id"), "7001");
    EXPECT_EQ(renamed[0].queryValue("submit_action"), "edit");
    waitFor([&] { return screen->playlistArrayEntity.size() == 3; }, "the reload after rename");
    settle(3);

    // Row 1 is playlist 7002, so the id sent below shows that the tapped row was used and not the
    // first one, which was renamed above.
    tap(row(*screen, 1)->btnDelete.lock());
    answer("OK");
    auto deleted = sentTo("/api/user/playlist/delete");
    ASSERT_EQ(deleted.size(), 1u);
    EXPECT_EQ(deleted[0].queryValue("playlist_id"), "7002");
    EXPECT_EQ(deleted[0].queryValue("sid"), "sid-501");
}

// The menu opens the online screen only for a user; one without a session id is still signed out.
TEST_F(PlaylistScreenTest, SignedOutTheOnlineScreenSaysSoAndSendsNothing) {
    // There is a user object, so the menu opens the screen, but a session id of nothing but white
    // space counts as none.
    signIn(" \n");
    launchMenu();
    tapRow("playlist_online");
    // The screen is popped while opening, so top() can't give it; the factory's record is what
    // keeps it for the calls below.
    auto screen = made;
    ASSERT_TRUE(screen);
    EXPECT_NE(hudText().find(Screen::kSignInToListText), std::string::npos);
    EXPECT_NE(top(), screen) << "the screen is popped";
    EXPECT_TRUE(sentTo("/api/user/playlist/").empty());

    settle(3);
    // With the screen off the stack its buttons can't be tapped, so create, delete and play are
    // called directly. Each must check the session id itself and stop before sending.
    screen->saveOnlinePlaylist(false, nullptr, "Mới");
    EXPECT_NE(hudText().find(Screen::kSignInToEditText), std::string::npos);
    // Needed because the delete below shows the same text as this create; without the pause the
    // old message could satisfy its check.
    settle(3);
    auto playlist = std::make_shared<PlaylistEntity>();
    playlist->playlistId = 7001;
    screen->deleteOnlinePlaylist(playlist, std::nullopt);
    EXPECT_NE(hudText().find(Screen::kSignInToEditText), std::string::npos);
    settle(3);
    screen->playPlaylist(playlist);
    EXPECT_NE(hudText().find(Screen::kSignInToPlayText), std::string::npos);
    EXPECT_TRUE(sentTo("/api/user/playlist/create-playlist").empty());
    EXPECT_TRUE(sentTo("/api/user/playlist/delete").empty());
}

TEST_F(PlaylistScreenTest, AUserPlaylistPlaysItsFirstSong) {
    auto screen = openOnline();
    // Called directly, as this test is about playing and not about what a row tap does.
    screen->playPlaylist(screen->playlistArrayEntity[0]);
    // The player may still be null until something plays, so the condition tests the pointer
    // before its recorded calls.
    ASSERT_TRUE(waitFor([&] { return player && !player->calls.empty(); }, "the play"));
    settle();
    EXPECT_TRUE(askedToPlay("1000123"));
    EXPECT_NE(std::find(player->calls.begin(), player->calls.end(), "setTrackList 3 7"), player->calls.end())
        << ::testing::PrintToString(player->calls);
    // The path holds "&sid=" straight after the id 7001, with no query mark before it, so the
    // match has to be on this literal form.
    const auto sent = sentTo("/api/user/playlist/cap-nhat/7001&sid=sid-501");
    EXPECT_EQ(sent.size(), 1u) << "the session id is joined without \"?\"";
}

TEST_F(PlaylistScreenTest, UnreadableRepliesLeaveAnEmptyListAndPlayNothing) {
    signIn();
    launchMenu();
    // The wildcard covers both the list request and the later play request. It is set after the
    // launch and before the push, so the screen's first request already gets the broken reply.
    stub->setFault("GET", "/api/user/playlist/*", stub::Fault::malformed());
    auto screen = push(PlaylistType::online);
    // Waits for the request first, since the list is empty before it too and the checks would
    // prove nothing.
    waitFor([&] { return !sentTo("/api/user/playlist/501").empty(); }, "the request");
    settle();
    EXPECT_TRUE(screen->playlistArrayEntity.empty());
    // A reply that can't be read must still end the refreshing, or the spinner would stay.
    EXPECT_FALSE(screen->refreshControl->isRefreshing());

    auto playlist = std::make_shared<PlaylistEntity>();
    playlist->playlistId = 7001;
    screen->playPlaylist(playlist);
    waitFor([&] { return !sentTo("/api/user/playlist/cap-nhat/7001&sid=sid-501").empty(); },
            "the play request");
    settle();
    // The player may not exist at all when nothing was played, so a null pointer passes as well.
    EXPECT_TRUE(!player || player->calls.empty()) << "nothing plays";
}

TEST_F(PlaylistScreenTest, AnEarlierSlowReplyDoesNotReplaceALaterOne) {
    signIn();
    launchMenu();
    // Holds back the reply to the screen's first list request by 2 seconds, so that a second
    // request can overtake it.
    stub->setFault("GET", "/api/user/playlist/501", stub::Fault::delay(2));
    auto screen = push(PlaylistType::online);
    // The fault may be cleared only once the stub has the first request; cleared sooner, that one
    // wouldn't be slow.
    ASSERT_TRUE(
        testing::pollFor([&] { return requestsTo("/api/user/playlist/501") == 1; }, "the slow request"));
    stub->clearFaults();
    // One playlist instead of the usual three, so the size of the list alone tells which reply is
    // shown.
    stub->addRoute(stub::Route::withBody(
        "GET", "/api/user/playlist/501",
        R"({"code":200,"data":[{"playlist_id":"9","playlist_title":"Mới nhất","playlist_music_total":"1"}]})"));
    // Sends the second request while the first is still waiting for its reply.
    screen->reloadPlaylists(false);
    ASSERT_TRUE(waitFor([&] { return screen->playlistArrayEntity.size() == 1; }, "the later reply"));
    // Every reply ends the refreshing, the dropped one too: that tells when the slow one has come.
    screen->refreshControl->beginRefreshing();
    ASSERT_TRUE(waitFor([&] { return !screen->refreshControl->isRefreshing(); }, "the earlier reply"));
    settle();
    // If the late reply had been taken, there would be three playlists here again.
    ASSERT_EQ(screen->playlistArrayEntity.size(), 1u);
    EXPECT_EQ(screen->playlistArrayEntity[0]->playlistTitle, "Mới nhất");
    EXPECT_EQ(countText(*screen), "1 playlist");
}

// --- Topic playlists ----------------------------------------------------------------------------------

TEST_F(PlaylistScreenTest, ATopicShowsTilesWithoutTheCreateBarAndATilePlaysItsPlaylist) {
    auto screen = push(PlaylistType::topic, "nhac-tre");
    // This list comes from the topic's own path, "/api/chu-de/nhac-tre", which holds the themeId
    // given to push().
    ASSERT_TRUE(waitFor([&] { return screen->playlistArrayEntity.size() == 3; }, "the topic's playlists"));
    settle();
    EXPECT_TRUE(screen->viewCreate.lock()->isHidden());
    // Hiding the bar alone would leave its space empty, so its height goes to 0 too.
    EXPECT_EQ(screen->heightContraintViewCreate.lock()->constant(), 0);
    EXPECT_TRUE(screen->tableViewPlaylist.lock()->isHidden());
    EXPECT_EQ(screen->menuValue, "home");
    EXPECT_EQ(sentTo("/api/chu-de/nhac-tre").size(), 1u);

    auto grid = screen->collectionViewPlaylistOfTopic.lock();
    // As with the table, the grid has no cells to return before it has been laid out.
    grid->layoutIfNeeded();
    auto tile =
        std::dynamic_pointer_cast<PlaylistOfTopicCollectionViewCell>(grid->cellForItem(IndexPath{0, 0}));
    ASSERT_TRUE(tile);
    EXPECT_EQ(tile->frame().size, screen->cgSizeAlbum);
    tap(tile);
    ASSERT_TRUE(waitFor([&] { return player && !player->calls.empty(); }, "the play"));
    settle();
    EXPECT_TRUE(askedToPlay("1000125"));
    EXPECT_NE(std::find(player->calls.begin(), player->calls.end(), "setTrackList 3 7"), player->calls.end())
        << ::testing::PrintToString(player->calls);
    // A topic's playlist is fetched from a different path than a user's own and without a session
    // id, yet ends in the same player call.
    EXPECT_EQ(sentTo("/api/nghe-playlist/7001").size(), 1u);

    // The create bar is hidden for a topic, so the dialog is opened by a direct call to see what
    // its OK does.
    screen->showCreatePlaylistDialog();
    settle();
    answer("OK", "Không tạo");
    EXPECT_TRUE(storedNames().empty()) << "a topic creates nothing";
}

}  // namespace
}  // namespace lvt
