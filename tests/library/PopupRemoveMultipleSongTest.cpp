// The multi-select list driven by injected taps: where its rows come from, the tick boxes, removal from
// history, downloads and favourites, and adding to an online or offline playlist.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "account/AccountTestSupport.h"
#include "account/SongLikeService.h"
#include "database/DatabaseConnection.h"
#include "database/OfflineSongService.h"
#include "database/PlaylistDetailService.h"
#include "database/PlaylistService.h"
#include "database/SongHistoryService.h"
#include "foundation/FileManager.h"
#include "foundation/FreedMemory.h"
#include "library/PopupRemoveMultipleSongViewController.h"
#include "library/SongCheckTableViewCell.h"
#include "service-stub/ServiceStub.h"
#include "service/GlobalEntity.h"
#include "support/FindView.h"
#include "ui/DialogBoxHelper.h"
#include "ui/ProcessView.h"
#include "uikit/UINavigationController.h"
#include "uikit/UITouchInjection.h"
#include "uikit/UIWindow.h"

namespace lvt {
namespace {

using namespace UIKit;
using Popup = PopupRemoveMultipleSongViewController;
using stub::Fault;
using testing::waitFor;

// The song id falls back to the title, so songs with different titles get different ids without
// the test naming them: `song("Bài A")` has the id "Bài A", and `song("Hai trong playlist", "2",
// "2")` has "2". Category "1" makes a video in these tests, and the default "2" a song.
std::shared_ptr<SongEntity> song(const std::string& title, const std::string& catId = "2",
                                 const std::string& musicId = "") {
    auto s = std::make_shared<SongEntity>();
    s->musicTitle = title;
    s->musicArtist = "Ca sĩ";
    s->catId = catId;
    s->musicId = musicId.empty() ? title : musicId;
    return s;
}

// Presents the list from a navigation controller in a visible window and drives it by taps. The
// tests go through the same steps: fill the services or route the stub, `open` the list, tick
// rows, tap a button, `answer` the dialog, then look at the services, the requests and `calls`.
class PopupRemoveMultipleSongTest : public testing::AccountStubTest {
  protected:
    void SetUp() override {
        AccountStubTest::SetUp();
        window = make<UIWindow>(CGRect{0, 0, 375, 667});
        // The lists are presented from this controller, which is why `isOpen` can tell an open
        // list by its presenting controller.
        navigation = make<UINavigationController>(make<UIViewController>());
        window->setRootViewController(navigation);
        window->makeKeyAndVisible();
    }

    // A new list of `page` and `type`, presented, with closures that record their calls.
    std::shared_ptr<Popup> open(SongPageDevice page, ListentType type = ListentType::clickItemMp3,
                                std::shared_ptr<PlaylistEntity> playlist = nullptr) {
        // The page, type and playlist are set before `present`, since they decide which rows the
        // list loads and which strip it shows.
        auto popup = make<Popup>();
        popup->songPageDevice = page;
        popup->listentType = type;
        popup->playlistE = std::move(playlist);
        // Both closures capture the fixture, not the popup. A closure that held the popup would
        // keep it alive through itself, and the test that expects a closed list to be gone would
        // fail.
        popup->onDeleteSongCompleteHandler = [this](ListentType) { calls.push_back("deleted"); };
        popup->onAddSongToPlaylistCompleteHandler = [this](ListentType) { calls.push_back("added"); };
        navigation->present(popup, false);
        settle();
        return popup;
    }

    // Moves the main run loop on by one second, enough for presentations, dismissals and the work
    // they queue. Replies from the stub are awaited with `waitFor` instead.
    static void settle() { Foundation::RunLoop::main().advance(1.0); }

    // Reads the list's own rows rather than its cells, so rows scrolled out of sight are included.
    static std::vector<std::string> titles(const Popup& popup) {
        std::vector<std::string> list;
        for (const auto& r : popup.rows) {
            list.push_back(r.title);
        }
        return list;
    }

    // Layout comes first so that the table has made its visible cells. As in UIKit, a row that is
    // off screen has no cell and gives null, so a test has to scroll to a far row before asking
    // for it.
    static std::shared_ptr<SongCheckTableViewCell> row(Popup& popup, long index) {
        auto table = popup.tableView.lock();
        table->layoutIfNeeded();
        return std::dynamic_pointer_cast<SongCheckTableViewCell>(table->cellForRow(IndexPath{0, index}));
    }

    // The tap goes to the box itself, so it toggles: a second call on the same row takes the tick
    // away. The assertion ends this helper but not the test that called it.
    static void tickRow(Popup& popup, long index) {
        auto cell = row(popup, index);
        ASSERT_TRUE(cell);
        TouchInjector::tap(cell->chkDelete.lock());
    }

    // Taps the dialog's button titled `title`.
    static bool answer(Popup& popup, const std::string& title) {
        // False means that no dialog is up, that it has no button of this title, or that the tap
        // did not land. Callers assert on the result, because otherwise a missing dialog could
        // look like an answer without effect.
        auto dialog = testing::findView<DialogBoxHelper>(popup.view());
        if (!dialog) {
            return false;
        }
        // The search is limited to the dialog, so a button of the same title in the list behind it
        // cannot be picked.
        auto button = testing::findView<UIButton>(dialog, [&](UIButton& b) { return b.title() == title; });
        // The first settle lets the dialog finish appearing before it is tapped; the one after the
        // tap lets it close and its action run, so callers can check the outcome right away.
        settle();
        const bool tapped = button && TouchInjector::tap(button);
        settle();
        return tapped;
    }

    // The presenting controller is null before a list is presented and again after it is
    // dismissed.
    static bool isOpen(const std::shared_ptr<Popup>& popup) {
        return popup->presentingViewController() != nullptr;
    }

    // What the stub received at `path`.
    std::vector<stub::LoggedRequest> sentTo(const std::string& path) {
        // Paths are compared whole and the parameters are read apart with `queryValue`. The result
        // keeps the order of the stub's log, which need not be the order of sending, so tests with
        // several requests sort them or look for one.
        std::vector<stub::LoggedRequest> found;
        for (const auto& r : sent()) {
            if (r.path == path) {
                found.push_back(r);
            }
        }
        return found;
    }

    std::shared_ptr<UIWindow> window;
    std::shared_ptr<UINavigationController> navigation;
    // One entry for each closure call, in order. The tests count the entries as well as read them,
    // since adding online calls the closure once for each song added.
    std::vector<std::string> calls;
};

// Fills every source with a song and a video before opening any list, so a row from the wrong
// source or of the wrong kind shows up as an extra title.
TEST_F(PopupRemoveMultipleSongTest, RowsAndStripPerPageKind) {
    auto offline = OfflineSongService::shared();
    // The id is kept because "Bài A" goes into the offline playlist below. That playlist's case
    // then expects "Bài B" alone: songs already in a playlist are not offered again.
    auto inPlaylist = offline->insert(*song("Bài A"));
    offline->insert(*song("Bài B"));
    offline->insert(*song("Clip V", "1"));
    SongHistoryService::shared()->insert(*song("Đã nghe"));
    SongHistoryService::shared()->insert(*song("Clip đã xem", "1"));
    auto playlistId = PlaylistService::shared()->insert("Nhạc chiều");
    PlaylistDetailService::shared()->insert(std::to_string(*playlistId), inPlaylist);
    auto offlinePlaylist = std::make_shared<PlaylistEntity>();
    offlinePlaylist->id = std::to_string(*playlistId);
    auto onlinePlaylist = std::make_shared<PlaylistEntity>();
    onlinePlaylist->isPlaylistOnline = true;
    route("POST", "/api/user/music_favourite",
          R"({"data": {"musicFavourite": {"data": [{"music": {"id": 11, "music_title": "Thích"}}]}}})");
    route("POST", "/api/user/video_favourite",
          R"({"data": {"videoFavourite": {"data": [{"video": {"id": 21, "music_title": "Clip thích"}}]}}})");
    // The replies are routed before the sign-in, because the favourites are loaded for the
    // signed-in user.
    GlobalEntity::setCurrentUser(signedInUser());
    auto likes = SongLikeService::shared();
    // Each list of favourites is empty of a value until its reply has come. Both are needed, as
    // one case shows the songs and another the videos.
    waitFor([&] { return likes->musicLiked() && likes->videoLiked(); }, "the favourites");

    // One page kind with what it should show. `adds` chooses the strip: true expects the strip for
    // adding with the delete strip hidden, false the reverse.
    struct Case {
        SongPageDevice page;
        ListentType type;
        std::shared_ptr<PlaylistEntity> playlist;
        std::vector<std::string> rows;
        bool adds;
    } cases[] = {
        {SongPageDevice::offline, ListentType::clickItemMp3, nullptr, {"Bài A", "Bài B"}, false},
        {SongPageDevice::none, ListentType::clickItemVideoSingle, nullptr, {"Clip V"}, false},
        {SongPageDevice::history, ListentType::clickItemMp3, nullptr, {"Đã nghe"}, false},
        {SongPageDevice::history, ListentType::clickItemVideoSingle, nullptr, {"Clip đã xem"}, false},
        {SongPageDevice::like, ListentType::clickItemMp3, nullptr, {"Thích"}, false},
        {SongPageDevice::like, ListentType::clickItemVideoSingle, nullptr, {"Clip thích"}, false},
        {SongPageDevice::playlist, ListentType::clickItemMp3, offlinePlaylist, {"Bài B"}, true},
        {SongPageDevice::playlist, ListentType::clickItemVideoSingle, offlinePlaylist, {"Clip V"}, true},
        {SongPageDevice::playlist, ListentType::clickItemMp3, onlinePlaylist, {}, true},
    };
    for (const auto& c : cases) {
        // Puts both enum values into one number for the failure text: a page of value 2 and a type
        // of value 3 would print 23.
        SCOPED_TRACE(static_cast<int>(c.page) * 10 + static_cast<int>(c.type));
        auto popup = open(c.page, c.type, c.playlist);
        EXPECT_EQ(titles(*popup), c.rows);
        EXPECT_EQ(popup->viewAddPlaylist.lock()->isHidden(), !c.adds);
        EXPECT_EQ(popup->viewDelete.lock()->isHidden(), c.adds);
        // The search field belongs to the online playlist alone. Comparing pointers is enough,
        // since the case holds the very object made above; the cases without a playlist hold null
        // and so differ from it.
        EXPECT_EQ(popup->txtSearch.lock()->isHidden(), c.playlist != onlinePlaylist);
        // Hiding a view does not free its space in a constraint layout. The height has to drop to
        // 0 as well, or a 50-point gap would stay above the list.
        EXPECT_EQ(popup->txtSearchHeightConstraint.lock()->constant(), c.playlist == onlinePlaylist ? 50 : 0);
        // The list begins right under the search field, or under the title row where the field is hidden,
        // and ends at the strip.
        const CGRect list = popup->tableView.lock()->frame();
        EXPECT_EQ(list.minY(), c.playlist == onlinePlaylist ? popup->txtSearch.lock()->frame().maxY()
                                                            : popup->btnBack.lock()->frame().maxY());
        EXPECT_EQ(list.maxY(), (c.adds ? popup->viewAddPlaylist : popup->viewDelete).lock()->frame().minY());
        // Fatal on purpose: the code below asks for the first row's cell and reads its label,
        // which needs the table to have that row.
        ASSERT_EQ(popup->tableView.lock()->numberOfRowsInSection(0), static_cast<long>(c.rows.size()));
        if (!c.rows.empty()) {
            EXPECT_EQ(row(*popup, 0)->lblSongName.lock()->text(), c.rows[0]);
        }
        // Closing the list ends the round and also frees the navigation controller to present the
        // next case's list.
        TouchInjector::tap(popup->btnBack.lock());
        settle();
        EXPECT_FALSE(isOpen(popup));
    }
    EXPECT_TRUE(calls.empty()) << "the back button calls no closure";
}

// The rows are laid out as tall as their interface file makes them, so that each holds its labels and
// box: every row's frame, in the window and in the dump the terminal prints, is a cell's height tall,
// right below the one before, and holds all it shows.
TEST_F(PopupRemoveMultipleSongTest, RowsAreAsTallAsTheirCellsAndHoldWhatTheyShow) {
    for (const char* title : {"Bài A", "Bài B", "Bài C"})
        OfflineSongService::shared()->insert(*song(title));
    auto popup = open(SongPageDevice::offline);
    auto table = popup->tableView.lock();
    table->layoutIfNeeded();
    const auto made = SongCheckTableViewCell::kHeight;
    // Taken after the layout above, so that it prints the final frames; one dump serves all three
    // rows.
    const std::string printed = window->dump();
    for (long i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        auto cell = row(*popup, i);
        ASSERT_TRUE(cell);
        // Row i starts at i times the cell height. With a height of 60 the three rows would start
        // at 0, 60 and 120, each as wide as the table.
        const CGRect expected{0, static_cast<CGFloat>(i) * made, table->bounds().size.width, made};
        EXPECT_EQ(cell->frame(), expected);
        EXPECT_NE(printed.find("SongCheckTableViewCell " + CoreGraphics::toString(expected)),
                  std::string::npos)
            << printed;
        // The parts' frames are in the content view's coordinates, so they can be compared with
        // its bounds without conversion. Its direct subviews are checked, not what lies inside
        // them.
        const CGRect inside = cell->contentView()->bounds();
        for (const auto& part : cell->contentView()->subviews())
            EXPECT_TRUE(inside.contains(part->frame())) << part->dump();
    }
}

// A search reply of three songs and a video.
const char* kSearchReply = R"({"data": {"music": {"data": [
    {"music_id": "1", "music_title": "Một", "cat_id": "2"},
    {"music_id": "2", "music_title": "Hai", "cat_id": "2"},
    {"music_id": "9", "music_title": "Clip", "cat_id": "1"},
    {"music_id": "3", "music_title": "Ba", "cat_id": "3"}]}}})";

// Adds a list for an online playlist whose rows come from a search. It stays empty until a test
// types into the field and the reply arrives.
class OnlinePlaylistTest : public PopupRemoveMultipleSongTest {
  protected:
    std::shared_ptr<Popup> openSearch() {
        // Routed before the list opens, so the reply is ready for the first keystroke.
        route("GET", "/api/search", kSearchReply);
        auto playlist = std::make_shared<PlaylistEntity>();
        playlist->isPlaylistOnline = true;
        // This number returns as `playlist_id` in the requests that add songs.
        playlist->playlistId = 77;
        auto popup = open(SongPageDevice::playlist, ListentType::clickItemMp3, playlist);
        auto field = popup->txtSearch.lock();
        // The field gets the focus here so that tests can type as soon as the list is returned.
        field->becomeFirstResponder();
        return popup;
    }
};

TEST_F(OnlinePlaylistTest, SearchesAsTheListenerTypes) {
    auto popup = openSearch();
    // Set before typing, because the rows are marked when the reply is turned into rows. The
    // titles differ and the ids agree: this song's "2" is the id of "Hai" in the reply, so the
    // match is by id.
    popup->songListOfPLaylist = {song("Hai trong playlist", "2", "2")};
    auto field = popup->txtSearch.lock();
    // The two spaces stay in the field, and the later keystrokes add to them. That is why the
    // final query is expected to be "  s&".
    field->simulateTyping("  ");
    EXPECT_TRUE(sentTo("/api/search").empty()) << "spaces send nothing";

    // The delay keeps the first search under way until the second keystroke arrives, so there is
    // something to cancel.
    stub->setFault("GET", "/api/search*", Fault::delay(0.4));
    field->simulateTyping("s");
    ASSERT_TRUE(popup->request);
    // A copy of the task, taken before the next keystroke puts a new request in `popup->request`;
    // afterwards the first search could no longer be reached through the popup.
    const auto first = popup->request->task;
    field->simulateTyping("&");
    ASSERT_TRUE(waitFor([&] { return first.isCompleted(); }, "the first search to end"));
    EXPECT_TRUE(first.isFaulted()) << "cancelled by the next keystroke";
    // Runs whatever the cancelled search queued on the main loop. Without this the indicator check
    // below could pass simply because that search's end had not been handled yet.
    Foundation::RunLoop::main().runUntilIdle();
    EXPECT_TRUE(ProcessView::sharedHud()) << "the cancelled search leaves the newer one's indicator";
    EXPECT_TRUE(popup->rows.empty());
    ASSERT_TRUE(waitFor([&] { return !popup->rows.empty(); }, "the search rows"));
    settle();
    EXPECT_FALSE(ProcessView::sharedHud());
    // The stub logs the two searches in the order their connections reach it, not always the order sent.
    std::vector<std::string> asked;
    for (const auto& search : sentTo("/api/search"))
        asked.push_back(search.queryValue("q").value_or(""));
    // The "&" also checks the escaping: sent raw, it would end the parameter and the stub would
    // read "  s". `Contains` is used because the order in the log is not fixed.
    EXPECT_THAT(asked, ::testing::Contains("  s&")) << "the text as typed";
    // "Clip" has category 1 and is dropped, while "Ba" with category 3 stays, so the second row is
    // "Hai", the one already in the playlist.
    EXPECT_EQ(titles(*popup), (std::vector<std::string>{"Một", "Hai", "Ba"})) << "the video is left out";
    EXPECT_TRUE(popup->rows[1].boxHidden) << "already in the playlist";
    EXPECT_TRUE(row(*popup, 1)->chkDelete.lock()->isHidden());
    EXPECT_FALSE(row(*popup, 0)->chkDelete.lock()->isHidden());
}

TEST_F(OnlinePlaylistTest, AllBoxSkipsBoxlessRowsAndOneUntickClearsIt) {
    auto popup = openSearch();
    popup->songListOfPLaylist = {song("Hai trong playlist", "2", "2")};
    popup->txtSearch.lock()->simulateTyping("a");
    ASSERT_TRUE(waitFor([&] { return !popup->rows.empty(); }, "the search rows"));
    TouchInjector::tap(popup->chkCheckAll.lock());
    EXPECT_TRUE(popup->isCheckedAll);
    // A reference, not a copy, so the checks after the next tap see the changed ticks.
    const auto& rows = popup->rows;
    EXPECT_TRUE(rows[0].checked);
    EXPECT_FALSE(rows[1].checked);
    EXPECT_TRUE(rows[2].checked);
    // Row 0 was ticked through the upper box, so this tap unticks it. The upper box must go off,
    // yet row 2 keeps its tick: clearing the box is not the same as unticking all.
    tickRow(*popup, 0);
    EXPECT_FALSE(rows[0].checked);
    EXPECT_FALSE(popup->chkCheckAll.lock()->on());
    EXPECT_TRUE(rows[2].checked);
}

TEST_F(OnlinePlaylistTest, ChosenSongsAreAddedOneRequestEach) {
    // The session id given here is expected as `sid` in each request to add a song.
    GlobalEntity::setCurrentUser(signedInUser("42", "sid-42"));
    for (bool oneFails : {false, true}) {
        SCOPED_TRACE(oneFails ? "one fails" : "all added");
        // Both rounds share the fixture, so the closure calls, the logged requests and the faults
        // of the first are cleared before the second counts its own.
        calls.clear();
        stub->clearRequests();
        stub->clearFaults();
        if (oneFails) {
            // One request gets the status 500 and the other two go through. All three are still
            // expected to be sent, so a failure does not stop the rest.
            stub->setFault("POST", "/api/user/playlist/add-music-playlist*", Fault::withStatus(500).only(1));
        }
        auto popup = openSearch();
        popup->txtSearch.lock()->simulateTyping("a");
        ASSERT_TRUE(waitFor([&] { return !popup->rows.empty(); }, "the search rows"));
        TouchInjector::tap(popup->chkCheckAll.lock());
        TouchInjector::tap(popup->btnAddPlaylist.lock());
        ASSERT_TRUE(answer(*popup, "OK"));
        // The closure is called once for each song added: three times when all succeed, twice when
        // one fails.
        ASSERT_TRUE(waitFor([&] { return calls.size() == (oneFails ? 2u : 3u); }, "the closures"));
        const auto adds = sentTo("/api/user/playlist/add-music-playlist");
        ASSERT_EQ(adds.size(), 3u);
        std::vector<std::string> ids;
        for (const auto& r : adds) {
            EXPECT_EQ(r.queryValue("sid"), "sid-42");
            EXPECT_EQ(r.queryValue("playlist_id"), "77");
            // A request without the id gives an empty text, which then fails the comparison below
            // instead of throwing here.
            ids.push_back(r.queryValue("music_id").value_or(""));
        }
        // The requests may reach the stub in any order, so the ids are sorted before being
        // compared.
        std::sort(ids.begin(), ids.end());
        EXPECT_EQ(ids, (std::vector<std::string>{"1", "2", "3"}));
        settle();
        EXPECT_FALSE(isOpen(popup));
    }
}

TEST_F(PopupRemoveMultipleSongTest, DeleteWithNothingTickedOnlySaysSo) {
    OfflineSongService::shared()->insert(*song("Bài A"));
    auto popup = open(SongPageDevice::offline);
    TouchInjector::tap(popup->btnDelete.lock());
    // Read right after the tap, without settling, as the message goes away by itself after a
    // while.
    auto hud = ProcessView::sharedHud();
    ASSERT_TRUE(hud);
    EXPECT_NE(hud->dump().find(Popup::kNothingToDelete), std::string::npos);
    EXPECT_FALSE(testing::findView<DialogBoxHelper>(popup->view()));
    EXPECT_TRUE(isOpen(popup));
}

TEST_F(PopupRemoveMultipleSongTest, ConfirmedRemovalFromHistoryAndDownloads) {
    auto history = SongHistoryService::shared();
    history->insert(*song("Nghe một"));
    history->insert(*song("Nghe hai"));
    auto popup = open(SongPageDevice::history);
    ASSERT_EQ(popup->rows.size(), 2u);
    // Read from the list instead of written out, so the test does not depend on how the two plays
    // are ordered.
    const std::string kept = popup->rows[1].title;
    tickRow(*popup, 0);
    TouchInjector::tap(popup->btnDelete.lock());
    // The cancel button. The tick is expected to outlast the cancelled dialog: the second tap on
    // delete below works without ticking the row again.
    ASSERT_TRUE(answer(*popup, "Huỷ"));
    EXPECT_EQ(history->getSongs().size(), 2u) << "cancelled";
    EXPECT_TRUE(isOpen(popup));
    TouchInjector::tap(popup->btnDelete.lock());
    auto dialog = testing::findView<DialogBoxHelper>(popup->view());
    ASSERT_TRUE(dialog);
    EXPECT_NE(dialog->dump().find("khỏi lịch sử"), std::string::npos);
    ASSERT_TRUE(answer(*popup, "OK"));
    ASSERT_EQ(history->getSongs().size(), 1u);
    EXPECT_EQ(history->getSongs()[0]->musicTitle, kept);
    EXPECT_EQ(calls, (std::vector<std::string>{"deleted"}));
    EXPECT_FALSE(isOpen(popup));

    calls.clear();
    const auto documents = Foundation::FileManager::defaultManager().documentsDirectory();
    // The folder has to exist first, since opening a file for writing does not create it. The
    // download's `localUrl` is the path below the documents folder.
    std::filesystem::create_directories(documents / "mp3");
    // The stream is a temporary, closed and flushed at the end of this statement, so the file is
    // complete before the list opens.
    std::ofstream(documents / "mp3" / "a.mp3") << "sound";
    auto stored = song("Bài A");
    stored->localUrl = "mp3/a.mp3";
    auto id = OfflineSongService::shared()->insert(*stored);
    OfflineSongService::shared()->insert(*song("Bài B"));
    // Puts the download into a playlist, to show that deleting it also takes it out of there.
    PlaylistDetailService::shared()->insert("1", id);
    popup = open(SongPageDevice::offline);
    tickRow(*popup, 0);
    TouchInjector::tap(popup->btnDelete.lock());
    ASSERT_TRUE(answer(*popup, "OK"));
    const auto left = OfflineSongService::shared()->getDownloadedSongs();
    ASSERT_EQ(left.size(), 1u);
    EXPECT_EQ(left[0]->musicTitle, "Bài B");
    // `contains` takes the song first and the playlist second, the reverse of `insert` above. Both
    // are texts here, so swapping them would compile and make this check pass for the wrong
    // reason.
    EXPECT_FALSE(PlaylistDetailService::shared()->contains(std::to_string(*id), "1"));
    EXPECT_FALSE(std::filesystem::exists(documents / "mp3" / "a.mp3"));
    EXPECT_EQ(calls, (std::vector<std::string>{"deleted"}));
}

// A long history is listed from its rows' ids and texts: the list makes the cells it shows, removes a row
// ticked far down by its id, and once closed is gone with all it held, its memory handed back.
TEST_F(PopupRemoveMultipleSongTest, ALongHistoryIsListedByItsRowsAndTheListGoesWhenItCloses) {
    auto history = SongHistoryService::shared();
    // The latest play is listed first, so song i stands at row 1100 - i: "Bài 1100" at row 0 and
    // "Bài 300" at row 800.
    for (int i = 1; i <= 1100; ++i) {
        auto played = song("Bài " + std::to_string(i));
        played->musicArtist = "Ca sĩ " + std::to_string(i);
        ASSERT_TRUE(history->insert(*played));
    }
    // The count before the list opens; the test ends by expecting a higher one.
    const auto handedBack = Foundation::FreedMemory::returnCount();
    // Watches the list without owning it. The block below ends the life of the test's own
    // references to the popup, table and cell, so if the list is still alive afterwards, something
    // else holds it.
    std::weak_ptr<Popup> closed;
    {
        auto popup = open(SongPageDevice::history);
        closed = popup;
        ASSERT_EQ(popup->rows.size(), 1100u);
        EXPECT_EQ(popup->rows.front().title, "Bài 1100") << "the latest play first";
        auto table = popup->tableView.lock();
        // Row 800 has no cell until it is on screen, so `row` would give null without this.
        // Scrolling without animation and then laying out makes the cell at once.
        table->scrollToRow(IndexPath{0, 800}, UITableViewScrollPosition::top, false);
        table->layoutIfNeeded();
        // The number of cells follows the height of the screen, not the 1100 rows.
        EXPECT_LT(table->visibleCells().size(), 12u);
        auto cell = row(*popup, 800);
        ASSERT_TRUE(cell);
        EXPECT_EQ(cell->lblSongName.lock()->text(), "Bài 300");
        TouchInjector::tap(cell->chkDelete.lock());
        TouchInjector::tap(popup->btnDelete.lock());
        ASSERT_TRUE(answer(*popup, "OK"));
        EXPECT_FALSE(isOpen(popup));
    }
    // Comes after the block so that work still queued on the run loop, and whatever it holds, is
    // done with before the list is expected to be gone.
    settle();
    const auto left = history->getSongs();
    ASSERT_EQ(left.size(), 1099u);
    EXPECT_TRUE(
        std::none_of(left.begin(), left.end(), [](const auto& s) { return s->musicTitle == "Bài 300"; }));
    EXPECT_TRUE(closed.expired()) << "nothing keeps the closed list";
    EXPECT_GT(Foundation::FreedMemory::returnCount(), handedBack);
}

TEST_F(PopupRemoveMultipleSongTest, FavouritesRemovalWaitsForEveryUnlike) {
    route("POST", "/api/user/music_favourite", R"({"data": {"musicFavourite": {"data": [
        {"music": {"id": 11, "music_title": "Một"}}, {"music": {"id": 12, "music_title": "Hai", "cat_id": "1"}}]}}})");
    route("POST", "/api/user/video_favourite", "{}");
    GlobalEntity::setCurrentUser(signedInUser());
    auto likes = SongLikeService::shared();
    ASSERT_TRUE(waitFor([&] { return likes->musicLiked().has_value(); }, "the favourites"));
    // Drops the requests that loaded the favourites, so that what is counted later comes from the
    // removal.
    stub->clearRequests();
    // Holds back the replies so that the moment between the confirmation and the end of the
    // unlikes can be seen, when no closure may have been called.
    stub->setFault("POST", "/api/music/favourite*", Fault::delay(0.3));
    auto popup = open(SongPageDevice::like);
    TouchInjector::tap(popup->chkCheckAll.lock());
    TouchInjector::tap(popup->btnDelete.lock());
    ASSERT_TRUE(answer(*popup, "OK"));
    EXPECT_TRUE(calls.empty()) << "not before the unlikes have ended";
    ASSERT_TRUE(waitFor([&] { return !calls.empty(); }, "the closure"));
    EXPECT_EQ(calls, (std::vector<std::string>{"deleted"}));
    settle();
    EXPECT_FALSE(isOpen(popup));
    auto unlikes = sentTo("/api/music/favourite");
    ASSERT_EQ(unlikes.size(), 2u);
    // The two unlikes may arrive in either order. Sorted by id, 11 comes first and 12 second,
    // which the checks by index below rely on.
    std::sort(unlikes.begin(), unlikes.end(), [](const auto& a, const auto& b) {
        return a.queryValue("music_id") < b.queryValue("music_id");
    });
    // Song 11 has no category in the reply and is sent as music; 12 has category 1 and is sent as
    // a video, though both came from the list of liked songs.
    EXPECT_EQ(unlikes[0].queryValue("type_of"), "music");
    EXPECT_EQ(unlikes[1].queryValue("type_of"), "video") << "a video kind by its category";
    EXPECT_EQ(unlikes[0].queryValue("type"), "false");
    ASSERT_EQ(likes->musicLiked()->size(), 1u) << "the video kind's unlike edits the video list";
    EXPECT_EQ(likes->musicLiked()->front()->keyId(), "12");
}

// A favourite is unliked by the key its heart uses: its id, else its music_id. One with neither cannot be,
// nor one whose unlike the service refuses, and the listener is told so over the list the chooser closes
// onto.
TEST_F(PopupRemoveMultipleSongTest, AFavouriteIsRemovedByItsKeyAndOneWithoutIsSaidSo) {
    // The first favourite has a `music_id` but no `id`, the second has neither, which gives one
    // song to unlike by the fallback key and one without any key.
    route("POST", "/api/user/music_favourite", R"({"data": {"musicFavourite": {"data": [
        {"music": {"music_id": "31", "music_title": "Chỉ mã bài"}}, {"music": {"music_title": "Không mã"}}]}}})");
    route("POST", "/api/user/video_favourite", "{}");
    GlobalEntity::setCurrentUser(signedInUser());
    auto likes = SongLikeService::shared();
    ASSERT_TRUE(waitFor([&] { return likes->musicLiked().has_value(); }, "the favourites"));
    // The order matters, because the favourites are loaded once and carry over from round to
    // round. The refused unlike leaves "Chỉ mã bài" in place for the second round, which removes
    // it; the third then works on the song without a key.
    const struct {
        const char* title;
        const char* sentKey;  // none when null
        bool refused;         // the service refuses the unlike
    } cases[] = {{"Chỉ mã bài", "31", true}, {"Chỉ mã bài", "31", false}, {"Không mã", nullptr, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.title) + (c.refused ? ", refused" : ""));
        stub->clearRequests();
        stub->clearFaults();
        if (c.refused)
            stub->setFault("POST", "/api/music/favourite*", stub::Fault::withStatus(500));
        calls.clear();
        auto popup = open(SongPageDevice::like);
        // The row is looked up by title because the list shrinks: "Không mã" moves up once the
        // other song has been removed.
        const auto before = titles(*popup);
        const auto at = std::find(before.begin(), before.end(), c.title);
        ASSERT_NE(at, before.end());
        tickRow(*popup, at - before.begin());
        TouchInjector::tap(popup->btnDelete.lock());
        ASSERT_TRUE(answer(*popup, "OK"));
        ASSERT_TRUE(waitFor([&] { return !calls.empty(); }, "the closure"));
        // Read while a message shown as the chooser closed is still up (it stays 2 s).
        Foundation::RunLoop::main().advance(0.5);
        auto hud = ProcessView::sharedHud();
        // Existing is not enough: the message must also be visible and carry this text, so one
        // that has faded out or says something else does not count.
        const bool told = hud && hud->alpha() > 0 &&
                          hud->dump().find(Popup::kNotRemovedFromFavourites) != std::string::npos;
        settle();
        EXPECT_FALSE(isOpen(popup));
        std::vector<std::string> sentKeys;
        for (const auto& unlike : sentTo("/api/music/favourite"))
            sentKeys.push_back(unlike.queryValue("music_id").value_or(""));
        // The list the chooser closes onto shows what the favourites hold.
        const auto& liked = *likes->musicLiked();
        const bool kept = std::any_of(liked.begin(), liked.end(),
                                      [&](const auto& song) { return song->musicTitle == c.title; });
        // Without a key no request at all is expected, not one with an empty id. The choice is
        // also needed because a std::string cannot be made from a null pointer.
        EXPECT_EQ(sentKeys, c.sentKey ? std::vector<std::string>{c.sentKey} : std::vector<std::string>{});
        // The song stays, and the listener is told, in the first and third rounds; in the second,
        // where the service accepts the unlike of "31", it goes without a message.
        EXPECT_EQ(kept, !c.sentKey || c.refused);
        EXPECT_EQ(told, !c.sentKey || c.refused) << (hud ? hud->dump() : "no message");
        Foundation::RunLoop::main().advance(3.0);  // the message goes before the next round
    }
}

TEST_F(PopupRemoveMultipleSongTest, OfflinePlaylistGetsTheChosenSongs) {
    auto a = OfflineSongService::shared()->insert(*song("Bài A"));
    auto b = OfflineSongService::shared()->insert(*song("Bài B"));
    auto playlistId = PlaylistService::shared()->insert("Nhạc chiều");
    auto playlist = std::make_shared<PlaylistEntity>();
    playlist->id = std::to_string(*playlistId);
    auto popup = open(SongPageDevice::playlist, ListentType::clickItemMp3, playlist);
    // The first tap comes before anything is ticked and must not open the dialog. The same button
    // is tapped again below, after the upper box has ticked both songs.
    TouchInjector::tap(popup->btnAddPlaylist.lock());
    EXPECT_FALSE(testing::findView<DialogBoxHelper>(popup->view())) << "nothing ticked";
    TouchInjector::tap(popup->chkCheckAll.lock());
    TouchInjector::tap(popup->btnAddPlaylist.lock());
    ASSERT_TRUE(answer(*popup, "OK"));
    EXPECT_TRUE(PlaylistDetailService::shared()->contains(std::to_string(*a), playlist->id));
    EXPECT_TRUE(PlaylistDetailService::shared()->contains(std::to_string(*b), playlist->id));
    // One call for both songs, unlike the online playlist, where each added song calls the
    // closure.
    EXPECT_EQ(calls, (std::vector<std::string>{"added"}));
    EXPECT_FALSE(isOpen(popup));
}

}  // namespace
}  // namespace lvt
