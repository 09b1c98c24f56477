/*
 * Launches the whole app on the test fixture and checks what the launch leaves behind: the order
 * of its log lines, the controllers and views it built, the notices it shows, the notch flag and
 * the analytics hits. A test first sets the fixture's queue fields, the build settings or the data
 * folder, since the launch reads them, then calls `launch()` and looks at `app`, `downloads` and
 * the shared hud. A `LogCapture` has to exist before the launch whose lines it should hold. Some
 * tests of the notices' wording call the static message functions of `AppDelegate` directly,
 * without a launch.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <fstream>

#include "ShellFixture.h"
#include "analytics/GAI.h"
#include "database/DatabaseConnection.h"
#include "database/KeptChanges.h"
#include "database/LibraryNotice.h"
#include "database/OfflineSongService.h"
#include "foundation/FileManager.h"
#include "foundation/Log.h"
#include "googlesignin/GIDSignIn.h"
#include "shell/LeftMenuViewController.h"
#include "shell/MainViewController.h"
#include "shell/SwipeNavigationController.h"
#include "shell/UIColorExtension.h"
#include "ui/ProcessView.h"
#include "uikit/UINavigationBar.h"
#include "uikit/UIScreen.h"
#include "uikit/UIWindow.h"
#include "versionprompt/AppStoreVersionPrompt.h"

namespace lvt::testing {
namespace {

using namespace UIKit;
using Foundation::LogCapture;

// Whether `expected` appears in `lines` in order, other lines between them allowed.
::testing::AssertionResult inOrder(const std::vector<std::string>& lines,
                                   const std::vector<std::string>& expected) {
    // `at` marks where the search goes on, so each expected line is looked for only after the one
    // matched before it.
    auto at = lines.begin();
    for (const auto& line : expected) {
        at = std::find(at, lines.end(), line);
        if (at == lines.end())
            return ::testing::AssertionFailure() << "missing or out of order: " << line;
        // Stepping past the match keeps one logged line from serving two expected ones: with a
        // single "A" in the log, an expected "A", "A" fails.
        ++at;
    }
    return ::testing::AssertionSuccess();
}

// Keeps the shell's own messages and those of every "platform." category in the order they were
// logged. With both in one list, a test can check that a client was called between two particular
// steps of the launch.
std::vector<std::string> launchLines(const LogCapture& log) {
    std::vector<std::string> lines;
    for (const auto& record : log.records()) {
        if (record.category == "shell" || record.category.rfind("platform.", 0) == 0)
            lines.push_back(record.message);
    }
    return lines;
}

class LaunchTest : public ShellTest {
  protected:
    void SetUp() override {
        ShellTest::SetUp();
        // Set after the base class's set-up, so that 3 holds whatever that leaves in the field.
        // Tests that want no leftover notice, or another number, overwrite it before they launch.
        queueLeftovers = 3;
    }
};

TEST_F(LaunchTest, StepsRunInOrderAcrossTheClients) {
    // With a stored sign-in the launch goes on to sign in silently, which is why the expected
    // lines hold `signInSilently` straight after the keychain question.
    GoogleSignIn::GIDSignIn::sharedInstance().setHasAuthInKeychain(true);
    // The two settings come back in the expected lines as the client ID and the tracker's ID,
    // which proves that the launch takes them from the build settings. They must be in place
    // before the launch.
    Foundation::BuildSettings::shared().set("google_client_id", "client-id.apps");
    Foundation::BuildSettings::shared().set("analytics_id", "UA-42");
    LogCapture log;
    launch();

    // The order matters in several places: the leftovers are cancelled once the downloads screen
    // exists, the overlay is created after the navigation it covers, and the analytics tracker is
    // set up near the end.
    EXPECT_TRUE(
        inOrder(launchLines(log), {
                                      "LoginManager.initialize",
                                      "ApplicationDelegate.didFinishLaunching",
                                      "Facebook sign-in client started",
                                      "GIDSignIn.shouldFetchBasicProfile true",
                                      "GIDSignIn.clientID client-id.apps",
                                      "GIDSignIn.scopes profile email",
                                      "GIDSignIn.delegate",
                                      "Google-account sign-in client configured",
                                      "GIDSignIn.hasAuthInKeychain true",
                                      "GIDSignIn.signInSilently",
                                      "Receiving remote-control events",
                                      "Window created",
                                      "Main pager, left menu and downloads screen created",
                                      "Leftover downloads cancelled: 3",
                                      "Swipe navigation created with the main pager at its root",
                                      "Navigation bars styled",
                                      "Side drawer created, left menu 250 points wide",
                                      "Overlay created over the root navigation",
                                      "Window key and visible",
                                      "New-version prompt: alert type 1, 0 days after release, check type 0",
                                      "Observing audio route changes",
                                      "No notch",
                                      "GAI.tracker UA-42",
                                      "GAI.trackUncaughtExceptions true",
                                      "Analytics tracker set up",
                                      "Launch finished",
                                  }));
}

TEST_F(LaunchTest, BuildsTheDrawerOverTheSwipeNavigationWithTheMainPagerAtItsRoot) {
    // A badge other than zero is set first; otherwise the later check for 0 would pass even if the
    // launch never cleared it.
    UIApplication::shared().setApplicationIconBadgeNumber(7);
    launch();
    ASSERT_TRUE(app);

    auto drawer = app->sideDrawerController();
    ASSERT_TRUE(drawer);
    EXPECT_EQ(drawer->rootViewController(), app->rootViewController);
    EXPECT_EQ(drawer->leftViewController(), app->leftViewController);
    EXPECT_EQ(drawer->leftViewWidth(), 250);
    EXPECT_EQ(drawer->leftViewPresentationStyle, 1);
    // The cast turns the menu's pointer into the delegate type, so that both sides of the
    // comparison have the same type.
    EXPECT_EQ(drawer->delegate(),
              std::static_pointer_cast<SideDrawer::SideDrawerDelegate>(app->leftViewController));
    ASSERT_TRUE(app->processView);
    // The overlay works on the navigation controller's view rather than on one screen's view, and
    // the left menu shares the same overlay object.
    EXPECT_EQ(app->processView->view(), app->rootViewController->view());
    EXPECT_EQ(app->leftViewController->processView, app->processView);

    ASSERT_TRUE(app->window);
    EXPECT_TRUE(app->window->isKeyWindow());
    EXPECT_EQ(app->window->backgroundColor(), UIColorExtension::fromHex("#ff2f56"));
    EXPECT_EQ(UIApplication::shared().applicationIconBadgeNumber(), 0);
    EXPECT_TRUE(UIApplication::shared().isReceivingRemoteControlEvents());
    EXPECT_EQ(app->orientationLock, UIInterfaceOrientationMaskPortrait);  // the main pager is on screen

    auto& prompt = VersionPrompt::AppStoreVersionPrompt::shared();
    EXPECT_EQ(prompt.alertType, VersionPrompt::AlertType::option);
    EXPECT_EQ(prompt.showAlertAfterCurrentVersionHasBeenReleasedForDays, 0);

    // `value_or(true)` makes an unset value fail too: the launch has to turn translucency off
    // explicitly.
    EXPECT_FALSE(UINavigationBar::appearance().isTranslucent.value_or(true));
    EXPECT_EQ(UINavigationBar::appearance().barTintColor, UIColor::clear());
    EXPECT_EQ(app->rootViewController->navigationBar()->titleVerticalPositionAdjustment(
                  UIBarMetrics::defaultMetrics),
              2.0);
    // The main pager drew the bar's gradient.
    EXPECT_TRUE(app->rootViewController->navigationBar()->backgroundImage(UIBarMetrics::defaultMetrics));
    EXPECT_EQ(app->rootViewController->navigationBar()->barStyle, UIBarStyle::blackTranslucent);

    // From the main pager's view up to the window: main pager, swipe navigation, drawer.
    ASSERT_TRUE(app->mainViewController->isViewLoaded());
    // Climbs from the pager's view through its superviews and notes a class name only where a view
    // belongs to a controller, so plain container views in between do not matter. The expected
    // list therefore runs from the innermost controller to the outermost.
    std::vector<std::string> owners;
    for (auto v = app->mainViewController->view(); v; v = v->superview()) {
        if (auto owner = v->owningViewController())
            owners.push_back(owner->className());
    }
    EXPECT_EQ(owners, (std::vector<std::string>{"MainViewController", "SwipeNavigationController",
                                                "SideDrawerController"}));
    EXPECT_EQ(app->mainViewController->view()->window(), app->window);
    // The home header is looked for in the window's dump, which shows that it is really in the
    // view tree and not merely created.
    EXPECT_NE(app->window->dump().find("HomeHeaderView"), std::string::npos);
}

TEST_F(LaunchTest, LeftoverTransfersAreAllCancelledByIdentity) {
    // The queue is tried in both ways it may behave. If a cancelled transfer leaves the list at
    // once, the ones after it move up: cancelling by position, the launch would take the first of
    // three, then find the third at position 1 and miss the second.
    for (bool removesAtOnce : {true, false}) {
        SCOPED_TRACE(removesAtOnce ? "taken off the list at once" : "left listed as cancelled");
        queueRemovesAtOnce = removesAtOnce;
        launch();
        ASSERT_TRUE(downloads);
        EXPECT_EQ(app->dowloadingViewController, downloads);
        // Comparing the two lists shows that the very transfers that were left over were
        // cancelled, not just as many of them.
        EXPECT_EQ(downloads->queue->cancelled, downloads->queue->leftovers);
        // Counts positions asked for that the list does not have; a loop over a shrinking list
        // would run into them.
        EXPECT_EQ(downloads->queue->indexErrors, 0);
    }
}

// Downloads an earlier run left unfinished are cancelled, and the listener is told once how many.
TEST_F(LaunchTest, LeftoverTransfersAreToldOnceWithTheirNumber) {
    // The capture starts before the launch because the line it should hold is logged during it.
    LogCapture log;
    launch();
    ASSERT_TRUE(app->processView);
    // The expected text comes from the same function the app uses, so finding it in the hud proves
    // only that it is shown; the literal words checked below pin down its wording and number.
    const std::string notice = AppDelegate::unfinishedDownloadsMessage(3);
    auto hud = ProcessView::sharedHud();
    ASSERT_TRUE(hud);
    EXPECT_NE(hud->dump().find(notice), std::string::npos);
    EXPECT_NE(notice.find("3 bài tải về chưa xong"), std::string::npos);
    const auto messages = log.messages("shell");
    // Counting the exact line, instead of just looking for it, is what catches a notice told
    // twice.
    EXPECT_EQ(std::count(messages.begin(), messages.end(),
                         "Downloads of an earlier run did not finish: 3, told once"),
              1);
}

// The notice names the first few of the songs that did not finish, by the titles their transfers
// carry, and how many more there were; the count stays the number of transfers.
TEST_F(LaunchTest, LeftoverTransfersAreNamedInTheNotice) {
    // `count` may be larger than the number of titles, since a transfer can lack one.
    struct Case {
        std::vector<std::string> titles;
        std::size_t count;
        std::string expected;
    };
    const std::string head = "Có ";
    const std::string tail = ". Bạn có thể tải lại các bài này.";
    // At most three titles are written out and the rest is `count` less the titles written: five
    // titles give 5 - 3 = 2 others, while two titles for three transfers give 3 - 2 = 1. With no
    // titles at all the list is left out together with its colon.
    const Case cases[] = {
        {{"Hà Nội mùa thu"}, 1, "1 bài tải về chưa xong khi ứng dụng tắt lần trước: \"Hà Nội mùa thu\""},
        {{"A", "B"}, 2, "2 bài tải về chưa xong khi ứng dụng tắt lần trước: \"A\" và \"B\""},
        {{"A", "B", "C"}, 3, "3 bài tải về chưa xong khi ứng dụng tắt lần trước: \"A\", \"B\" và \"C\""},
        {{"A", "B", "C", "D", "E"},
         5,
         "5 bài tải về chưa xong khi ứng dụng tắt lần trước: \"A\", \"B\", \"C\" và 2 bài khác"},
        // A transfer without a title (left by an earlier version) is among the others.
        {{"A", "C"}, 3, "3 bài tải về chưa xong khi ứng dụng tắt lần trước: \"A\", \"C\" và 1 bài khác"},
        {{}, 3, "3 bài tải về chưa xong khi ứng dụng tắt lần trước"},
    };
    // These rows check the wording alone; the launch below then checks that the titles really
    // travel from the queue to the hud.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expected);
        EXPECT_EQ(AppDelegate::unfinishedDownloadsMessage(c.count, c.titles), head + c.expected + tail);
    }

    queueLeftovers = 5;
    // The second title is empty, so it is skipped and the next ones move up: three titles are
    // named, and the 2 others are the untitled transfer and "Em Gái Mưa".
    queueTitles = {"Hà Nội mùa thu", "", "Lạc Trôi", "Bạc Phận", "Em Gái Mưa"};
    LogCapture log;
    launch();
    const std::string notice = head +
                               "5 bài tải về chưa xong khi ứng dụng tắt lần trước: \"Hà Nội mùa thu\", "
                               "\"Lạc Trôi\", \"Bạc Phận\" và 2 bài khác" +
                               tail;
    auto hud = ProcessView::sharedHud();
    ASSERT_TRUE(hud);
    EXPECT_NE(hud->dump().find(notice), std::string::npos) << hud->dump();
    // An untitled transfer is cancelled like the rest; the missing title affects only the notice.
    EXPECT_EQ(downloads->queue->cancelled, downloads->queue->leftovers);
    EXPECT_TRUE(log.contains("Downloads of an earlier run did not finish: 5, told once"));
}

// Transfers that a damaged list could not give back count among the unfinished ones, named by the titles
// that could be read; when not even their number can be told, the notice says there were some.
TEST_F(LaunchTest, TransfersADamagedListLostAreToldWithTheOthers) {
    // `listed` and `titles` describe what the queue still gives back, and `lost` holds the number
    // and the titles of what the damaged list could not. `logged` is the number as the log line
    // writes it.
    struct Case {
        const char* what;
        int listed;
        std::vector<std::string> titles;
        DownloadManagerBase::LostTransfers lost;
        std::string notice;
        std::string logged;
    };
    // In the first row 1 listed and 2 lost make 3; two titles are known, so 1 is left as another.
    // In the last row the number is absent rather than 0, which selects a different sentence and
    // "unknown" in the log.
    const Case cases[] = {
        {"listed and lost",
         1,
         {"Hà Nội mùa thu"},
         {2, {"Lạc Trôi"}},
         "Có 3 bài tải về chưa xong khi ứng dụng tắt lần trước: \"Hà Nội mùa thu\", \"Lạc Trôi\" và 1 bài "
         "khác. "
         "Bạn có thể tải lại các bài này.",
         "3"},
        {"lost, their number told",
         0,
         {},
         {2, {}},
         "Có 2 bài tải về chưa xong khi ứng dụng tắt lần trước. Bạn có thể tải lại các bài này.",
         "2"},
        {"lost, not even their number told",
         0,
         {},
         {std::nullopt, {}},
         "Có bài tải về chưa xong khi ứng dụng tắt lần trước, nhưng danh sách tải về bị hỏng nên không biết "
         "là bài "
         "nào. Bạn có thể tải lại các bài mình cần.",
         "unknown"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The three fields are set anew in each round before the launch, so nothing is carried
        // over from the row before.
        queueLeftovers = c.listed;
        queueTitles = c.titles;
        queueLost = c.lost;
        LogCapture log;
        launch();
        auto hud = ProcessView::sharedHud();
        ASSERT_TRUE(hud);
        EXPECT_NE(hud->dump().find(c.notice), std::string::npos) << hud->dump();
        // Told before the screens were first laid out, it is still placed on the screen as laid out: wholly
        // on it, in its middle.
        app->window->layoutIfNeeded();
        // The bezel's bounds are converted out of its own coordinates with no target view, so that
        // they can be compared with the screen's bounds.
        const auto bezel = hud->bezelView()->convertRectTo(hud->bezelView()->bounds(), nullptr);
        const auto screen = UIKit::UIScreen::main().bounds();
        EXPECT_GE(bezel.minX(), screen.minX());
        EXPECT_LE(bezel.maxX(), screen.maxX());
        // One point of tolerance allows for rounding when the bezel is centred.
        EXPECT_NEAR(bezel.midX(), screen.midX(), 1);
        EXPECT_NEAR(bezel.midY(), screen.midY(), 1);
        EXPECT_TRUE(log.contains("Downloads of an earlier run did not finish: " + c.logged + ", told once"));
        // The notice has had its time before the next launch's comes.
        settle(AppDelegate::kNoticeSeconds + 1);
    }
}

// A damaged library's notice says once what came back (songs, playlists, history) and what could not: a
// playlist's missing songs and a song's missing file by name, a part lost, the first few files not
// listed by name with how many more; the damaged copy's place last.
TEST_F(LaunchTest, TheDamagedLibrarysNoticeSaysWhatCameBackAndWhatCouldNot) {
    using Loss = LibraryNotice::Loss;
    // Each row names only the fields that matter to it and leaves the others at their defaults, so
    // the sentence shows what those fields add. `expected` is only the middle of the notice,
    // between `head` and `tail`.
    struct Case {
        LibraryNotice::Recovered recovered;
        std::string expected;
    };
    // The opening has no full stop because every row continues the same sentence with a comma; the
    // closing starts with a space for the same reason.
    const std::string head = "Không đọc được thư viện nhạc offline nên ứng dụng đã tạo thư viện mới";
    const std::string tail = " Bản bị hỏng được giữ lại ở /dl/LVT_database.sqlite3.damaged";
    // Rows with a known number say it, and only `Loss::some` without a number becomes "một phần"
    // or "một số". Songs missing from named playlists are added up: 2 + 1 + 3 + 1 + 4 = 11, with
    // A, B and C named and 5 - 3 = 2 playlists left over. A blank name such as " " counts as
    // unreadable, just like an empty one, so songs 7 and 9 together give "2 bài không đọc được
    // tên".
    const Case cases[] = {
        {{.songs = 2}, ", đã tìm lại 2 bài hát đã tải về cho mục \"Nhạc trong máy\"."},
        {{.songs = 1, .playlists = 1, .historyRows = 30},
         ", đã tìm lại 1 bài hát đã tải về cho mục \"Nhạc trong máy\", 1 playlist và 30 bài trong lịch sử "
         "nghe."},
        {{.playlists = 2, .historyLost = Loss::some},
         ", đã tìm lại 2 playlist. Không tìm lại được một phần lịch sử nghe."},
        {{.playlistsLost = Loss::all, .historyLost = Loss::all},
         ", không tìm lại được bài hát đã tải về nào. Cũng không tìm lại được các playlist và lịch sử nghe."},
        {{.songs = 3,
          .playlists = 1,
          .playlistSongsLost = Loss::some,
          .playlistsMissingSongs = {{"Nhạc chill", 2}},
          .songsMissingFiles = {"Lạc Trôi"}},
         ", đã tìm lại 3 bài hát đã tải về cho mục \"Nhạc trong máy\" và 1 playlist. Không tìm lại được 2 "
         "bài của "
         "playlist \"Nhạc chill\", một số bài trong các playlist và tệp của bài \"Lạc Trôi\"."},
        {{.songs = 1, .filesNotListed = {"A", "B", "C", "D"}},
         ", đã tìm lại 1 bài hát đã tải về cho mục \"Nhạc trong máy\". Các bài không phát được trọn vẹn nên "
         "không "
         "được liệt kê: \"A\", \"B\", \"C\" và 1 bài khác."},
        // Rows lost by number where the damaged leaves told how many they held, else by how much.
        {{.playlists = 288,
          .historyRows = 595,
          .playlistsLost = Loss::some,
          .playlistSongsLost = Loss::some,
          .historyLost = Loss::some,
          .playlistsLostCount = 12,
          .playlistSongsLostCount = 30,
          .historyLostCount = 5},
         ", đã tìm lại 288 playlist và 595 bài trong lịch sử nghe. Không tìm lại được 12 playlist, 30 bài "
         "trong playlist và 5 lượt nghe."},
        {{.playlists = 2, .playlistsLost = Loss::some, .historyLost = Loss::some, .playlistsLostCount = 3},
         ", đã tìm lại 2 playlist. Không tìm lại được 3 playlist và một phần lịch sử nghe."},
        {{.playlistsLost = Loss::all, .playlistsLostCount = 4},
         ", không tìm lại được bài hát đã tải về nào. Cũng không tìm lại được 4 playlist."},
        // More than three playlists missing songs: the first three by name, and how many more; a list
        // within the list parted from the rest by a semicolon, not another "và".
        {{.playlists = 5,
          .playlistSongsLost = Loss::some,
          .playlistsMissingSongs = {{"A", 2}, {"B", 1}, {"C", 3}, {"D", 1}, {"E", 4}}},
         ", đã tìm lại 5 playlist. Không tìm lại được 11 bài của các playlist \"A\", \"B\", \"C\" và 2 "
         "playlist khác; một số bài trong các playlist."},
        // A long name is cut to forty characters.
        {{.playlists = 1,
          .playlistsMissingSongs = {{"Nhạc nghe khi lái xe đường dài qua đèo Hải Vân", 1}},
          .songsMissingFiles = {std::string(50, 'x')}},
         ", đã tìm lại 1 playlist. Không tìm lại được 1 bài của playlist \"Nhạc nghe khi lái xe đường dài "
         "qua "
         "đèo H…\" và tệp của bài \"" +
             std::string(40, 'x') + "…\"."},
        // Damaged rows no copy held, by name; after a damage of the whole file, the copy's time.
        {{.playlists = 1,
          .playlistsNotTakenBack = {{1, "Nhạc chill"}, {2, "Bolero"}, {3, "Rap"}, {4, "Lofi"}},
          .songsNotTakenBack = {{7, "Hồng Nhan"}}},
         ", đã tìm lại 1 playlist. Không tìm lại được bài \"Hồng Nhan\"; playlist \"Nhạc chill\", "
         "\"Bolero\", \"Rap\" và 1 playlist khác."},
        // Those whose name could not be read either, by how many: never by an empty name.
        {{.playlists = 1, .playlistsNotTakenBack = {{2, ""}}, .songsNotTakenBack = {{7, ""}, {9, " "}}},
         ", đã tìm lại 1 playlist. Không tìm lại được 2 bài không đọc được tên và 1 playlist không đọc được "
         "tên."},
        {{.songs = 1, .songsNotTakenBack = {{7, "Hồng Nhan"}, {8, ""}}},
         ", đã tìm lại 1 bài hát đã tải về cho mục \"Nhạc trong máy\". Không tìm lại được bài \"Hồng Nhan\" "
         "và 1 bài không đọc được tên."},
        // Rows that came back without their names: names lost, not rows.
        {{.playlists = 2, .playlistsUnnamed = 1},
         ", đã tìm lại 2 playlist. Không đọc được tên của 1 playlist nên ứng dụng đặt tên tạm là \"Playlist "
         "không tên\"."},
        {{.songs = 3,
          .playlists = 2,
          .playlistsNotTakenBack = {{4, "Bolero"}},
          .playlistsUnnamed = 2,
          .songsUnnamed = 1},
         ", đã tìm lại 3 bài hát đã tải về cho mục \"Nhạc trong máy\" và 2 playlist. Không tìm lại được "
         "playlist \"Bolero\". Không đọc được tên của 1 bài và 2 playlist nên ứng dụng đặt tên tạm là \"Bài "
         "hát không tên\" và \"Playlist không tên\"."},
        {{.songs = 2,
          .lastCopyWritten = std::chrono::system_clock::time_point(std::chrono::seconds(1797429900))},
         ", đã tìm lại 2 bài hát đã tải về cho mục \"Nhạc trong máy\". Những thay đổi sau bản sao lưu lúc "
         "14:05 ngày 16/12/2026 có thể đã mất."},
        {{.playlists = 3,
          .latestChangesLost = true,
          .everyChangeReadUntil = std::chrono::system_clock::time_point(std::chrono::seconds(1797429900))},
         ", đã tìm lại 3 playlist. Một số thay đổi sau lúc 14:05 ngày 16/12/2026 có thể đã mất."},
        {{.playlists = 3, .latestChangesLost = true},
         ", đã tìm lại 3 playlist. Những thay đổi gần đây nhất có thể đã mất."},
        // The playlists' songs lost with their playlists, told with them.
        {{.playlists = 3,
          .playlistsLost = Loss::some,
          .playlistsLostCount = 2,
          .playlistSongsLostWithPlaylists = 7},
         ", đã tìm lại 3 playlist. Không tìm lại được 2 playlist và 7 bài trong các playlist đó."},
        {{.playlists = 1, .playlistSongsLostWithPlaylists = 3, .playlistsNotTakenBack = {{4, "Bolero"}}},
         ", đã tìm lại 1 playlist. Không tìm lại được playlist \"Bolero\" và 3 bài trong các playlist đó."},
        // Commits of the log lost: what the copy gave that the damaged file lacked, by kind.
        {{.playlists = 5,
          .historyRows = 9,
          .latestChangesLost = true,
          .fromCopyPastLog = {.playlists = 2, .playlistSongs = 4, .history = 1}},
         ", đã tìm lại 5 playlist và 9 bài trong lịch sử nghe. Một phần thay đổi gần đây không đọc được nên "
         "ứng dụng đã lấy lại 2 playlist, 4 bài trong playlist và 1 bài trong lịch sử nghe từ bản sao lưu "
         "gần nhất; những mục bạn đã xóa sau lần sao lưu đó có thể xuất hiện lại. Những thay đổi gần đây "
         "nhất có thể đã mất."},
        // The copy held every commit lost, and nothing changed after it: what it gave is the last state.
        {{.playlists = 5, .fromCopyPastLog = {.playlists = 2, .mayUndoLaterChanges = false}},
         ", đã tìm lại 5 playlist. Một phần thay đổi gần đây không đọc được nên ứng dụng đã lấy lại 2 "
         "playlist từ bản sao lưu gần nhất."},
    };
    // The copy's time is told in the device's time zone.
    const char* zone = std::getenv("TZ");
    // The value is copied because the pointer from `getenv` may no longer be valid once `setenv`
    // has changed the variable. Later on `zone` is used only to tell whether the variable was set
    // at all.
    const std::string savedZone = zone ? zone : "";
    // A fixed zone makes the expected clock time the same on every machine: 1797429900 seconds is
    // 14:05 on 16/12/2026 in UTC, but 21:05 in a zone seven hours ahead.
    setenv("TZ", "UTC", 1);
    // Changing the variable is not enough by itself; `tzset` makes the C library take over the new
    // zone.
    tzset();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expected);
        // The cut at forty is by characters, not bytes: "Nhạc nghe khi lái xe đường dài qua đèo H"
        // is forty characters long although its accented letters take several bytes each, and the
        // ellipsis comes on top.
        EXPECT_EQ(AppDelegate::libraryStartedAfreshMessage("/dl/LVT_database.sqlite3.damaged", c.recovered),
                  head + c.expected + tail);
    }
    // An unset variable is removed again instead of being set to an empty text, since the two can
    // mean different zones.
    if (zone)
        setenv("TZ", savedZone.c_str(), 1);
    else
        unsetenv("TZ");
    // Needed a second time, or the C library would go on using UTC in the tests that follow.
    tzset();
}

// However much a damage took, the notice fits the screen: every kind names at most three, each name cut
// short, so that its start and its end can be read.
TEST_F(LaunchTest, TheDamagedLibrarysNoticeFitsTheScreenHoweverMuchWasLost) {
    using Loss = LibraryNotice::Loss;
    // All the kinds of loss are filled at once, so the notice holds every part together and is
    // about as long as its limits allow.
    LibraryNotice::Recovered recovered{.songs = 120,
                                       .playlists = 46,
                                       .historyRows = 900,
                                       .playlistsLost = Loss::some,
                                       .playlistSongsLost = Loss::some,
                                       .historyLost = Loss::some};
    // The names are far longer than the forty characters kept, so both limits are put to work: the
    // length of a name and the number of names.
    for (int i = 0; i < 46; ++i)
        recovered.playlistsMissingSongs.emplace_back(
            "Playlist số " + std::to_string(i) + " " + std::string(200, 'p'), 3);
    for (int i = 0; i < 30; ++i) {
        recovered.songsMissingFiles.push_back("Bài hát không còn tệp số " + std::to_string(i) +
                                              std::string(120, 's'));
        recovered.filesNotListed.push_back("Bài hát bị cắt ngắn số " + std::to_string(i) +
                                           std::string(120, 'c'));
    }
    const std::string notice = AppDelegate::libraryStartedAfreshMessage(
        (testDataFolder() / "Documents/LVT_database.sqlite3.damaged").string(), recovered);
    // Three are named, so 46 - 3 = 43 playlists and 30 - 3 = 27 songs remain. If these numbers are
    // missing, the lists were not shortened and the check of the size below means little.
    EXPECT_NE(notice.find("và 43 playlist khác"), std::string::npos) << notice;
    EXPECT_NE(notice.find("và 27 bài khác"), std::string::npos) << notice;

    // With no leftovers the launch has no unfinished-downloads notice of its own to show, so the
    // hud measured below holds the long text.
    queueLeftovers = 0;
    launch();
    // The notice is shown directly through the overlay, which saves building a damaged library
    // with that many losses.
    app->processView->showNotice(notice, false, 0, AppDelegate::kNoticeSeconds);
    auto hud = ProcessView::sharedHud();
    ASSERT_TRUE(hud);
    // The bezel gets its size from the text during layout, so measuring before this would give an
    // old frame.
    app->window->layoutIfNeeded();
    const auto bezel = hud->bezelView()->convertRectTo(hud->bezelView()->bounds(), nullptr);
    const auto screen = UIKit::UIScreen::main().bounds();
    // The height is checked as well as the width here, because a long text makes the bezel grow
    // downwards as its lines wrap.
    EXPECT_GE(bezel.minY(), screen.minY());
    EXPECT_LE(bezel.maxY(), screen.maxY());
    EXPECT_GE(bezel.minX(), screen.minX());
    EXPECT_LE(bezel.maxX(), screen.maxX());
}

TEST_F(LaunchTest, NothingIsToldWhenNoDownloadWasLeft) {
    queueLeftovers = 0;
    LogCapture log;
    launch();
    auto hud = ProcessView::sharedHud();
    // No hud at all is fine, and so is one that shows something else; only the words about
    // unfinished downloads must be absent.
    EXPECT_TRUE(!hud || hud->dump().find("chưa xong") == std::string::npos);
    EXPECT_FALSE(log.contains("did not finish"));
}

// A data folder in which no file can be made (here a file stands where its parent folder should be) is
// told once at the start, with where it is, as the other start-up notices are; a usable one is not.
TEST_F(LaunchTest, AnUnwritableDataFolderIsToldOnce) {
    // Leaves the downloads notice out, so that the hud and the log speak only of the data folder.
    queueLeftovers = 0;
    const auto blocker = testDataFolder() / "blocker";
    // The temporary stream closes at the end of the statement, so the file is on disk before the
    // launch tries to use it as a folder.
    std::ofstream(blocker) << "not a folder";
    for (const bool writable : {true, false}) {
        SCOPED_TRACE(writable ? "writable" : "unwritable");
        // No folder can be created below a regular file, whoever runs the test; taking away write
        // permission would not stop a privileged user.
        const auto folder = writable ? testDataFolder() / "data" : blocker / "data";
        // Has to come before the launch, which checks the folder as it starts.
        Foundation::FileManager::defaultManager().setDataFolder(folder);
        LogCapture log;
        launch();
        auto hud = ProcessView::sharedHud();
        // In the writable round there may be no hud, and an empty text then stands for nothing
        // shown.
        const auto shown = hud ? hud->dump() : std::string();
        // One comparison serves both rounds: the message has to be found exactly when the folder
        // is unwritable.
        EXPECT_EQ(shown.find(AppDelegate::unwritableDataFolderMessage(folder.string())) != std::string::npos,
                  !writable)
            << shown;
        const auto messages = log.messages("shell");
        // Exactly one line in the bad round and none in the good one, so a needless warning fails
        // as surely as a repeated one.
        EXPECT_EQ(std::count_if(messages.begin(), messages.end(),
                                [](const std::string& m) {
                                    // Only the start and the end of the line are matched, because
                                    // the folder's path and the reason may stand between them.
                                    return m.rfind("The data folder cannot be written (", 0) == 0 &&
                                           m.find("), told once") != std::string::npos;
                                }),
                  writable ? 0 : 1);
        // Puts the fixture's own folder back, so that the next round and whatever runs after the
        // test do not work in the blocked one.
        Foundation::FileManager::defaultManager().setDataFolder(testDataFolder());
    }
}

// Changes an earlier run kept for this start whose file cannot be read (here cut short) are told once at
// the start, with how many there were.
TEST_F(LaunchTest, KeptChangesThatCannotBeReadAreToldOnceWithTheirNumber) {
    queueLeftovers = 0;
    const auto documents = Foundation::FileManager::defaultManager().documentsDirectory();
    // The file is written before any launch has had the chance to create the documents folder.
    std::filesystem::create_directories(documents);
    // The text breaks off inside the second change, so it is not valid JSON. Both changes had
    // begun, and the notice is expected to count 2, including the one cut short.
    std::ofstream(KeptChanges::pathFor(documents / DatabaseConnection::databaseFileName))
        << R"({"changes":[{"change":"play","mark":1,"values":[[]]},{"change":"play","mark":2,"valu)";
    LogCapture log;
    launch();
    // The library opens at its first use.
    OfflineSongService::shared();
    // Lets the main loop finish its waiting work before the hud is read, as the notice may arrive
    // through it.
    Foundation::RunLoop::main().runUntilIdle();
    const std::string message = AppDelegate::keptChangesUnreadableMessage(2);
    // Checks the number literally, since `message` itself comes from the app's function and would
    // match the hud whatever it said.
    EXPECT_TRUE(message.starts_with("2 thay đổi ")) << message;
    auto hud = ProcessView::sharedHud();
    ASSERT_TRUE(hud);
    EXPECT_NE(hud->dump().find(message), std::string::npos) << hud->dump();
    const auto messages = log.messages("shell");
    EXPECT_EQ(std::count_if(messages.begin(), messages.end(),
                            [](const std::string& m) {
                                return m.starts_with("Changes kept for the local library cannot be read");
                            }),
              1);
}

TEST_F(LaunchTest, WithoutADownloadsScreenNothingIsCancelled) {
    // Emptied before the launch, so the app gets no downloads screen. The three leftovers set up
    // for every test then have no list to be cancelled from, and the launch still has to reach a
    // key window.
    ShellFactory::shared().dowloadingViewController = nullptr;
    launch();
    EXPECT_FALSE(app->dowloadingViewController);
    EXPECT_TRUE(app->window->isKeyWindow());
}

TEST_F(LaunchTest, NotchFlagFollowsThePhonesNativeHeight) {
    struct Case {
        UIUserInterfaceIdiom idiom;
        CGFloat height;
        bool notch;
    };
    // The heights are matched one by one, not against a limit: 2000 and 2208 are greater than
    // 1792, which has a notch, yet give none. The tablet row shows that a matching height counts
    // only on a phone.
    const Case cases[] = {
        {UIUserInterfaceIdiom::phone, 2436, true},  {UIUserInterfaceIdiom::phone, 2688, true},
        {UIUserInterfaceIdiom::phone, 1792, true},  {UIUserInterfaceIdiom::phone, 1334, false},
        {UIUserInterfaceIdiom::phone, 1136, false}, {UIUserInterfaceIdiom::phone, 2208, false},
        {UIUserInterfaceIdiom::phone, 2000, false}, {UIUserInterfaceIdiom::pad, 2436, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(static_cast<int>(c.height)) +
                     (c.idiom == UIUserInterfaceIdiom::pad ? " on a tablet" : " on a phone"));
        UIDevice::current().setUserInterfaceIdiom(c.idiom);
        // The width stays at 1125 in every row, so that the height and the idiom alone decide the
        // result.
        UIScreen::main().setNativeBounds({0, 0, 1125, c.height});
        auto delegate = make<AppDelegate>();
        // Starts from the opposite of the expected value, so the method has to write the flag in
        // both directions; one that only ever set it to true would fail the rows without a notch.
        delegate->isHaveBunnyEar = !c.notch;
        delegate->setNotchFlag();
        EXPECT_EQ(delegate->isHaveBunnyEar, c.notch);
    }
}

TEST_F(LaunchTest, AnalyticsWithoutAClientSendsNothing) {
    // Must come before the launch, which is when the tracker would be set up.
    Analytics::GAI::setAvailable(false);
    LogCapture log;
    launch();
    // Both helpers are called without a tracker to send through: they have to return quietly and
    // leave nothing under the analytics category.
    sendEvent("Danh mục hành động ở màn hình Trang chủ", "Chuyển qua tab home");
    sendScreenView("Màn hình trang chủ");
    EXPECT_TRUE(log.messages("platform.analytics").empty());
    EXPECT_FALSE(log.contains("Analytics tracker set up"));
}

TEST_F(LaunchTest, AnalyticsHitsGoThroughTheDefaultTracker) {
    launch();
    auto* gai = Analytics::GAI::sharedInstance();
    ASSERT_NE(gai, nullptr);
    EXPECT_TRUE(gai->trackUncaughtExceptions());
    EXPECT_EQ(gai->logger().logLevel, 4);
    sendScreenView("Màn hình trang chủ");
    sendEvent("Danh mục hành động ở màn hình Trang chủ", "Chuyển qua tab chủ đề");
    // A failed assertion stops the test here; with fewer than two hits the subtraction below would
    // wrap round, since sizes are unsigned. More than two are allowed, because the launch may send
    // hits of its own.
    ASSERT_GE(gai->hits().size(), 2u);
    // The two hits just sent are the last ones, in the order of the calls: the screen view comes
    // second from the end and the event at the end.
    const auto& screen = gai->hits()[gai->hits().size() - 2];
    const auto& event = gai->hits().back();
    EXPECT_EQ(screen.at("&t"), "screenview");
    EXPECT_EQ(screen.at("&cd"), "Màn hình trang chủ");
    EXPECT_EQ(event.at("&t"), "event");
    EXPECT_EQ(event.at("&ec"), "Danh mục hành động ở màn hình Trang chủ");
    EXPECT_EQ(event.at("&ea"), "Chuyển qua tab chủ đề");
    // The event was sent without a label, and the hit still carries the field, as an empty text.
    EXPECT_EQ(event.at("&el"), "");
}

TEST_F(LaunchTest, ANotificationPayloadIsPrintedAndNothingElse) {
    // The delegate is installed by hand because the launch is simulated with a payload here,
    // instead of going through the fixture's `launch()`.
    UIApplication::shared().setDelegate(make<AppDelegate>());
    LogCapture log;
    UIApplication::shared().simulateLaunch({{"aps", "{\"alert\": \"Bài hát mới\"}"}});
    // The value under "aps" is printed exactly as it came, without being parsed.
    EXPECT_TRUE(log.contains("Launched from a notification: {\"alert\": \"Bài hát mới\"}"));
    EXPECT_EQ(UIApplication::shared().applicationIconBadgeNumber(), 0);
}

}  // namespace
}  // namespace lvt::testing
