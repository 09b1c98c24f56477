#include <gtest/gtest.h>

#include <SQLiteCpp/SQLiteCpp.h>

#include <filesystem>
#include <fstream>
#include "ShellFixture.h"

#include "avfoundation/AVAudioSession.h"
#include "database/DatabaseConnection.h"
#include "database/DiskWithoutRoom.h"
#include "database/KeptChanges.h"
#include "database/LibraryBackup.h"
#include "database/LibraryWriteQueue.h"
#include "database/OfflineSongService.h"
#include "database/PlaylistDetailService.h"
#include "database/PlaylistService.h"
#include "database/SongHistoryService.h"
#include "facebooksignin/ApplicationDelegate.h"
#include "foundation/FileManager.h"
#include "foundation/Log.h"
#include "foundation/NotificationCenter.h"
#include "foundation/UserDefaults.h"
#include "googlesignin/GIDSignIn.h"
#include "service/GlobalEntity.h"
#include "shell/LoginViewControllerBase.h"
#include "shell/MainViewController.h"
#include "shell/PlayerViewBase.h"
#include "shell/SwipeNavigationController.h"
#include "support/TestSupport.h"
#include "ui/ProcessView.h"

namespace lvt::testing {
namespace {

using namespace UIKit;
using Foundation::LogCapture;
using Foundation::NotificationCenter;

struct RecordingVideoView : PlayerViewBase {
    std::vector<float> rates;
    void setRate(float rate) override { rates.push_back(rate); }
};

class AppEventsTest : public ShellTest {
  protected:
    void SetUp() override {
        ShellTest::SetUp();
        launch();
        ASSERT_TRUE(app && player);
    }
};

TEST_F(AppEventsTest, RemoteControlSubtypesPostTheMediaCentreNotifications) {
    const std::vector<std::string> names = {"actionPlayMediaCenter", "actionPauseMediaCenter",
                                            "actionNextMediaCenter", "actionPrevMediaCenter",
                                            "actionStopMediaCenter"};
    std::vector<std::string> posted;
    std::vector<NotificationCenter::Observer> observers;
    for (const auto& name : names)
        observers.push_back(NotificationCenter::defaultCenter().addObserver(
            name, nullptr, [&posted](const Foundation::Notification& n) { posted.push_back(n.name); }));

    struct Case {
        UIEventSubtype subtype;
        const char* posts;  // null: only the console text
    };
    const Case cases[] = {
        {UIEventSubtype::remoteControlPlay, "actionPlayMediaCenter"},
        {UIEventSubtype::remoteControlPause, "actionPauseMediaCenter"},
        {UIEventSubtype::remoteControlNextTrack, "actionNextMediaCenter"},
        {UIEventSubtype::remoteControlPreviousTrack, "actionPrevMediaCenter"},
        {UIEventSubtype::remoteControlStop, "actionStopMediaCenter"},
        {UIEventSubtype::remoteControlTogglePlayPause, nullptr},
        {UIEventSubtype::remoteControlBeginSeekingBackward, nullptr},
        {UIEventSubtype::remoteControlEndSeekingForward, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.subtype));
        posted.clear();
        LogCapture log;
        EXPECT_TRUE(UIApplication::shared().simulateRemoteControlEvent(c.subtype));
        if (c.posts) {
            EXPECT_EQ(posted, std::vector<std::string>{c.posts});
            EXPECT_FALSE(log.contains("There is an issue with the control"));
        } else {
            EXPECT_TRUE(posted.empty());
            EXPECT_EQ(log.messages("shell"), std::vector<std::string>{"There is an issue with the control"});
        }
    }
}

TEST_F(AppEventsTest, UnpluggingHeadphonesPausesOrResumesAfterATenthOfASecond) {
    struct Case {
        const char* name;
        std::uint64_t reason;
        std::optional<bool> headphoneSetting;  // none: never written
        std::vector<std::string> calls;
    };
    const Case cases[] = {
        {"unplugged, setting on", 2, true, {"remotePause"}},
        {"unplugged, setting off", 2, false, {"remotePlay"}},
        {"unplugged, setting never written", 2, std::nullopt, {"remotePause"}},
        {"a new device", 1, true, {}},
        {"a category change", 3, false, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Foundation::UserDefaults::standard().removeObject(GlobalEntity::keyIsCheckHeadphone);
        if (c.headphoneSetting)
            GlobalEntity::setIsCheckHeadphone(*c.headphoneSetting);
        player->calls.clear();
        NotificationCenter::defaultCenter().post(
            AVFoundation::AVAudioSessionRouteChangeNotification, nullptr,
            {{AVFoundation::AVAudioSessionRouteChangeReasonKey, c.reason}});
        settle(0.099);
        EXPECT_TRUE(player->calls.empty());
        settle(0.002);
        EXPECT_EQ(player->calls, c.calls);
    }
}

TEST_F(AppEventsTest, ARouteChangeWithoutAReasonDoesNothing) {
    NotificationCenter::defaultCenter().post(AVFoundation::AVAudioSessionRouteChangeNotification);
    settle(1);
    EXPECT_TRUE(player->calls.empty());
}

TEST_F(AppEventsTest, EnteringTheBackgroundPausesTheVideoLayerOnly) {
    UIApplication::shared().simulateDidEnterBackground();
    EXPECT_TRUE(player->calls.empty());

    auto video = make<RecordingVideoView>();
    PlayerViewBase::setCurrentVideoPlayerView(video);
    UIApplication::shared().simulateDidEnterBackground();
    EXPECT_EQ(video->rates, std::vector<float>{0});
    EXPECT_TRUE(player->calls.empty());
}

// Going to the background, the library's changes are copied from then on (the app kept running until
// the copy is written); quitting copies what changed to its end before the app ends.
TEST_F(AppEventsTest, BackgroundAndQuitCopyTheLibrarysChanges) {
    PlaylistService::shared()->insert("Trước khi ẩn");
    auto copy = DatabaseConnection::shared()->lastGoodCopy();
    ASSERT_TRUE(copy);
    const std::size_t before = copy->copiesWritten();
    UIApplication::shared().simulateDidEnterBackground();
    EXPECT_EQ(UIApplication::shared().activeBackgroundTaskCount(), 1u);
    ASSERT_TRUE(waitFor([&] { return copy->copiesWritten() > before; }, "the copy"));
    EXPECT_EQ(UIApplication::shared().activeBackgroundTaskCount(), 0u);
    EXPECT_FALSE(copy->hasPendingChanges());

    PlaylistService::shared()->insert("Trước khi thoát");
    EXPECT_TRUE(copy->hasPendingChanges());
    UIApplication::shared().simulateWillTerminate();
    EXPECT_FALSE(copy->hasPendingChanges());
    SQLite::Database db(LibraryBackup::copyPath(DatabaseConnection::shared()->databasePath()).string(),
                        SQLite::OPEN_READONLY);
    EXPECT_EQ(db.execAndGet("SELECT group_concat(name, '|') FROM Playlist").getString(),
              "Trước khi ẩn|Trước khi thoát");
}

// A copy that cannot start still lets the app go: its background task ends at once.
TEST_F(AppEventsTest, ACopyThatCannotStartEndsItsBackgroundTask) {
    PlaylistService::shared()->insert("Chưa chép");
    // A folder where the copy's file would be made.
    std::filesystem::create_directories(DatabaseConnection::shared()->lastGoodCopy()->temporaryFile() / "x");
    UIApplication::shared().simulateDidEnterBackground();
    Foundation::RunLoop::main().runUntilIdle();
    EXPECT_EQ(UIApplication::shared().activeBackgroundTaskCount(), 0u);
}

// A library torn on the disk while the app runs is found by the check of its next copy, and the listener
// is told once that it is taken back at the next start.
TEST_F(AppEventsTest, ALibraryFoundDamagedWhileRunningIsToldOnce) {
    PlaylistService::shared()->insert("Trước khi hỏng");
    auto copy = DatabaseConnection::shared()->lastGoodCopy();
    ASSERT_TRUE(copy);
    copy->finishNow();
    const auto library = DatabaseConnection::shared()->databasePath();
    int64_t root = 0;
    {
        // Its log checkpointed: the page lies in the file.
        DatabaseConnection::shared()->connection()->exec("PRAGMA wal_checkpoint(TRUNCATE)");
        SQLite::Database db(library.string(), SQLite::OPEN_READONLY);
        root = db.execAndGet("SELECT rootpage FROM sqlite_master WHERE name = 'Playlist'").getInt64();
    }
    {
        // The page zeroed, and the file's change counter raised, as another writer would.
        std::fstream file(library, std::ios::in | std::ios::out | std::ios::binary);
        const std::string zeros(4096, '\0');
        file.seekp(static_cast<std::streamoff>((root - 1) * 4096));
        file.write(zeros.data(), static_cast<std::streamsize>(zeros.size()));
        file.seekp(27);
        file.put('\x7f');
    }
    // Another writer's commit: the library reads afresh what it cached.
    SQLite::Database(library.string(), SQLite::OPEN_READWRITE).exec("PRAGMA user_version = 1");
    LogCapture log;
    for (int i = 0; i < 2; ++i) {
        SongEntity played;
        played.id = std::to_string(700 + i);
        played.musicTitle = "Đã nghe";
        SongHistoryService::shared()->insert(played);
        UIApplication::shared().simulateDidEnterBackground();
        ASSERT_TRUE(waitFor([] { return UIApplication::shared().activeBackgroundTaskCount() == 0; },
                            "the copy's end"));
    }
    EXPECT_TRUE(copy->libraryFoundDamaged());
    auto hud = ProcessView::sharedHud();
    ASSERT_TRUE(hud);
    EXPECT_NE(hud->dump().find(AppDelegate::kLibraryFoundDamagedText), std::string::npos) << hud->dump();
    const auto told = log.text();
    const std::string line = "The local library is found damaged while running, told once";
    EXPECT_NE(told.find(line), std::string::npos);
    EXPECT_EQ(told.find(line), told.rfind(line));
}

// Changes of the library that waited for another writer's lock and then can never be written (their tables
// gone meanwhile) are told in one notice, each kind by how many.
TEST_F(AppEventsTest, ChangesNeverWrittenAreToldTogetherByKind) {
    OfflineSongService::shared();
    auto writer = std::make_unique<SQLite::Database>(DatabaseConnection::shared()->databasePath().string(),
                                                     SQLite::OPEN_READWRITE);
    writer->exec("BEGIN IMMEDIATE; DROP TABLE SongHistory; DROP TABLE PlaylistDetail");
    for (int i = 0; i < 3; ++i) {
        SongEntity played;
        played.id = std::to_string(700 + i);
        played.musicTitle = "Đã nghe " + std::to_string(i);
        EXPECT_EQ(SongHistoryService::shared()->insert(played), 0);
    }
    EXPECT_EQ(PlaylistDetailService::shared()->insert("1", 7), 0);
    writer->exec("COMMIT");
    writer.reset();

    LogCapture log;
    Foundation::RunLoop::main().advance(LibraryWriteQueue::kRetrySeconds);
    Foundation::RunLoop::main().runUntilIdle();
    auto hud = ProcessView::sharedHud();
    ASSERT_TRUE(hud);
    EXPECT_NE(
        hud->dump().find("3 lượt nghe và 1 bài thêm vào playlist không lưu được vào thư viện nhạc offline."),
        std::string::npos)
        << hud->dump();
    const auto told = log.text();
    const std::string line = "Changes of the local library never written, told once";
    EXPECT_NE(told.find(line), std::string::npos);
    EXPECT_EQ(told.find(line), told.rfind(line));
}

// The disk fills while the app runs: the listener is told once, in the app's words, that nothing is saved
// until there is room; the app quitting while the disk is still full tells the plays it still holds, kept
// for the next start.
TEST_F(AppEventsTest, AFullDiskIsToldOnceAndThePlaysItHoldsAtTheQuit) {
    OfflineSongService::shared();
    DiskWithoutRoom disk;
    DiskWithoutRoom::full = true;
    LogCapture log;
    for (int i = 0; i < 2; ++i) {
        SongEntity played;
        played.id = std::to_string(700 + i);
        played.musicTitle = "Đã nghe " + std::to_string(i);
        EXPECT_EQ(SongHistoryService::shared()->insert(played), 0);
    }
    Foundation::RunLoop::main().advance(LibraryWriteQueue::kRetrySeconds * 2);
    Foundation::RunLoop::main().runUntilIdle();
    auto hud = ProcessView::sharedHud();
    ASSERT_TRUE(hud);
    EXPECT_NE(hud->dump().find(AppDelegate::kLibraryFullText), std::string::npos) << hud->dump();
    const std::string line = "The disk holding the local library is full; changes are held, told once";
    EXPECT_EQ(log.text().find(line), log.text().rfind(line));

    UIApplication::shared().simulateWillTerminate();
    const std::string held =
        "2 lượt nghe chưa lưu được vì bộ nhớ máy đã đầy; ứng dụng sẽ lưu vào thư viện nhạc offline ở lần mở "
        "sau.";
    EXPECT_NE(log.text().find(held), std::string::npos) << log.text();
    // Shown once the notice before it is gone.
    Foundation::RunLoop::main().advance(AppDelegate::kNoticeSeconds + 1);
    Foundation::RunLoop::main().runUntilIdle();
    hud = ProcessView::sharedHud();
    ASSERT_TRUE(hud);
    EXPECT_NE(hud->dump().find(held), std::string::npos) << hud->dump();
}

// The disk takes not even the file the held plays are kept in: the listener is told, in the app's words,
// that they are held by the app alone and lost if it is closed before there is room; the quit tells them
// lost.
TEST_F(AppEventsTest, PlaysHeldInMemoryOnlyAreToldLostIfTheAppIsClosed) {
    OfflineSongService::shared();
    DiskWithoutRoom disk;
    DiskWithoutRoom::full = true;
    // A folder in the kept file's place: it cannot be written.
    std::filesystem::create_directory(
        KeptChanges::pathFor(Foundation::FileManager::defaultManager().documentsDirectory() /
                             DatabaseConnection::databaseFileName));
    LogCapture log;
    SongEntity played;
    played.id = "700";
    played.musicTitle = "Đã nghe";
    EXPECT_EQ(SongHistoryService::shared()->insert(played), 0);
    Foundation::RunLoop::main().runUntilIdle();
    // Shown once the full disk's notice is gone.
    Foundation::RunLoop::main().advance(AppDelegate::kNoticeSeconds + 1);
    Foundation::RunLoop::main().runUntilIdle();
    auto hud = ProcessView::sharedHud();
    ASSERT_TRUE(hud);
    EXPECT_NE(hud->dump().find(AppDelegate::kChangesInMemoryOnlyText), std::string::npos) << hud->dump();

    UIApplication::shared().simulateWillTerminate();
    EXPECT_NE(log.text().find("1 lượt nghe không lưu được vào thư viện nhạc offline vì bộ nhớ máy đã đầy."),
              std::string::npos)
        << log.text();
}

TEST_F(AppEventsTest, OrientationsFollowTheLock) {
    app->orientationLock = UIInterfaceOrientationMaskAll;
    EXPECT_EQ(app->supportedInterfaceOrientations(UIApplication::shared(), app->window), 30u);
    app->orientationLock = UIInterfaceOrientationMaskPortrait;
    EXPECT_EQ(app->supportedInterfaceOrientations(UIApplication::shared(), app->window), 2u);
}

TEST_F(AppEventsTest, OpenUrlAsksTheSignInClients) {
    auto& google = GoogleSignIn::GIDSignIn::sharedInstance();
    auto& facebook = FacebookSignIn::ApplicationDelegate::shared();
    for (bool googleHandles : {false, true}) {
        SCOPED_TRACE(googleHandles ? "Google handles it" : "nobody handles it");
        google.setHandleURLAnswer(googleHandles);
        int facebookBefore = facebook.openURLCount();
        // The older form is the Google-account client's answer alone.
        EXPECT_EQ(
            app->openURL(UIApplication::shared(), "lyravontel://any", "com.apple.mobilesafari", std::nullopt),
            googleHandles);
        EXPECT_EQ(facebook.openURLCount(), facebookBefore);
        // The newer form asks both and always answers true.
        LogCapture log;
        EXPECT_TRUE(
            app->openURL(UIApplication::shared(), "lyravontel://any?token=secret",
                         UserInfoDictionary{{"UIApplicationOpenURLOptionsSourceApplicationKey", "com.x"}}));
        EXPECT_EQ(facebook.openURLCount(), facebookBefore + 1);
        EXPECT_TRUE(log.contains("GIDSignIn.handleURL com.x"));
        EXPECT_FALSE(log.contains("secret"));
    }
}

TEST_F(AppEventsTest, AFailedGoogleSignInShowsItsMessage) {
    auto& google = GoogleSignIn::GIDSignIn::sharedInstance();
    google.setSignInError({GoogleSignIn::kErrorDomain, -1, "failed"});
    google.signIn();
    Foundation::RunLoop::main().runUntilIdle();
    auto hud = ProcessView::sharedHud();
    ASSERT_TRUE(hud);
    EXPECT_NE(hud->dump().find(AppDelegate::kGoogleSignInFailedText), std::string::npos);
}

TEST_F(AppEventsTest, AGoogleSignInPopsTheSignInScreenWithoutPrintingTheToken) {
    app->rootViewController->pushViewController(ShellFactory::shared().makeLoginViewController(), true);
    settle();
    ASSERT_TRUE(
        std::dynamic_pointer_cast<LoginViewControllerBase>(BaseViewController::currentBaseViewController()));

    auto profile = std::make_shared<GoogleSignIn::GIDProfileData>();
    profile->name = "Lan";
    auto& google = GoogleSignIn::GIDSignIn::sharedInstance();
    google.setSignInUser(std::make_shared<GoogleSignIn::GIDGoogleUser>(
        GoogleSignIn::GIDGoogleUser{"1001", {"ya29.secret-token"}, profile}));
    LogCapture log;
    google.signIn();
    settle();
    EXPECT_EQ(app->rootViewController->topViewController(), app->mainViewController);
    EXPECT_FALSE(log.contains("ya29"));

    // A success while another screen is current pops nothing.
    google.signIn();
    settle();
    EXPECT_EQ(app->rootViewController->viewControllers().size(), 1u);
}

}  // namespace
}  // namespace lvt::testing
