// Downloads through the running app against the stub: the download sheet's rows and checks, driven by
// taps, and the downloads screen running the queue until the song is stored with its cover.

#include <SQLiteCpp/SQLiteCpp.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <regex>

#include "app/AppScreens.h"
#include "coretelephony/CTTelephonyNetworkInfo.h"
#include "database/DatabaseConnection.h"
#include "database/DownloadRecord.h"
#include "database/DownloadRecovery.h"
#include "database/LibraryNotice.h"
#include "database/MediaFileProbe.h"
#include "database/OfflineSongService.h"
#include "database/PlaylistService.h"
#include "database/SongHistoryService.h"
#include "downloadqueue/DownloadQueue.h"
#include "foundation/FileManager.h"
#include "foundation/Log.h"
#include "foundation/NotificationCenter.h"
#include "foundation/ProcessReset.h"
#include "foundation/UserDefaults.h"
#include "library/DowloadingViewController.h"
#include "library/DownLoadTableViewCell.h"
#include "library/PopupDowloadViewController.h"
#include "library/SongDownloadingTableViewCell.h"
#include "players/PlayerMp3ViewController.h"
#include "service/GlobalEntity.h"
#include "service_requests/ServiceRequestsTestSupport.h"
#include "shell/AppDelegate.h"
#include "shell/BaseViewController.h"
#include "shell/MainViewController.h"
#include "shell/Service.h"
#include "shell/SwipeNavigationController.h"
#include "support/AwaitTransfers.h"
#include "support/ToastLayer.h"
#include "systemconfiguration/InjectedReachabilityProvider.h"
#include "ui/DialogBoxHelper.h"
#include "ui/ProcessView.h"
#include "uikit/UIApplication.h"
#include "uikit/UITouchInjection.h"
#include "uikit/UIWindow.h"

namespace lvt {
namespace {

using namespace UIKit;
using Sheet = PopupDowloadViewController;
using DownloadQueue::TaskStatus;
using stub::Fault;
using testing::waitFor;

// An unreadable or missing file reads as an empty string, so comparing it with expected bytes ends
// in an ordinary mismatch.
std::string fileBytes(const std::filesystem::path& path) {
    return Foundation::FileManager::defaultManager().contentsOfFile(path).value_or("");
}

std::shared_ptr<FileUrl> file(const std::string& label, const std::string& url) {
    auto f = std::make_shared<FileUrl>();
    f->label = label;
    f->url = url;
    return f;
}

// Searches depth first: the root itself, then its subviews in order, down one branch before the
// next. Without a test the first view of type T is taken; null means that none matched. The root
// must not be null, as its subviews are read.
template <class T>
std::shared_ptr<T> find(const std::shared_ptr<UIView>& root, const std::function<bool(T&)>& test = {}) {
    if (auto t = std::dynamic_pointer_cast<T>(root); t && (!test || test(*t)))
        return t;
    for (const auto& child : root->subviews()) {
        if (auto found = find<T>(child, test))
            return found;
    }
    return nullptr;
}

// Runs the app inside the test process against the stub. A test sets its routes and faults, calls
// launch, and then drives the app by taps on the sheet and the rows. Two clocks matter: screens,
// toasts and retries move with settle, which advances the main run loop, while transfers run in
// real time and need waitFor. Tests about an earlier run prepare the data folder before launch or
// inside relaunch.
class DownloadsTest : public testing::ServiceStubTest {
  protected:
    void SetUp() override {
        ServiceStubTest::SetUp();
        // 1536 * 1024 is 1,572,864 bytes, the musicFileSize that song() gives, shown as 1.50 MB.
        // The pattern i * 13 alone would repeat after 256 bytes; i / 509 shifts it, so byte 256 is
        // 0 like byte 0, but byte 512 is 1. A file joined from parts at a wrong offset is then
        // likely to differ from the original.
        media = std::string(1536 * 1024, '\0');
        for (std::size_t i = 0; i < media.size(); ++i)
            media[i] = static_cast<char>((i * 13 + i / 509) % 256);
        route("GET", "/dl/song.mp3", media);
        // Reachable without the cellular flag, so downloads start without the mobile data
        // question. The provider is kept in the fixture because one test changes its flags while
        // the app runs and relaunch installs it again.
        reachability = std::make_shared<SystemConfiguration::InjectedReachabilityProvider>(
            SystemConfiguration::kSCNetworkReachabilityFlagsReachable);
        SystemConfiguration::ReachabilityProvider::setCurrent(reachability);
        AppScreens::install();
    }
    void TearDown() override {
        // The wait comes before the base teardown, so that teardown does not begin in the middle
        // of the version check. A test that did not launch the app has no delegate and passes at
        // once.
        waitFor([] { return BaseViewController::isUpgradeChecked() || !AppDelegate::shared(); },
                "the version check", 5);
        ServiceStubTest::TearDown();
    }

    void launch() {
        // UIApplicationMain runs the main loop and would not return by itself. The stop is queued
        // beforehand, so the loop ends once it reaches this block and control comes back with the
        // app started.
        Foundation::RunLoop::main().async([] { Foundation::RunLoop::main().stop(); });
        UIApplicationMain(0, nullptr, [] { return make<AppDelegate>(); });
        app = AppDelegate::shared();
        ASSERT_TRUE(app);
        screen = std::dynamic_pointer_cast<DowloadingViewController>(app->dowloadingViewController);
        ASSERT_TRUE(screen);
        opener = app->mainViewController;
        settle();
    }
    // Moves the main run loop's clock on, so that sheets, toasts and posted work get their turn.
    // It does not wait for bytes from the stub.
    static void settle(double seconds = 1.0) { Foundation::RunLoop::main().advance(seconds); }

    // A complete song with the given ids; catId "2" is a song and "1" a video. The file size
    // agrees with `media`, while the length of 245 is plain data from the service, not measured
    // from the file.
    std::shared_ptr<SongEntity> song(const std::string& id = "7", const std::string& catId = "2") {
        auto s = std::make_shared<SongEntity>();
        s->musicId = id;
        s->catId = catId;
        s->musicTitle = "Hà Nội mùa thu";
        s->musicArtist = "Mỹ Linh";
        s->musicComposer = "Trịnh";
        s->musicLength = "245";
        s->coverImg = stub->baseUrl() + "images/covers/cover-1.png";
        s->musicFileSize = "1572864";
        // Both files have the path /dl/song.mp3 and so share one route. The 128 kbps address has a
        // query with a dot in it, which must not be taken for a file extension; the star in the
        // fault pattern /dl/song.mp3* lets the faults match this address too.
        s->fileUrls = {file("128kbps", stub->baseUrl() + "dl/song.mp3?e=17.5"),
                       file("320kbps", stub->baseUrl() + "dl/song.mp3")};
        return s;
    }

    std::shared_ptr<Sheet> openSheet(const std::shared_ptr<SongEntity>& item) {
        opener->presentPopupDownload(item);
        settle();
        return std::dynamic_pointer_cast<Sheet>(opener->popupDowloadViewController);
    }
    // Opens the sheet, picks the row of `typeFile` (the preselected one when empty) and taps download.
    void download(const std::shared_ptr<SongEntity>& item, const std::string& typeFile = "") {
        // A failed assertion leaves this helper but not the test that called it, so the caller's
        // own checks must tell whether the song was queued.
        auto sheet = openSheet(item);
        ASSERT_TRUE(sheet);
        if (!typeFile.empty()) {
            auto& rows = sheet->downloadEntityArray;
            auto at =
                std::find_if(rows.begin(), rows.end(), [&](auto& r) { return r->typeFile == typeFile; });
            ASSERT_NE(at, rows.end()) << typeFile;
            auto table = sheet->tableView.lock();
            // Cells are there after a layout pass, so the table is laid out before the row is
            // asked for. The row number is the position in downloadEntityArray, which lists just
            // the qualities present.
            table->layoutIfNeeded();
            ASSERT_TRUE(TouchInjector::tap(table->cellForRow(IndexPath{0, at - rows.begin()})));
        }
        ASSERT_TRUE(TouchInjector::tap(sheet->btnDownloadTouchInside.lock()));
        settle();
    }
    // A toast on the opener, or the overlay's HUD while it is on screen, reads `text`.
    bool toastSays(const std::string& text) const {
        // A part of the text is enough, so tests can pass a fragment. The shared HUD may still
        // exist when it is off screen, so it counts only while it has a superview.
        if (testing::toastLayerText(opener->view()).find(text) != std::string::npos)
            return true;
        auto hud = ProcessView::sharedHud();
        return hud && hud->superview() && hud->dump().find(text) != std::string::npos;
    }
    // Taps the dialog's button over the opener; false without a dialog.
    bool answer(const std::string& title) {
        auto dialog = find<DialogBoxHelper>(opener->view());
        if (!dialog)
            return false;
        auto button = find<UIButton>(dialog, [&](UIButton& b) { return b.title() == title; });
        const bool tapped = button && TouchInjector::tap(button);
        settle();
        return tapped;
    }
    void damagedLibraryTakenBack(const std::function<void(const std::filesystem::path&)>& damage,
                                 const std::vector<std::string>& titles,
                                 const LibraryNotice::Recovered& told);
    // Whether the stored song plays from its file, started from the list `songs`.
    bool playsFromItsFile(const std::shared_ptr<SongEntity>& stored,
                          const std::vector<std::shared_ptr<SongEntity>>& songs);
    // Launches the app and downloads song 7 from the downloads screen, its transfer cut after `kept`
    // bytes: its task once failed, else null.
    std::shared_ptr<DownloadQueue::DownloadTaskModel> downloadCutShort(std::size_t kept) {
        // The fault applies to one request, so the first transfer ends after `kept` bytes and a
        // later resume gets the route's ordinary reply unless the test sets another fault.
        stub->setFault("GET", "/dl/song.mp3*", Fault::cutAfter(kept).only(1));
        launch();
        showDownloads();
        download(song());
        auto task = screen->queue()->downloadingArray()[0];
        if (!waitFor([&] { return task->status == TaskStatus::failed; }, "the cut transfer to fail"))
            return nullptr;
        settle();
        return task;
    }
    // "Lạc Trôi" as the service lists it, whose files (128 and 320 kbps) are the catalogue's sound, and a
    // music video whose 360p file is a clip with sound.
    std::shared_ptr<SongEntity> lacTroi() {
        route("GET", "/dl/lac-troi.mp3", fileBytes(testing::stubCatalogue() / "media/songs/1000123.mp3"));
        auto s = song("1000123");
        s->musicTitle = "Lạc Trôi";
        s->musicArtist = "Sơn Tùng M-TP";
        // The lyric and the page address are more than a library row needs to play; the test that
        // lists downloads again from their files alone checks that both come back.
        s->musicLyric = "Ngày em đến, trời xanh hơn...";
        s->fullUrl = "https://lyravontel.vn/bai-hat/lac-troi-1000123.html";
        s->fileUrls = {file("128kbps", stub->baseUrl() + "dl/lac-troi.mp3?q=128"),
                       file("320kbps", stub->baseUrl() + "dl/lac-troi.mp3")};
        return s;
    }
    std::shared_ptr<SongEntity> musicVideo() {
        route("GET", "/dl/mv.mp4", fileBytes(testing::fixturePath("media/clip.mp4")));
        auto s = song("2000456", "1");
        s->musicTitle = "Em Gái Mưa (MV)";
        s->musicArtist = "Hương Tràm";
        s->fileUrls = {file("360p", stub->baseUrl() + "dl/mv.mp4")};
        return s;
    }
    // Ends the run as quitting the app does, runs `whileQuit`, and starts the app again on what its
    // data folder holds then.
    void relaunch(const std::function<void()>& whileQuit = {}) {
        // The fixture's own references go first, since they would keep the old screens and queue
        // alive through the reset. Observers and cached settings of the old run are dropped next.
        // The settings are dropped again after whileQuit, which may have removed or changed their
        // files, so the new run reads the folder as it then is. Reachability and the screens are
        // installed again, as SetUp does, before launch.
        opener.reset();
        screen.reset();
        app.reset();
        Foundation::ProcessReset::resetAll();
        Foundation::NotificationCenter::defaultCenter().removeAllObservers();
        Foundation::UserDefaults::resetStandard();
        if (whileQuit)
            whileQuit();
        Foundation::UserDefaults::resetStandard();
        SystemConfiguration::ReachabilityProvider::setCurrent(reachability);
        AppScreens::install();
        launch();
    }
    void showDownloads() {
        app->rootViewController->pushViewController(screen, false);
        settle();
        // As the window lays it out before it draws it: below the header, whose bar would take its taps.
        app->rootViewController->view()->setNeedsLayout();
        app->window->layoutIfNeeded();
    }
    // Gives the cell that is in the row at this moment. Tests ask anew after a tap, since the
    // table may have put another cell there. Null when the table has no such cell.
    std::shared_ptr<SongDownloadingTableViewCell> row(long index) {
        auto table = screen->tableView();
        table->layoutIfNeeded();
        return std::dynamic_pointer_cast<SongDownloadingTableViewCell>(
            table->cellForRow(IndexPath{0, index}));
    }
    std::filesystem::path documents() const {
        return Foundation::FileManager::defaultManager().documentsDirectory();
    }

    std::string media;
    std::shared_ptr<SystemConfiguration::InjectedReachabilityProvider> reachability;
    // These three are strong references into the running app; relaunch must clear them before it
    // resets the process.
    std::shared_ptr<AppDelegate> app;
    std::shared_ptr<DowloadingViewController> screen;
    std::shared_ptr<BaseViewController> opener;
};

// --- The sheet --------------------------------------------------------------------------------------

TEST_F(DownloadsTest, RowsAreNumberedOverTheQualitiesPresent) {
    launch();
    const std::string u = stub->baseUrl() + "dl/a.mp3";
    struct Case {
        const char* what;
        std::string catId;
        std::vector<std::shared_ptr<FileUrl>> files;
        std::vector<std::string> titles;
    };
    // A quality without a file of its own borrows the first file, and a row needs a web address.
    // With m4a alone the other four rows borrow its address. In the third case the first file is
    // empty, so the 320 kbps, lossless and 32 kbps rows fall away and the M4A row is numbered 2,
    // not 3. In the fourth neither the blank nor the ftp address makes a row. The 32 kbps row
    // carries no number.
    const Case cases[] = {
        {"no files", "2", {}, {}},
        {"one file of any label",
         "2",
         {file("m4a", u)},
         {"Download 1 MP3 128kbps", "Download 2 MP3 320kbps", "Download 3 M4A 500kbps",
          "Download 4 FLAC Lossless", "Mobile Download M4A 32kbps"}},
        {"no 320 file (the first file, empty, stands in for the missing labels)",
         "2",
         {file("320kbps", ""), file("128kbps", u), file("m4a", u)},
         {"Download 1 MP3 128kbps", "Download 2 M4A 500kbps"}},
        {"a blank or non-web first file", "2", {file("m4a", "  "), file("128kbps", "ftp://m.vn/a.mp3")}, {}},
        {"a video",
         "1",
         {file("360p", u)},
         {"Download 1 MP4 360p", "Download 2 MP4 480p", "Download 3 MP4 720p", "Download 4 MP4 1080p"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto item = song();
        item->catId = c.catId;
        item->fileUrls = c.files;
        item->musicFileSize = "";
        auto sheet = openSheet(item);
        ASSERT_TRUE(sheet);
        std::vector<std::string> titles;
        for (const auto& r : sheet->downloadEntityArray)
            titles.push_back(r->typeTitle + " " + r->typeFile);
        EXPECT_EQ(titles, c.titles);
        // Own or borrowed, the address is the same `u` in these cases, so a row that kept a blank
        // one would show here.
        for (const auto& r : sheet->downloadEntityArray)
            EXPECT_EQ(r->urlDownload, u);
        // The sheet is closed through its own button, which also checks that cancelling dismisses
        // it; the next case then opens a fresh one.
        EXPECT_TRUE(TouchInjector::tap(sheet->btnCancelTouchInside.lock()));
        settle();
        EXPECT_FALSE(sheet->presentingViewController());
    }
}

// At every width the sheet is given (a phone's, a tablet's), its title is centred on it and its two
// buttons share it side by side, from one margin to the other.
TEST_F(DownloadsTest, TheSheetsTitleAndButtonsSpanItsWidth) {
    launch();
    auto sheet = openSheet(song());
    ASSERT_TRUE(sheet);
    auto root = sheet->view();
    auto title = sheet->lblSongName.lock();
    auto cancel = sheet->btnCancelTouchInside.lock();
    auto download = sheet->btnDownloadTouchInside.lock();
    ASSERT_TRUE(title && cancel && download);
    // The frame is set by hand for each width and laid out again. At 375 the title is centred on
    // 187.5, the cancel button starts at 16 and the download button ends at 359. The half point,
    // and the whole point for equal widths, leave room for rounding.
    for (const CGFloat width : {375.0, 768.0, 1024.0}) {
        SCOPED_TRACE(width);
        root->setFrame({0, root->frame().origin.y, width, root->frame().size.height});
        root->layoutIfNeeded();
        EXPECT_NEAR(title->frame().midX(), width / 2, 0.5);
        EXPECT_NEAR(cancel->frame().minX(), 16, 0.5);
        EXPECT_NEAR(download->frame().maxX(), width - 16, 0.5);
        EXPECT_LT(cancel->frame().maxX(), download->frame().minX());
        EXPECT_NEAR(cancel->frame().width(), download->frame().width(), 1);
    }
}

TEST_F(DownloadsTest, RowTextShowsTheSizeReadableOrAsSent) {
    // 1,572,864 / (1024 * 1024) is 1.50 MB. A size that is not a positive number of bytes is shown
    // as sent, and an empty one leaves the space after the quality.
    const std::pair<std::string, std::string> cases[] = {
        {"1572864", "Download 1 MP3 128kbps 1.50 MB"},
        {"", "Download 1 MP3 128kbps "},
        {"12 MB", "Download 1 MP3 128kbps 12 MB"},
        {"-5", "Download 1 MP3 128kbps -5"},
    };
    launch();
    for (const auto& [size, text] : cases) {
        SCOPED_TRACE(size);
        auto item = song();
        item->musicFileSize = size;
        auto sheet = openSheet(item);
        auto table = sheet->tableView.lock();
        table->layoutIfNeeded();
        auto cell = std::dynamic_pointer_cast<DownLoadTableViewCell>(table->cellForRow(IndexPath{0, 0}));
        ASSERT_TRUE(cell);
        EXPECT_EQ(cell->lblDowloadName.lock()->text(), text);
        EXPECT_TRUE(cell->radioButton.lock()->isSelected());
        sheet->dismiss(false);
        settle();
    }
}

TEST_F(DownloadsTest, PreselectionFollowsTheDownloadQualitySettings) {
    struct Case {
        const char* what;
        std::string catId;
        std::optional<int64_t> songSetting, videoSetting;
        bool dropLossless;
        std::string chosen;
    };
    // A setting is a position in the sheet's order: 3 is lossless among the song rows 128, 320,
    // 500, lossless, 32, and 1080p among the four video rows. Blank settings give 128 kbps for a
    // song and 480p for a video. In the last case the empty first file leaves just the 128 kbps
    // row, so position 3 has nothing to select and the choice falls back to that row.
    const Case cases[] = {
        {"song, setting blank", "2", std::nullopt, std::nullopt, false, "MP3 128kbps"},
        {"song, lossless", "2", 3, std::nullopt, false, "FLAC Lossless"},
        {"song, 32 kbps", "2", 4, std::nullopt, false, "M4A 32kbps"},
        {"video, setting blank", "1", std::nullopt, std::nullopt, false, "MP4 480p"},
        {"video, 1080p", "1", std::nullopt, 3, false, "MP4 1080p"},
        {"a position without a row", "2", 3, std::nullopt, true, "MP3 128kbps"},
    };
    launch();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Settings last from case to case, so a blank one is removed, not merely left unset.
        if (c.songSetting)
            GlobalEntity::setMusicBitrateMp3Download(*c.songSetting);
        else
            Foundation::UserDefaults::standard().removeObject(GlobalEntity::keyMusicBitrateMp3Download);
        if (c.videoSetting)
            GlobalEntity::setMusicBitrateVideoDownload(*c.videoSetting);
        else
            Foundation::UserDefaults::standard().removeObject(GlobalEntity::keyMusicBitrateVideoDownload);
        auto item = song();
        item->catId = c.catId;
        if (c.dropLossless)
            item->fileUrls = {file("flac", ""), file("128kbps", stub->baseUrl() + "dl/song.mp3")};
        auto sheet = openSheet(item);
        std::vector<std::string> chosen;
        for (const auto& r : sheet->downloadEntityArray) {
            if (r->isCheck)
                chosen.push_back(r->typeFile);
        }
        // Comparing the whole list also shows that exactly one row is checked.
        EXPECT_EQ(chosen, std::vector<std::string>{c.chosen});
        sheet->dismiss(false);
        settle();
    }
}

TEST_F(DownloadsTest, HighQualitiesNeedASignedInUser) {
    struct Case {
        std::string catId;
        std::string typeFile;
        const char* user;  // none, "blank" sid or "signed"
        bool asks;
    };
    // Without a user, songs need signing in for M4A 500kbps and lossless, videos from 720p up; M4A
    // 32kbps does not, though it is M4A too. A user whose sid is white space counts as not signed
    // in.
    const Case cases[] = {
        {"2", "MP3 128kbps", nullptr, false},    {"2", "MP3 320kbps", nullptr, false},
        {"2", "M4A 32kbps", nullptr, false},     {"1", "MP4 360p", nullptr, false},
        {"1", "MP4 480p", nullptr, false},       {"2", "M4A 500kbps", nullptr, true},
        {"2", "FLAC Lossless", nullptr, true},   {"1", "MP4 720p", nullptr, true},
        {"1", "MP4 1080p", nullptr, true},       {"2", "FLAC Lossless", "blank", true},
        {"2", "FLAC Lossless", "signed", false},
    };
    // Slow replies keep the queued songs in the list while the cases run. A transfer that finished
    // would take its record out and upset the count of before + 1.
    stub->setFault("GET", "/dl/song.mp3*", Fault::trickle(100000));
    launch();
    // A new id for each case, because a song already queued at the same bitrate would be refused
    // as a duplicate.
    int id = 100;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typeFile + " " + (c.user ? c.user : "no user"));
        if (!c.user)
            GlobalEntity::setCurrentUser(nullptr);
        else
            GlobalEntity::setCurrentUser(std::string(c.user) == "blank" ? signedInUser("41", " \n")
                                                                        : signedInUser("42", "sid-42"));
        const auto before = screen->downloadingSongEntityArray.size();
        auto item = song(std::to_string(++id), c.catId);
        download(item, c.typeFile);
        auto dialog = find<DialogBoxHelper>(opener->view());
        EXPECT_EQ(static_cast<bool>(dialog), c.asks);
        EXPECT_EQ(screen->downloadingSongEntityArray.size(), before + (c.asks ? 0 : 1));
        if (dialog) {
            // The dialog is dismissed with its cancel button, so that the next case does not find
            // it still on the opener.
            EXPECT_NE(dialog->dump().find("phải đăng nhập để có thể download"), std::string::npos);
            EXPECT_TRUE(answer("Huỷ"));
        }
    }
}

TEST_F(DownloadsTest, DuplicatesAreRefusedQueuedOrStoredButAnotherBitrateGoesThrough) {
    stub->setFault("GET", "/dl/song.mp3*", Fault::trickle(100000));
    launch();
    download(song());
    ASSERT_EQ(screen->downloadingSongEntityArray.size(), 1u);
    EXPECT_TRUE(toastSays(Sheet::kQueued));
    download(song());
    EXPECT_TRUE(toastSays(Sheet::kAlreadyQueued));
    EXPECT_EQ(screen->downloadingSongEntityArray.size(), 1u);
    // A duplicate is the same song at the same bitrate: song 7 at 320 kbps is a second download
    // beside the one at 128.
    download(song(), "MP3 320kbps");
    EXPECT_EQ(screen->downloadingSongEntityArray.size(), 2u);

    // Put straight into the library, so the refusal of song 8 comes from the stored row and its
    // bitrate "128", not from the queue.
    auto stored = song("8");
    stored->musicBitrate = "128";
    OfflineSongService::shared()->insert(*stored);
    download(song("8"));
    EXPECT_TRUE(toastSays(Sheet::kAlreadyStored));
    EXPECT_EQ(screen->downloadingSongEntityArray.size(), 2u);
    EXPECT_EQ(screen->queue()->downloadingArray().size(), 2u);
}

// Where no file can be made for downloads (here a file stands where their folder should be), trying again
// cannot mend it: the sheet says the song cannot be stored, asks for no retry and queues nothing.
TEST_F(DownloadsTest, AFolderForDownloadsThatCannotBeWrittenSaysTheSongCannotBeStored) {
    launch();
    // The plain file takes the folder's name, so neither making the folder `mp3` nor writing a
    // file inside it can succeed.
    std::filesystem::remove_all(documents() / "mp3");
    std::ofstream(documents() / "mp3") << "not a folder";
    Foundation::LogCapture log;
    download(song());
    EXPECT_TRUE(toastSays(Sheet::kCannotStore));
    EXPECT_FALSE(toastSays(Sheet::kFolderFailed));
    EXPECT_TRUE(screen->downloadingSongEntityArray.empty());
    EXPECT_TRUE(screen->queue()->downloadingArray().empty());
    EXPECT_TRUE(log.contains("The folder for downloads cannot be written"));
}

TEST_F(DownloadsTest, MobileDataAsksUnlessAllowed) {
    using namespace SystemConfiguration;
    struct Case {
        SCNetworkReachabilityFlags flags;
        std::optional<std::string> radio;
        bool allowed;
        bool asks;
    };
    const auto cellular = kSCNetworkReachabilityFlagsReachable | kSCNetworkReachabilityFlagsIsWWAN;
    // On a cellular connection LTE and Edge raise the question unless the setting allows mobile
    // data, while the NRNSA name does not. A connection without the cellular flag does not ask,
    // and neither does flags 0, which means not reachable: the song is queued there too.
    const Case cases[] = {
        {cellular, CoreTelephony::CTRadioAccessTechnologyLTE, false, true},
        {cellular, CoreTelephony::CTRadioAccessTechnologyEdge, false, true},
        {cellular, CoreTelephony::CTRadioAccessTechnologyLTE, true, false},
        {kSCNetworkReachabilityFlagsReachable, std::nullopt, false, false},
        {0, std::nullopt, false, false},
        {cellular, "CTRadioAccessTechnologyNRNSA", false, false},
    };
    stub->setFault("GET", "/dl/song.mp3*", Fault::trickle(100000));
    launch();
    int id = 200;
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.flags) + " " + c.radio.value_or("no radio"));
        reachability->setFlags(c.flags);
        CoreTelephony::CTTelephonyNetworkInfo::setCurrentRadioAccessTechnology(c.radio);
        GlobalEntity::setIsCheckDownload3G(c.allowed);
        const auto before = screen->downloadingSongEntityArray.size();
        download(song(std::to_string(++id)));
        auto dialog = find<DialogBoxHelper>(opener->view());
        ASSERT_EQ(static_cast<bool>(dialog), c.asks);
        if (dialog) {
            EXPECT_NE(dialog->dump().find(Sheet::kMobileDataQuestion), std::string::npos);
            // Nothing is queued while the question is open; OK then queues the song, so the final
            // check of before + 1 holds for the cases with and without the dialog.
            EXPECT_EQ(screen->downloadingSongEntityArray.size(), before);
            EXPECT_TRUE(answer("OK"));
        }
        EXPECT_EQ(screen->downloadingSongEntityArray.size(), before + 1);
    }
}

TEST_F(DownloadsTest, FileExtensionComesFromThePathAlone) {
    // The query and the fragment do not count, and the dot must be in the last part of the path:
    // a.b/c has none there, and b.mp3/ ends in an empty part. An ending of eleven letters or one
    // with a percent sign is no extension. The letters' case is kept, as in FLAC.
    const std::pair<const char*, const char*> cases[] = {
        {"https://m.vn/a/b.mp3?e=17.5", "mp3"},
        {"https://m.vn/a/b.m4a#t=1.5", "m4a"},
        {"https://m.vn/a/b", ""},
        {"https://m.vn/a.b/c", ""},
        {"https://m.vn/a/b.mp3/", ""},
        {"https://m.vn/a/b.abcdefghijk", ""},
        {"https://m.vn/a/b.mp%33", ""},
        {"https://m.vn/a/B.FLAC", "FLAC"},
    };
    for (const auto& [url, extension] : cases)
        EXPECT_EQ(Sheet::fileExtension(url), extension) << url;
}

// --- The downloads screen and its queue ------------------------------------------------------------

TEST_F(DownloadsTest, TransferShowsItsProgressPausesResumesAndIsStoredWithItsCover) {
    // One request is slow, so there is time to see progress and pause; the resumed one gets the
    // rest at full speed.
    stub->setFault("GET", "/dl/song.mp3*", Fault::trickle(400000).only(1));
    launch();
    showDownloads();
    download(song());
    ASSERT_EQ(screen->downloadingSongEntityArray.size(), 1u);
    // The record is held here because the list drops it once the song is stored, and its localUrl
    // and localImg are read after that.
    const auto record = screen->downloadingSongEntityArray[0];
    // The transfer carries the song's title, which a later run names if it does not finish.
    EXPECT_EQ(screen->queue()->downloadingArray()[0]->taskDescription, "Hà Nội mùa thu");
    auto cell = row(0);
    ASSERT_TRUE(cell);
    EXPECT_EQ(cell->lblSongName.lock()->text(), "Hà Nội mùa thu");
    EXPECT_EQ(cell->btnResumePause.lock()->title(), "Dừng");
    auto task = screen->queue()->downloadingArray()[0];
    // The transfer runs in real time: on a busy machine its first bytes may already have been reported.
    if (!task->downloadedSize) {
        EXPECT_EQ(cell->lblDowload.lock()->text(), "Calculating.../Getting information...");
    }

    // The wait ends with some KB received, so the row's text must be a KB figure with two decimals
    // over the 1.50 MB that the service named.
    ASSERT_TRUE(waitFor([&] { return task->downloadedSize && task->downloadedSize->unit == "KB"; }, "bytes"));
    settle(0.2);
    EXPECT_TRUE(std::regex_match(row(0)->lblDowload.lock()->text().value_or(""),
                                 std::regex(R"(\d+\.\d\d KB/1\.50 MB)")))
        << row(0)->lblDowload.lock()->text().value_or("");

    EXPECT_TRUE(TouchInjector::tap(row(0)->btnResumePause.lock()));
    EXPECT_EQ(task->status, TaskStatus::paused);
    EXPECT_EQ(row(0)->btnResumePause.lock()->title(), "Tiếp tục");
    settle();
    // The paused transfer must be over before the requests are cleared; what the stub records
    // afterwards then belongs to the resume.
    lvt::testing::awaitTransfers();
    stub->clearRequests();
    EXPECT_TRUE(TouchInjector::tap(row(0)->btnResumePause.lock()));
    EXPECT_EQ(row(0)->btnResumePause.lock()->title(), "Dừng");

    ASSERT_TRUE(waitFor([&] { return screen->downloadingSongEntityArray.empty(); }, "the song to be stored"));
    const auto requests = stub->requests();
    const auto resumed = std::find_if(requests.begin(), requests.end(),
                                      [](const auto& r) { return r.path == "/dl/song.mp3"; });
    ASSERT_NE(resumed, requests.end());
    // A Range header shows that the resume asks for the missing part and does not start again.
    EXPECT_TRUE(resumed->header("Range"));
    EXPECT_EQ(screen->queue()->downloadingArray().size(), 0u);

    std::smatch parts;
    // The file gets a name in the form of an upper-case UUID with the extension of its address,
    // and the cover shares that name. For mp3/U.mp3 the cover is images/U.png, with the ending of
    // cover-1.png.
    ASSERT_TRUE(std::regex_match(
        record->localUrl, parts,
        std::regex(R"(mp3/([0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12})\.mp3)")))
        << record->localUrl;
    EXPECT_EQ(record->localImg, "images/" + parts[1].str() + ".png");
    EXPECT_EQ(fileBytes(documents() / record->localUrl), media);
    // The cover is fetched apart from the song, so it may land after the record has left the list.
    ASSERT_TRUE(
        waitFor([&] { return std::filesystem::exists(documents() / record->localImg); }, "the cover"));

    auto songs = OfflineSongService::shared()->getDownloadedSongs();
    ASSERT_EQ(songs.size(), 1u);
    const auto& stored = *songs[0];
    EXPECT_EQ(stored.musicId, "7");
    EXPECT_EQ(stored.catId, "2");
    EXPECT_EQ(stored.musicTitle, "Hà Nội mùa thu");
    EXPECT_EQ(stored.musicArtist, "Mỹ Linh");
    EXPECT_EQ(stored.musicComposer, "Trịnh");
    EXPECT_EQ(stored.musicLength, "245");
    EXPECT_EQ(stored.musicBitrate, "128");
    EXPECT_EQ(stored.localUrl, record->localUrl);
    EXPECT_EQ(stored.localImg, record->localImg);
    EXPECT_EQ(stored.coverImg, stub->baseUrl() + "images/covers/cover-1.png");
    EXPECT_EQ(screen->tableView()->numberOfRowsInSection(0), 0);
}

TEST_F(DownloadsTest, AFailedTransferKeepsItsRecordAndResumesFromItsRow) {
    ASSERT_TRUE(downloadCutShort(300000));
    EXPECT_EQ(screen->downloadingSongEntityArray.size(), 1u) << "a failed task keeps its record";
    // The failed task still counts as queued, so asking for the song again is refused; the way on
    // is the button in its row, which starts the transfer again.
    download(song());
    EXPECT_TRUE(toastSays(Sheet::kAlreadyQueued));
    EXPECT_TRUE(OfflineSongService::shared()->getDownloadedSongs().empty());

    EXPECT_TRUE(TouchInjector::tap(row(0)->btnResumePause.lock()));
    EXPECT_EQ(row(0)->btnResumePause.lock()->title(), "Dừng");
    ASSERT_TRUE(waitFor([&] { return screen->downloadingSongEntityArray.empty(); }, "the song to be stored"));
    EXPECT_EQ(OfflineSongService::shared()->getDownloadedSongs().size(), 1u);
}

// A failed download resumed from its row whose reply runs past the part it names ends failed, its row
// saying so in the app's words; tried again, the song is stored whole.
TEST_F(DownloadsTest, AResumedDownloadWhoseReplyRunsPastItsPartFailsWithItsTextAndComesWholeWhenTriedAgain) {
    const std::size_t kept = 300000;
    const std::string length = std::to_string(media.size());
    auto task = downloadCutShort(kept);
    ASSERT_TRUE(task);

    // The reply claims bytes 300000-1572863/1572864, a part of 1,272,864 bytes, but its body is
    // 4,096 bytes longer. ignoringRange sends this body as it is instead of cutting it to the
    // request's range, and only(1) leaves the next try to the ordinary route.
    stub->setFault("GET", "/dl/song.mp3*",
                   Fault::replaced(206, media.substr(kept) + std::string(4096, 'x'))
                       .withHeader("Content-Range", "bytes " + std::to_string(kept) + "-" +
                                                        std::to_string(media.size() - 1) + "/" + length)
                       .ignoringRange()
                       .only(1));
    EXPECT_TRUE(TouchInjector::tap(row(0)->btnResumePause.lock()));
    ASSERT_TRUE(waitFor([&] { return task->status == TaskStatus::failed; }, "the overlong part to fail"));
    settle();
    EXPECT_EQ(row(0)->lblDowload.lock()->text(), DowloadingViewController::kBadReplyRowText);
    EXPECT_TRUE(OfflineSongService::shared()->getDownloadedSongs().empty());

    EXPECT_TRUE(TouchInjector::tap(row(0)->btnResumePause.lock()));
    ASSERT_TRUE(waitFor([&] { return screen->downloadingSongEntityArray.empty(); }, "the song to be stored"));
    const auto songs = OfflineSongService::shared()->getDownloadedSongs();
    ASSERT_EQ(songs.size(), 1u);
    // Compared inside EXPECT_TRUE, so that a mismatch does not print two files of 1.5 MB.
    EXPECT_TRUE(fileBytes(documents() / songs[0]->localUrl) == media) << "the song, whole";
}

// A song the service sends slowly, paused with "Dừng" and resumed with "Tiếp tục" once or three times, is
// stored as its whole file, byte for byte, which plays as long as the song does: not the part that came
// after the last pause.
TEST_F(DownloadsTest, ASongSentSlowlyPausedAndResumedIsStoredWhole) {
    const std::string sound = fileBytes(testing::stubCatalogue() / "media/songs/1000123.mp3");
    const auto wholeLength =
        MediaFileProbe::probe(testing::stubCatalogue() / "media/songs/1000123.mp3").seconds;
    ASSERT_TRUE(wholeLength);
    // Without only(1) the slow reply holds for the resumed requests too, so the song is still
    // arriving when the next pause comes.
    stub->setFault("GET", "/dl/lac-troi.mp3*", Fault::trickle(20000));
    launch();
    showDownloads();
    for (const int pauses : {1, 3}) {
        SCOPED_TRACE(std::to_string(pauses) + " pauses");
        download(lacTroi(), "MP3 320kbps");
        ASSERT_EQ(screen->downloadingSongEntityArray.size(), 1u);
        const auto record = screen->downloadingSongEntityArray[0];
        auto task = screen->queue()->downloadingArray().at(0);
        for (int pause = 1; pause <= pauses; ++pause) {
            // The pauses come at 20, 40 and 60 per cent. The share rises, so more of the song must
            // have arrived since the last pause before the button is tapped again.
            const float share = 0.2f * static_cast<float>(pause);
            ASSERT_TRUE(waitFor([&] { return task->progress >= share; }, "more of the song"));
            EXPECT_TRUE(TouchInjector::tap(row(0)->btnResumePause.lock()));
            EXPECT_EQ(row(0)->btnResumePause.lock()->title(), "Tiếp tục");
            settle(0.2);
            EXPECT_TRUE(TouchInjector::tap(row(0)->btnResumePause.lock()));
            EXPECT_EQ(row(0)->btnResumePause.lock()->title(), "Dừng");
        }
        ASSERT_TRUE(
            waitFor([&] { return screen->downloadingSongEntityArray.empty(); }, "the song to be stored"));
        EXPECT_EQ(fileBytes(documents() / record->localUrl), sound);
        // The length is measured from the stored file, whereas musicLength below stays the 245 the
        // service sent.
        EXPECT_EQ(MediaFileProbe::probe(documents() / record->localUrl).seconds, wholeLength);
        const auto songs = OfflineSongService::shared()->getDownloadedSongs();
        ASSERT_EQ(songs.size(), 1u);
        EXPECT_EQ(songs[0]->localUrl, record->localUrl);
        EXPECT_EQ(songs[0]->musicLength, "245");
        // Removed, so that the same song can be downloaded again.
        ASSERT_EQ(OfflineSongService::shared()->deleteSong(std::stoll(songs[0]->id)), 1);
    }
}

// The app quit while a download is paused: the next start cancels it as every download an earlier run left
// unfinished and tells it by its title; nothing of its part is left, and asked for again it is stored
// whole.
TEST_F(DownloadsTest, ADownloadPausedWhenTheAppQuitsIsToldAtTheNextStartAndComesWholeWhenAskedAgain) {
    const std::string sound = fileBytes(testing::stubCatalogue() / "media/songs/1000123.mp3");
    stub->setFault("GET", "/dl/lac-troi.mp3*", Fault::trickle(20000));
    launch();
    showDownloads();
    download(lacTroi(), "MP3 320kbps");
    auto task = screen->queue()->downloadingArray().at(0);
    ASSERT_TRUE(waitFor([&] { return task->progress >= 0.3f; }, "part of the song"));
    EXPECT_TRUE(TouchInjector::tap(row(0)->btnResumePause.lock()));
    settle();
    // The paused transfer is given time to end before the run does, so the next start meets a
    // download at rest.
    lvt::testing::awaitTransfers();
    task.reset();

    Foundation::LogCapture log;
    relaunch();
    EXPECT_TRUE(log.contains("Leftover downloads cancelled: 1"));
    EXPECT_TRUE(toastSays(AppDelegate::unfinishedDownloadsMessage(1, {"Lạc Trôi"})));
    ASSERT_TRUE(waitFor([&] { return screen->queue()->downloadingArray().empty(); }, "the leftover to go"));
    lvt::testing::awaitTransfers();
    EXPECT_TRUE(OfflineSongService::shared()->getDownloadedSongs().empty());
    std::error_code ec;
    // The folder may be missing instead of empty: is_empty then sets ec, which the second half
    // accepts. The iterator below, given ec too, has nothing to go through when the temporary
    // folder is missing.
    EXPECT_TRUE(std::filesystem::is_empty(documents() / "mp3", ec) || ec);
    for (const auto& entry : std::filesystem::directory_iterator(
             Foundation::FileManager::defaultManager().temporaryDirectory(), ec))
        EXPECT_FALSE(entry.path().filename().string().starts_with("CFNetworkDownload_")) << entry.path();

    stub->clearFaults();
    showDownloads();
    download(lacTroi(), "MP3 320kbps");
    ASSERT_TRUE(waitFor([&] { return screen->downloadingSongEntityArray.empty(); }, "the song to be stored"));
    const auto songs = OfflineSongService::shared()->getDownloadedSongs();
    ASSERT_EQ(songs.size(), 1u);
    EXPECT_EQ(fileBytes(documents() / songs[0]->localUrl), sound);
}

TEST_F(DownloadsTest, ATaskThatFailsAgainAtOnceReadsFailed) {
    launch();
    showDownloads();
    // The record and the task are added by hand, past the sheet. The ftp address makes the task
    // fail without the stub, and the task's name X.mp3 is in no record, so the row finds no title
    // to show.
    screen->downloadingSongEntityArray.push_back(song());
    screen->queue()->addDownloadTask("X.mp3", "ftp://m.vn/x.mp3", (documents() / "mp3").string());
    ASSERT_TRUE(waitFor([&] { return screen->queue()->downloadingArray()[0]->status == TaskStatus::failed; },
                        "the task to fail"));
    settle();
    EXPECT_TRUE(TouchInjector::tap(row(0)->btnResumePause.lock()));
    // Read directly after the tap: the retry has failed again by then, and the button must not be
    // left at "Dừng".
    EXPECT_EQ(row(0)->btnResumePause.lock()->title(), "Thất bại ");
    EXPECT_EQ(row(0)->lblSongName.lock()->text(), "") << "no record has this file name";
}

TEST_F(DownloadsTest, AFullDiskEndsEachDownloadWithItsTextTellsItOnceAndLeavesNothing) {
    launch();
    showDownloads();
    Foundation::LogCapture log;
    {
        // Files may not grow past 262,144 bytes, a sixth of the song, so a transfer fails part way
        // as on a full disk. The limit ends with this block.
        testing::FileSizeLimit full(256 * 1024);
        // The transfers run in real time: the test waits for each failure rather than racing it. The
        // second song is asked for while the notice of the first failure is on screen; its "queued" toast
        // must not cover the notice, and its own failure is not told again.
        const auto failed = [&](std::size_t count) {
            return waitFor(
                [&] {
                    // The count is checked together with the states: before the second task is
                    // added, the first failed one alone would satisfy all_of.
                    const auto& tasks = screen->queue()->downloadingArray();
                    return tasks.size() == count &&
                           std::all_of(tasks.begin(), tasks.end(),
                                       [](const auto& t) { return t->status == TaskStatus::failed; });
                },
                std::to_string(count) + " downloads to fail");
        };
        download(song("7"));
        ASSERT_TRUE(failed(1));
        EXPECT_TRUE(toastSays(DowloadingViewController::kDiskFullMessage));
        download(song("8"));
        ASSERT_TRUE(failed(2));
        // The notice came at most three seconds ago on the app's clock (the second sheet took two of
        // them) and shows for four: it is still there to be read.
        EXPECT_TRUE(toastSays(DowloadingViewController::kDiskFullMessage));
        settle();
    }
    for (long i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(row(i)->lblDowload.lock()->text(), DowloadingViewController::kDiskFullRowText);
        EXPECT_EQ(row(i)->btnResumePause.lock()->title(), "Thất bại ");
    }
    const auto messages = log.messages("library");
    EXPECT_EQ(std::count(messages.begin(), messages.end(), "The disk is full: told once"), 1);
    // Neither the downloads folder nor the temporary one may keep a part of the failed songs,
    // which would take up room on a disk that has none.
    EXPECT_TRUE(std::filesystem::is_empty(documents() / "mp3"));
    const auto temporary = Foundation::FileManager::defaultManager().temporaryDirectory();
    EXPECT_TRUE(!std::filesystem::exists(temporary) || std::filesystem::is_empty(temporary));

    // With room again, a row's button downloads the song from the start and stores it.
    EXPECT_TRUE(TouchInjector::tap(row(0)->btnResumePause.lock()));
    // The other song stays failed, since just one row was tapped; the wait is for exactly one
    // stored song.
    ASSERT_TRUE(waitFor([&] { return OfflineSongService::shared()->getDownloadedSongs().size() == 1; },
                        "the song to be stored"));
}

TEST_F(DownloadsTest, RemovedOrCancelledTransfersDropTheirRecords) {
    // Slow enough that the transfers are still running when they are cancelled or removed.
    stub->setFault("GET", "/dl/song.mp3*", Fault::trickle(50000));
    launch();
    // The list not loaded: a cancel still drops the record.
    download(song());
    ASSERT_EQ(screen->downloadingSongEntityArray.size(), 1u);
    // The record must go although the screen has no table to update, as its view has not been
    // loaded.
    EXPECT_FALSE(screen->isViewLoaded());
    // A cancel through the queue is reported later, hence the wait. The row's remove button
    // further down drops the record itself, at once, while the queue's task goes afterwards; that
    // is why the song can be asked for again before the old task has left.
    screen->queue()->cancelTaskAtIndex(0);
    ASSERT_TRUE(waitFor([&] { return screen->downloadingSongEntityArray.empty(); }, "the record to go"));

    showDownloads();
    download(song());
    ASSERT_EQ(screen->tableView()->numberOfRowsInSection(0), 1);
    EXPECT_TRUE(TouchInjector::tap(row(0)->btnRemove.lock()));
    EXPECT_TRUE(screen->downloadingSongEntityArray.empty()) << "dropped at once";
    download(song());
    EXPECT_EQ(screen->downloadingSongEntityArray.size(), 1u) << "the same song is admitted again at once";
    ASSERT_TRUE(
        waitFor([&] { return screen->queue()->downloadingArray().size() == 1; }, "the removed task to go"));
}

TEST_F(DownloadsTest, AStoreThatFailsKeepsTheFileAndTellsWhereItIs) {
    launch();
    // Every insert is refused from here on.
    OfflineSongService::shared();
    // SQLite needs the OfflineSong table before a trigger can be put on it, which the first use of
    // the service sees to. RAISE(ABORT) then makes an insert fail while reads go on working.
    ASSERT_TRUE(DatabaseConnection::shared()->execute(
        "CREATE TRIGGER refuse_songs BEFORE INSERT ON OfflineSong BEGIN SELECT RAISE(ABORT, 'full'); END"));
    Foundation::LogCapture log;
    download(song());
    ASSERT_TRUE(waitFor([&] { return screen->downloadingSongEntityArray.empty(); }, "the transfer to end"));
    std::vector<std::filesystem::path> files;
    // A finished file has a record file beside it, which is left out here so that the sound files
    // alone are counted.
    for (const auto& entry : std::filesystem::directory_iterator(documents() / "mp3"))
        if (!DownloadRecord::isRecordFileName(entry.path().filename().string()))
            files.push_back(entry.path());
    ASSERT_EQ(files.size(), 1u);
    const auto kept = files[0];
    EXPECT_TRUE(DownloadRecord::read("mp3/" + kept.filename().string())) << "the file carries its record";
    EXPECT_EQ(fileBytes(kept), media) << "the file the listener asked for stays";
    EXPECT_TRUE(toastSays(DowloadingViewController::notStoredMessage("Hà Nội mùa thu", kept.string())));
    EXPECT_TRUE(log.contains("The downloaded song could not be stored; its file is kept: " + kept.string()));
    // Time is given for a cover request that should not come, so that the missing folder means
    // something.
    settle();
    EXPECT_FALSE(std::filesystem::exists(documents() / "images")) << "no cover for a song not stored";
}

// The disk is full when the library is first used: no table can be made. Once there is room, a download
// and a new playlist are stored without a restart.
TEST_F(DownloadsTest, ALibraryFirstUsedOnAFullDiskStoresOnceThereIsRoom) {
    launch();
    {
        Foundation::LogCapture firstUse;
        // With a limit of 0 no file can grow, so the library cannot be created. The services
        // answer with an empty list and no value instead of throwing, and the same shared objects
        // must work after the block.
        testing::FileSizeLimit full(0);
        EXPECT_TRUE(OfflineSongService::shared()->getDownloadedSongs().empty());
        EXPECT_FALSE(PlaylistService::shared()->insert("Trên đĩa đầy").has_value());
        EXPECT_TRUE(firstUse.contains("Create table downloaded_song failed"));
    }
    Foundation::LogCapture log;
    download(song());
    ASSERT_TRUE(waitFor([&] { return screen->downloadingSongEntityArray.empty(); }, "the transfer to end"));
    const auto songs = OfflineSongService::shared()->getDownloadedSongs();
    ASSERT_EQ(songs.size(), 1u);
    EXPECT_EQ(fileBytes(documents() / songs[0]->localUrl), media);
    // The path is the one the song is stored under; a row refused at first and stored on a retry
    // would have left this line in the log.
    EXPECT_FALSE(log.contains("The downloaded song could not be stored; its file is kept: " +
                              (documents() / songs[0]->localUrl).string()));
    ASSERT_TRUE(PlaylistService::shared()->insert("Nhạc chiều").has_value());
    const auto playlists = PlaylistService::shared()->listWithCounts();
    ASSERT_EQ(playlists.size(), 1u);
    EXPECT_EQ(playlists[0]->name, "Nhạc chiều");
}

// The disk fills while a song downloads: its file lands, but its row cannot be stored (the library's
// file cannot grow). Once there is room again the song is stored, and listed, without a restart.
TEST_F(DownloadsTest, AStoreRefusedForWantOfRoomIsStoredOnceThereIsRoom) {
    route("GET", "/dl/small.mp3", std::string(4096, 's'));
    launch();
    // The first use creates the table, so that the size measured below is the library's size with
    // it in place.
    OfflineSongService::shared();
    const auto library = documents() / DatabaseConnection::databaseFileName;
    auto item = song();
    item->fileUrls = {file("128kbps", stub->baseUrl() + "dl/small.mp3")};
    // A row that needs pages of its own: the file must grow to store it.
    item->musicLyric = std::string(64 * 1024, 'l');
    {
        // The limit is the library's present size: the song's 4,096 bytes still fit in a file of
        // their own, but the library cannot take a row with a lyric of 65,536 bytes.
        testing::FileSizeLimit full(std::filesystem::file_size(library));
        download(item);
        ASSERT_TRUE(
            waitFor([&] { return screen->downloadingSongEntityArray.empty(); }, "the transfer to end"));
        EXPECT_TRUE(OfflineSongService::shared()->getDownloadedSongs().empty());
        EXPECT_EQ(DownloadRecovery::waitingCount(), 1u);
        // One retry passes with the limit still on and must change nothing. The second settle,
        // after the block, gives the retry that succeeds; the extra second makes sure the interval
        // has run out.
        settle(DownloadRecovery::kRetrySeconds + 1);
        EXPECT_TRUE(OfflineSongService::shared()->getDownloadedSongs().empty()) << "still no room";
    }
    settle(DownloadRecovery::kRetrySeconds + 1);
    const auto songs = OfflineSongService::shared()->getDownloadedSongs();
    ASSERT_EQ(songs.size(), 1u);
    EXPECT_EQ(songs[0]->musicTitle, "Hà Nội mùa thu");
    EXPECT_EQ(songs[0]->musicId, "7");
    EXPECT_EQ(fileBytes(documents() / songs[0]->localUrl), std::string(4096, 's'));
    EXPECT_EQ(DownloadRecovery::waitingCount(), 0u);
    ASSERT_TRUE(waitFor([&] { return std::filesystem::exists(documents() / songs[0]->localImg); },
                        "the cover, fetched once the song is stored"));
}

// Two downloaded songs, then a library file damaged by `damage` before the next start: the start keeps
// the damaged copy aside, lists both songs again with their titles, says how many it found, and each plays
// from its file.
void DownloadsTest::damagedLibraryTakenBack(const std::function<void(const std::filesystem::path&)>& damage,
                                            const std::vector<std::string>& titles,
                                            const LibraryNotice::Recovered& told) {
    // The names are fixed so that the rows of the torn library can point at these files.
    // Everything is laid down before launch, since the damage is found when the app starts.
    const std::string first = "mp3/3F2504E0-4F89-11D3-9A0C-0305E82C3301.mp3";
    const std::string second = "mp3/7C9E6679-7425-40DE-944B-E07FC1F90AE7.mp3";
    std::filesystem::create_directories(documents() / "mp3");
    std::filesystem::copy_file(testing::stubCatalogue() / "media/songs/1000123.mp3", documents() / first);
    std::filesystem::copy_file(testing::stubCatalogue() / "media/songs/1000124.mp3", documents() / second);
    damage(documents() / DatabaseConnection::databaseFileName);
    launch();
    const auto aside = documents() / "LVT_database.sqlite3.damaged";
    ASSERT_TRUE(std::filesystem::exists(aside));
    EXPECT_TRUE(toastSays(AppDelegate::libraryStartedAfreshMessage(aside.string(), told)));

    const auto songs = OfflineSongService::shared()->getDownloadedSongs();
    std::vector<std::string> listed;
    for (const auto& s : songs)
        listed.push_back(s->musicTitle);
    // The song copied second, 1000124, is expected first, so the order of the list is checked
    // along with the titles.
    EXPECT_EQ(listed, titles);
    for (const auto& stored : songs) {
        SCOPED_TRACE(stored->musicTitle);
        EXPECT_TRUE(playsFromItsFile(stored, songs));
    }
}

bool DownloadsTest::playsFromItsFile(const std::shared_ptr<SongEntity>& stored,
                                     const std::vector<std::shared_ptr<SongEntity>>& songs) {
    auto player = std::dynamic_pointer_cast<PlayerMp3ViewController>(BaseViewController::sharedPlayerMp3());
    if (!player)
        return false;
    opener->playSong(stored, ListentType::clickItemMp3, songs, false, true);
    const auto file = Foundation::URL::fileURLWithPath((documents() / stored->localUrl).string());
    // Playing alone is not enough: one of the item's sounds must have the stored file's path, or
    // the song could be coming from the service. While it is not playing yet, the main loop is
    // moved on by a tenth of a second per try, so that the player's own work gets done.
    const auto playingItsFile = [&] {
        auto item = player->playerAudio->currentItem();
        if (!item || !player->playerAudio->state().is(AudioPlayerState::Kind::playing)) {
            Foundation::RunLoop::main().advance(0.1);
            return false;
        }
        const auto& urls = item->soundURLs();
        return std::any_of(urls.begin(), urls.end(),
                           [&](const auto& entry) { return entry.second.path() == file.path(); });
    };
    const bool playing = waitFor(playingItsFile, "the song playing from its file");
    // Stopped in either case, so that the next song is not judged by what this one left playing.
    player->playerAudio->stop();
    return playing;
}

TEST_F(DownloadsTest, ALibraryThatIsNotADatabaseHasItsDownloadsListedAgainFromTheirTags) {
    damagedLibraryTakenBack(
        [](const std::filesystem::path& library) {
            // 8,192 times the letter z has no SQLite header, so not a row can be read. No record
            // files lie beside the songs either; the titles must come from the sound files' tags.
            std::ofstream(library, std::ios::binary | std::ios::trunc) << std::string(8192, 'z');
        },
        {"Em Của Ngày Hôm Qua", "Lạc Trôi"},
        // Nothing tells what the library held but the files.
        {.songs = 2, .playlistsLost = LibraryNotice::Loss::all, .historyLost = LibraryNotice::Loss::all});
}

TEST_F(DownloadsTest, ALibraryWithATornPageHasItsDownloadsListedAgainFromItsRows) {
    damagedLibraryTakenBack(
        [](const std::filesystem::path& library) {
            // The library as the earlier run left it: the two songs' rows and a played song's history row.
            {
                // The database is closed at the end of this block, so its pages are in the file
                // before the bytes are read and torn.
                SQLite::Database db(library.string(), SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
                // A row of `schema`'s table: the given values, every other column empty.
                const auto insert = [&db](const TableSchema& schema,
                                          const std::map<std::string, std::string>& values) {
                    SQLite::Statement statement(db, "INSERT INTO \"" + schema.table() + "\" (" +
                                                        schema.valueColumns() + ") VALUES (" +
                                                        schema.placeholders() + ")");
                    int index = 1;
                    for (const auto& column : schema.columns()) {
                        // The id is left for SQLite to give and has no value bound, so the index
                        // moves on for the other columns alone, in the order of valueColumns.
                        // INTEGER columns get 0 whatever `values` holds.
                        if (column.name == "id")
                            continue;
                        const auto value = values.find(column.name);
                        if (column.type == "INTEGER")
                            statement.bind(index++, 0);
                        else
                            statement.bind(index++, value != values.end() ? value->second : std::string());
                    }
                    statement.exec();
                };
                db.exec(OfflineSongService::schema().createStatement());
                db.exec(SongHistoryService::schema().createStatement());
                // The mark "(đã tải)" is not in the files' tags, so a list made from the tags
                // instead of these rows would not match the expected titles.
                insert(OfflineSongService::schema(),
                       {{"catId", "2"},
                        {"musicId", "1000123"},
                        {"musicTitle", "Lạc Trôi (đã tải)"},
                        {"musicBitrate", "128"},
                        {"localUrl", "mp3/3F2504E0-4F89-11D3-9A0C-0305E82C3301.mp3"}});
                insert(OfflineSongService::schema(),
                       {{"catId", "2"},
                        {"musicId", "1000124"},
                        {"musicTitle", "Em Của Ngày Hôm Qua (đã tải)"},
                        {"musicBitrate", "128"},
                        {"localUrl", "mp3/7C9E6679-7425-40DE-944B-E07FC1F90AE7.mp3"}});
                insert(SongHistoryService::schema(), {{"musicTitle", "Bài đã nghe đánh dấu"}});
            }
            // The history's page torn.
            std::string bytes = fileBytes(library);
            // The marker text leads to the page that holds the history row. With pages of 4,096
            // bytes a marker at 9,000 is on page 2, counted from 0, and bytes 8,192 to 12,287 are
            // zeroed. Page 0 is refused because it holds SQLite's header and table list, without
            // which the song rows could not be found. The end is held to the file's size.
            const auto at = bytes.find("Bài đã nghe đánh dấu");
            ASSERT_NE(at, std::string::npos);
            const std::size_t page = at / 4096;
            ASSERT_GT(page, 0u);
            std::fill(bytes.begin() + static_cast<long>(page * 4096),
                      bytes.begin() + static_cast<long>(std::min(bytes.size(), (page + 1) * 4096)), '\0');
            std::ofstream(library, std::ios::binary | std::ios::trunc) << bytes;
        },
        {"Em Của Ngày Hôm Qua (đã tải)", "Lạc Trôi (đã tải)"},
        {.songs = 2, .historyLost = LibraryNotice::Loss::all});
}

// A song and a video downloaded, then everything of the data folder removed but the downloads' files and
// covers (no library, no damaged copy, no settings): the next start lists them as their rows were, from
// the records their files carry: the song with the service's id (its like, lyric and page), at the
// quality chosen and with its cover, the video under its title; and the song plays.
TEST_F(DownloadsTest, DownloadsTakenBackFromTheirFilesAloneAreTheSongsTheyWere) {
    launch();
    download(lacTroi(), "MP3 320kbps");
    download(musicVideo(), "MP4 360p");
    ASSERT_TRUE(waitFor([&] { return screen->downloadingSongEntityArray.empty(); }, "both to be stored"));
    const auto before = OfflineSongService::shared()->getDownloadedSongs();
    const auto videosBefore = OfflineSongService::shared()->getDownloadedVideos();
    ASSERT_EQ(before.size(), 1u);
    ASSERT_EQ(videosBefore.size(), 1u);
    // The covers must be on disk before the quit, as the next run is to find them in the images
    // folder under the same names.
    ASSERT_TRUE(waitFor(
        [&] {
            return std::filesystem::exists(documents() / before[0]->localImg) &&
                   std::filesystem::exists(documents() / videosBefore[0]->localImg);
        },
        "the covers"));

    relaunch([&] {
        // First everything beside Documents goes, the settings with it, then everything in
        // Documents but the two folders. What is left are the sound files with their records and
        // the covers.
        for (const auto& entry : std::filesystem::directory_iterator(testing::testDataFolder()))
            if (entry.path().filename() != "Documents")
                std::filesystem::remove_all(entry.path());
        for (const auto& entry : std::filesystem::directory_iterator(documents()))
            if (entry.path().filename() != "mp3" && entry.path().filename() != "images")
                std::filesystem::remove_all(entry.path());
    });
    const auto songs = OfflineSongService::shared()->getDownloadedSongs();
    const auto videos = OfflineSongService::shared()->getDownloadedVideos();
    ASSERT_EQ(songs.size(), 1u);
    ASSERT_EQ(videos.size(), 1u);
    const auto& song = *songs[0];
    EXPECT_EQ(song.musicId, "1000123");
    EXPECT_EQ(song.musicTitle, "Lạc Trôi");
    EXPECT_EQ(song.musicArtist, "Sơn Tùng M-TP");
    EXPECT_EQ(Service::bitrateText(song.musicBitrate), "320kbps");
    EXPECT_EQ(song.musicLength, "245");
    EXPECT_EQ(song.musicLyric, "Ngày em đến, trời xanh hơn...");
    EXPECT_EQ(song.fullUrl, "https://lyravontel.vn/bai-hat/lac-troi-1000123.html");
    EXPECT_EQ(song.localUrl, before[0]->localUrl);
    EXPECT_EQ(song.localImg, before[0]->localImg);
    EXPECT_NE(Service::cover(song, std::nullopt), nullptr);
    const auto& video = *videos[0];
    EXPECT_EQ(video.musicTitle, "Em Gái Mưa (MV)");
    EXPECT_EQ(video.musicId, "2000456");
    EXPECT_EQ(video.catId, "1");
    EXPECT_EQ(video.localImg, videosBefore[0]->localImg);
    EXPECT_TRUE(playsFromItsFile(songs[0], songs));
}

// The library refuses a finished download's row (no room) and the app quits while the store waits: the
// next start stores the song as it was, from the record its file carries, and fetches its cover.
TEST_F(DownloadsTest, AStoreWaitingForRoomWhenTheAppQuitsIsStoredAtTheNextStartWithItsCover) {
    launch();
    OfflineSongService::shared();
    // The service has been used first, so its table exists for the trigger. A refused insert
    // leaves the finished song waiting for a retry, counted by waitingCount.
    ASSERT_TRUE(DatabaseConnection::shared()->execute(
        "CREATE TRIGGER refuse_songs BEFORE INSERT ON OfflineSong BEGIN SELECT RAISE(ABORT, 'full'); END"));
    download(lacTroi(), "MP3 320kbps");
    ASSERT_TRUE(waitFor([&] { return screen->downloadingSongEntityArray.empty(); }, "the transfer to end"));
    EXPECT_EQ(DownloadRecovery::waitingCount(), 1u);
    EXPECT_FALSE(std::filesystem::exists(documents() / "images")) << "no cover while the song is not stored";

    relaunch([&] {
        // Opened by the test itself while no app runs. With the trigger gone the next start can
        // insert; dropped any earlier, a retry of the old run could have stored the song instead.
        SQLite::Database db((documents() / DatabaseConnection::databaseFileName).string(),
                            SQLite::OPEN_READWRITE);
        db.exec("DROP TRIGGER refuse_songs");
    });
    const auto songs = OfflineSongService::shared()->getDownloadedSongs();
    ASSERT_EQ(songs.size(), 1u);
    EXPECT_EQ(songs[0]->musicId, "1000123");
    EXPECT_EQ(songs[0]->musicTitle, "Lạc Trôi");
    EXPECT_EQ(songs[0]->musicBitrate, "320");
    EXPECT_EQ(songs[0]->musicLength, "245");
    EXPECT_EQ(songs[0]->coverImg, stub->baseUrl() + "images/covers/cover-1.png");
    EXPECT_TRUE(
        waitFor([&] { return std::filesystem::exists(documents() / songs[0]->localImg); }, "the cover"));
}

// A damaged library whose downloads folder holds a song cut short (its first 1,000 bytes): the whole
// song is listed again, the cut one is not, stays as it is, and the notice names it.
TEST_F(DownloadsTest, ADownloadCutShortIsNotListedAndTheNoticeNamesIt) {
    const std::string whole = "mp3/3F2504E0-4F89-11D3-9A0C-0305E82C3301.mp3";
    const std::string cut = "mp3/7C9E6679-7425-40DE-944B-E07FC1F90AE7.mp3";
    std::filesystem::create_directories(documents() / "mp3");
    std::filesystem::copy_file(testing::stubCatalogue() / "media/songs/1000123.mp3", documents() / whole);
    // The first 1,000 bytes still hold the title in the tag, which is how the notice can name the
    // song, but not the whole sound.
    const std::string cutBytes =
        fileBytes(testing::stubCatalogue() / "media/songs/1000124.mp3").substr(0, 1000);
    std::ofstream(documents() / cut, std::ios::binary) << cutBytes;
    std::ofstream(documents() / DatabaseConnection::databaseFileName, std::ios::binary)
        << std::string(8192, 'z');
    launch();
    const auto aside = documents() / "LVT_database.sqlite3.damaged";
    EXPECT_TRUE(toastSays(AppDelegate::libraryStartedAfreshMessage(
        aside.string(), {.songs = 1,
                         .playlistsLost = LibraryNotice::Loss::all,
                         .historyLost = LibraryNotice::Loss::all,
                         .filesNotListed = {"Em Của Ngày Hôm Qua"}})));
    const auto songs = OfflineSongService::shared()->getDownloadedSongs();
    ASSERT_EQ(songs.size(), 1u);
    EXPECT_EQ(songs[0]->musicTitle, "Lạc Trôi");
    EXPECT_EQ(fileBytes(documents() / cut), cutBytes);
}

// The run that took a damaged library back ended before its notice showed: the next start shows it, as
// it would have been, and the one after does not.
TEST_F(DownloadsTest, ANoticeTheRunEndedBeforeIsShownAtTheNextStartOnce) {
    std::filesystem::create_directories(documents() / "mp3");
    std::filesystem::copy_file(testing::stubCatalogue() / "media/songs/1000123.mp3",
                               documents() / "mp3/3F2504E0-4F89-11D3-9A0C-0305E82C3301.mp3");
    std::ofstream(documents() / DatabaseConnection::databaseFileName, std::ios::binary)
        << std::string(8192, 'z');
    // Taken back, and the run ended at once.
    ASSERT_EQ(DownloadRecovery::takeBack(), 1u);
    relaunch();
    const auto aside = documents() / "LVT_database.sqlite3.damaged";
    const std::string notice = AppDelegate::libraryStartedAfreshMessage(
        aside.string(),
        {.songs = 1, .playlistsLost = LibraryNotice::Loss::all, .historyLost = LibraryNotice::Loss::all});
    EXPECT_TRUE(toastSays(notice)) << notice;
    // The notice is given its full time plus a second before the next run, so what is on screen
    // afterwards cannot be the old toast.
    settle(AppDelegate::kNoticeSeconds + 1);
    relaunch();
    // A fragment of the message is looked for, so a notice with other counts would be caught too.
    EXPECT_FALSE(toastSays("Không đọc được thư viện nhạc offline"));
}

// Downloaded files found at a start without a library to take back, one of them cut short: the whole one
// is listed, and the cut one is named in a notice, once.
TEST_F(DownloadsTest, AFileCutShortIsNamedWithoutALibraryToTakeBack) {
    std::filesystem::create_directories(documents() / "mp3");
    std::filesystem::copy_file(testing::stubCatalogue() / "media/songs/1000123.mp3",
                               documents() / "mp3/3F2504E0-4F89-11D3-9A0C-0305E82C3301.mp3");
    // No library file is written here, so this start has just the files to go by. The 1,000 bytes
    // keep the tag with the title, as above.
    std::ofstream(documents() / "mp3/7C9E6679-7425-40DE-944B-E07FC1F90AE7.mp3", std::ios::binary)
        << fileBytes(testing::stubCatalogue() / "media/songs/1000124.mp3").substr(0, 1000);
    Foundation::LogCapture log;
    launch();
    EXPECT_TRUE(toastSays(AppDelegate::filesNotListedMessage({"Em Của Ngày Hôm Qua"})));
    EXPECT_TRUE(log.contains("Downloaded files not listed: 1, told once"));
    EXPECT_EQ(OfflineSongService::shared()->getDownloadedSongs().size(), 1u);
    settle(AppDelegate::kNoticeSeconds + 1);
    relaunch();
    EXPECT_FALSE(toastSays("không phát được trọn vẹn"));
}

// A damaged library that cannot be taken back now (no room to write the library made afresh; the library
// tells its listener, see the database's tests) is told at once, with where the damaged file stays.
TEST_F(DownloadsTest, ADamagedLibraryThatCannotBeTakenBackNowIsToldAtOnce) {
    launch();
    const auto library = documents() / DatabaseConnection::databaseFileName;
    Foundation::LogCapture log;
    // The delegate's method is called directly, with a library that is in order, so the test
    // covers the telling and not the detection of damage.
    AppDelegate::shared()->libraryNotTakenBack(library);
    settle();
    EXPECT_TRUE(toastSays(AppDelegate::libraryNotTakenBackMessage(library.string())));
    EXPECT_TRUE(log.contains("The local library is damaged and cannot be taken back now; it stays at " +
                             library.string() + ", to be taken back at the next start, told once"));
}

// The list of unfinished downloads is damaged when the app starts again: the listener is still told that
// downloads did not finish, from what the list still tells (their titles where they can be read, else
// their number, else that there were some); none of them is downloaded again.
TEST_F(DownloadsTest, ADamagedListOfUnfinishedDownloadsStillLeadsToTheNotice) {
    const std::string url = stub->baseUrl() + "dl/song.mp3";
    const std::string folder = (documents() / "mp3").string();
    // The session's list of transfers is one JSON file named after the session identifier; the
    // cases rewrite it in place.
    const auto list = testing::testDataFolder() / "Library" / "DownloadSessions" /
                      (DowloadingViewController::kSessionIdentifier + ".json");
    struct Case {
        const char* what;
        std::function<std::string(const std::string&)> damage;
        std::string notice;
    };
    // Half the text still holds two of the three titles, so the notice speaks of two. The second
    // damage is a fixed byte pattern, the same in each run, which yields neither titles nor a
    // number: std::nullopt. The third wraps the intact list in an object, where the three titles
    // can still be read.
    const Case cases[] = {
        {"cut in half", [](const std::string& text) { return text.substr(0, text.size() / 2); },
         AppDelegate::unfinishedDownloadsMessage(2, {"Hà Nội mùa thu", "Lạc Trôi"})},
        {"random bytes",
         [](const std::string& text) {
             std::string bytes(text.size(), '\0');
             for (std::size_t i = 0; i < bytes.size(); ++i)
                 bytes[i] = static_cast<char>((i * 151 + i / 5 * 29 + 3) % 256);
             return bytes;
         },
         AppDelegate::unfinishedDownloadsMessage(std::nullopt)},
        {"JSON of another shape",
         [](const std::string& text) { return R"({"version": 2, "tasks": )" + text + "}"; },
         AppDelegate::unfinishedDownloadsMessage(3, {"Hà Nội mùa thu", "Lạc Trôi", "Bạc Phận"})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Seeding writes a proper list, which is then damaged on disk. It has to happen while no
        // app runs: the first case does it before launch, the later ones between two runs.
        const auto leftDamaged = [&] {
            DownloadQueue::DownloadQueue::seedTasksForTesting(DowloadingViewController::kSessionIdentifier,
                                                              {{"1.mp3", url, folder, "Hà Nội mùa thu"},
                                                               {"2.mp3", url, folder, "Lạc Trôi"},
                                                               {"3.mp3", url, folder, "Bạc Phận"}});
            const std::string damaged = c.damage(fileBytes(list));
            std::ofstream(list, std::ios::binary | std::ios::trunc) << damaged;
        };
        Foundation::LogCapture log;
        if (app) {
            relaunch(leftDamaged);
        } else {
            leftDamaged();
            launch();
        }
        EXPECT_TRUE(toastSays(c.notice)) << c.notice;
        EXPECT_TRUE(log.contains("Downloads of an earlier run did not finish"));
        EXPECT_TRUE(screen->queue()->downloadingArray().empty());
        EXPECT_FALSE(std::filesystem::exists(list)) << "nothing of the damaged list is kept";
        settle();
        // A missing folder is accepted: the first half keeps is_empty from being asked about a
        // path that does not exist, where it would throw.
        EXPECT_TRUE(!std::filesystem::exists(folder) || std::filesystem::is_empty(folder));
    }
}

TEST_F(DownloadsTest, LeftoverTasksAreAllCancelledAtLaunch) {
    stub->setFault("GET", "/dl/song.mp3*", Fault::trickle(50000));
    const std::string url = stub->baseUrl() + "dl/song.mp3";
    const std::string folder = (documents() / "mp3").string();
    // Made here so that the is_empty check after the launch has a folder to look at.
    std::filesystem::create_directories(folder);
    // The third was left by a version that kept no titles with its transfers.
    DownloadQueue::DownloadQueue::seedTasksForTesting(DowloadingViewController::kSessionIdentifier,
                                                      {{"1.mp3", url, folder, "Hà Nội mùa thu"},
                                                       {"2.mp3", url, folder, "Lạc Trôi"},
                                                       {"3.mp3", url, folder, ""}});
    Foundation::LogCapture log;
    launch();
    EXPECT_TRUE(log.contains("Leftover downloads cancelled: 3"));
    ASSERT_TRUE(waitFor([&] { return screen->queue()->downloadingArray().empty(); }, "the leftovers to go"));
    EXPECT_TRUE(std::filesystem::is_empty(folder));
    // The listener learns, once, that three downloads did not finish, which they were, and that they can
    // be asked for again.
    const std::string notice = AppDelegate::unfinishedDownloadsMessage(3, {"Hà Nội mùa thu", "Lạc Trôi"});
    // Three downloads with two titles known: the message names the two and counts the remaining 3
    // - 2 as 1 more. The untitled one is thus told by number.
    EXPECT_NE(notice.find("\"Hà Nội mùa thu\", \"Lạc Trôi\" và 1 bài khác"), std::string::npos) << notice;
    EXPECT_TRUE(toastSays(notice));
    EXPECT_TRUE(log.contains("Downloads of an earlier run did not finish: 3, told once"));
    // A second queue on the same session identifier reads what a next start would read; the
    // cancelled tasks must have left the stored list.
    DownloadQueue::DownloadQueue next(DowloadingViewController::kSessionIdentifier, {}, nullptr);
    EXPECT_TRUE(next.downloadingArray().empty()) << "nothing is left to tell at the next start";
}

}  // namespace
}  // namespace lvt
