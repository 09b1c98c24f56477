// The local library screen in the launched app: its two pages for downloads, history and favourites,
// the page area as pages change, the edit button, removal and adding to a playlist from the pop-ups of
// stored items, and those pop-ups themselves.

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "account/PlaylistOfflineViewController.h"
#include "account/SongLikeService.h"
#include "analytics/GAI.h"
#include "browse/PopupDetailViewController.h"
#include "browse/TabSongViewController.h"
#include "database/DatabaseConnection.h"
#include "database/DiskWithoutRoom.h"
#include "database/OfflineSongService.h"
#include "database/PlaylistDetailService.h"
#include "database/PlaylistService.h"
#include "database/SongHistoryService.h"
#include "foundation/FileManager.h"
#include "imageloader/RemoteImageLoader.h"
#include "library/PopupDetailMp3OfflineViewController.h"
#include "library/PopupPlayListOfflineViewController.h"
#include "library/PopupRemoveMultipleSongViewController.h"
#include "library/SongCheckTableViewCell.h"
#include "library/SongInDeviceViewController.h"
#include "players/PopupDetailVideoOfflineViewController.h"
#include "service/GlobalEntity.h"
#include "service/model/UserEntity.h"
#include "shell/AppDelegate.h"
#include "shell/MenuFixture.h"
#include "shell/SwipeNavigationController.h"
#include "support/FindView.h"
#include "support/LocalImages.h"
#include "ui/ButtonPopupCollectionViewCell.h"
#include "ui/DialogBoxHelper.h"
#include "ui/ProcessView.h"
#include "uikit/UIImage.h"
#include "uikit/UIWindow.h"

namespace lvt {
namespace {

using namespace UIKit;
using testing::waitFor;
using Screen = SongInDeviceViewController;

// The title doubles as musicId, so different titles make different items. No database id is set: a
// song gets one by being inserted and read back, and tests that need an unusable id write "abc"
// over it.
std::shared_ptr<SongEntity> stored(const std::string& title, bool video = false) {
    auto s = std::make_shared<SongEntity>();
    s->musicTitle = title;
    s->musicArtist = "Ca sĩ";
    s->musicId = title;
    s->catId = video ? "1" : "2";
    s->isOnline = false;
    return s;
}

// How many pixels of `rect` (in points, at scale 1) differ between two pictures of the same window.
int differingPixels(const CoreGraphics::CGImage& a, const CoreGraphics::CGImage& b, CGRect rect) {
    // Edges are cut to whole pixels and the far ones are left out: a rect at 0, 50 of size 10 by 2
    // covers rows 50 and 51, so at most 20 pixels. A rect with no height counts 0. Both pictures
    // must be taken at scale 1, where a point is a pixel.
    int count = 0;
    for (int y = static_cast<int>(rect.minY()); y < static_cast<int>(rect.maxY()); ++y)
        for (int x = static_cast<int>(rect.minX()); x < static_cast<int>(rect.maxX()); ++x)
            if (a.pixel(x, y) != b.pixel(x, y))
                ++count;
    return count;
}

// Writes a picture to <test folder>/pictures/<name>.png, for a person to look at.
void writePicture(const std::shared_ptr<CoreGraphics::CGImage>& picture, const std::string& name) {
    // The folder is taken from the working directory, and one that exists already is no error. A
    // picture of the same name is replaced.
    const auto folder = std::filesystem::current_path() / "pictures";
    std::filesystem::create_directories(folder);
    // The stream is a temporary, so the file is flushed and closed at the end of this statement;
    // binary mode keeps the PNG bytes as they are.
    std::ofstream(folder / (name + ".png"), std::ios::binary)
        << UIImagePNGRepresentation(*UIImage::fromCGImage(picture));
}

// Most tests here go the same way: store items or sign in, open() a menu row, act on the screen,
// then judge by titles() of a page, by the database and by the toast text. Page 0 holds songs and
// page 1 videos throughout.
class SongInDeviceTest : public testing::MenuTest {
  protected:
    void SetUp() override {
        MenuTest::SetUp();
        auto& factory = ShellFactory::shared();
        // Each call makes a new screen, while the like service below is the one shared instance.
        factory.songInDeviceViewController = [] { return make<Screen>(); };
        factory.songLikeService = [] { return SongLikeService::shared(); };
    }

    void TearDown() override {
        // The wait comes before the user and the playback flag are reset, so work still under way
        // ends with the user it began with. Both are global and would otherwise carry over into
        // the next test.
        settle(5);
        GlobalEntity::setCurrentUser(nullptr);
        BaseViewController::setPlaybackStarted(false);
        MenuTest::TearDown();
    }

    // Sets the user directly, without the sign-in screen. Call it before opening a page that loads
    // for a user: history stays empty without one.
    void signIn() {
        auto user = std::make_shared<UserEntity>();
        user->id = "501";
        user->setSid("sid-501");
        GlobalEntity::setCurrentUser(user);
    }

    // Launches the app as well, so a test calls it once and opens further rows with tapRow(). What
    // must be there at the start, such as a damaged or locked library file, has to be prepared
    // before this call.
    std::shared_ptr<Screen> open(const std::string& key) {
        launchMenu();
        tapRow(key);
        settle();
        auto screen = std::dynamic_pointer_cast<Screen>(app->rootViewController->topViewController());
        EXPECT_TRUE(screen) << key;
        return screen;
    }

    // The favourites page of a signed-in listener, once its songs have come; null when they did not.
    std::shared_ptr<Screen> openFavourites() {
        signIn();
        auto screen = open("music_like");
        // Only the song page is waited for. The three seconds after it give the video page's load
        // time to end too, so that it does not mix with the requests and toasts a test then
        // watches.
        if (!screen || !waitFor([&] { return !titles(*screen, 0).empty(); }, "the favourites"))
            return nullptr;
        settle(3);
        return screen;
    }

    // Taps the pager's "Chỉnh sửa": the chooser it opened, or null.
    static std::shared_ptr<PopupRemoveMultipleSongViewController> tapEdit(Screen& screen) {
        auto pager = screen.parentPlaylistTabViewController;
        auto edit = testing::findView<UIButton>(pager->viewbtnUpdate.lock());
        // A missing button is recorded as a failure but does not stop the helper; the result is
        // then whatever the pager presents, normally null, which the callers assert on.
        EXPECT_TRUE(edit) << "no edit button";
        if (edit)
            UIKit::TouchInjector::tap(edit);
        settle();
        // The cast gives null both when nothing is presented and when something other than the
        // chooser is.
        return std::dynamic_pointer_cast<PopupRemoveMultipleSongViewController>(
            pager->presentedViewController());
    }

    // at() throws on an index outside the two pages instead of reading past the end.
    static std::shared_ptr<TabSongViewController> page(Screen& screen, std::size_t index) {
        return std::dynamic_pointer_cast<TabSongViewController>(screen.tabViewController.at(index));
    }

    // Reads the page's list of songs and not its drawn rows, so it needs no layout and also counts
    // rows that are off screen.
    static std::vector<std::string> titles(Screen& screen, std::size_t index) {
        std::vector<std::string> list;
        for (const auto& s : page(screen, index)->songEntityArray)
            list.push_back(s->musicTitle);
        return list;
    }

    // Searches the whole window, so the dialog is found whichever screen asked for it; null when
    // none is open.
    std::shared_ptr<DialogBoxHelper> dialog() const {
        return testing::findView<DialogBoxHelper>(app->window);
    }

    // Taps the dialog's button, then lets `after` seconds pass.
    void answer(const std::string& button, double after = 1) {
        // The dialog gets time to come up before it is looked for.
        settle();
        auto box = dialog();
        // An ASSERT here leaves this helper only, not the calling test, which goes on with its own
        // checks after the recorded failure.
        ASSERT_TRUE(box) << "no dialog open";
        auto target = testing::findView<UIButton>(box, [&](UIButton& b) { return b.title() == button; });
        ASSERT_TRUE(target) << button;
        UIKit::TouchInjector::tap(target);
        settle(after);
    }

    // Taps the dialog's button and pumps until `done` holds; whether the toast `text` showed on the way.
    bool answerAndWatch(const std::string& button, const std::string& text,
                        const std::function<bool()>& done) {
        // No time passes after the tap, so the watching starts before the page's reload can take
        // the toast away.
        answer(button, 0);
        bool seen = false;
        waitFor(
            [&] {
                // Once seen, the text stays noted: the toast may already be gone when `done`
                // finally holds.
                seen = seen || hudText().find(text) != std::string::npos;
                return done();
            },
            "the page's reload");
        // One more look half a second later catches a toast that comes up only with the end of the
        // reload.
        settle(0.5);
        return seen || hudText().find(text) != std::string::npos;
    }

    // Looks among songs first and videos second, so a song wins over a video of the same title. 0
    // stands for "not stored".
    static int64_t storedId(const std::string& title) {
        for (const auto& s : OfflineSongService::shared()->getDownloadedSongs())
            if (s->musicTitle == title)
                return std::stoll(s->id);
        for (const auto& s : OfflineSongService::shared()->getDownloadedVideos())
            if (s->musicTitle == title)
                return std::stoll(s->id);
        return 0;
    }
};

TEST_F(SongInDeviceTest, EachPageKindMarksItsMenuRowAndSendsItsScreenViewOnce) {
    struct Case {
        std::string key;
        SongPageDevice page;
        std::string screenName;
    };
    const Case cases[] = {
        {"music_device", SongPageDevice::offline, "Màn hình nhạc trong máy"},
        {"music_listening", SongPageDevice::history, "Màn hình bài hát vừa nghe"},
        {"music_like", SongPageDevice::like, "Màn hình bài hát yêu thích"},
    };
    // The three screens are opened one on another without popping; the top one is therefore the
    // newest, and each must still mark its own row and send its own view.
    launchMenu();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        auto* gai = Analytics::GAI::sharedInstance();
        // Hits gather over the whole run, so counting starts where the list ended before the tap:
        // with 3 hits already there, from the fourth on.
        const std::size_t before = gai->hits().size();
        tapRow(c.key);
        settle();
        auto screen = std::dynamic_pointer_cast<Screen>(app->rootViewController->topViewController());
        ASSERT_TRUE(screen);
        EXPECT_EQ(screen->songPageDevice, c.page);
        EXPECT_EQ(screen->menuValue, c.key);
        EXPECT_TRUE(rowOf(c.key)->isActive);
        const auto& hits = gai->hits();
        const auto views =
            std::count_if(hits.begin() + static_cast<long>(before), hits.end(),
                          [&](const auto& hit) { return hit.count("&cd") && hit.at("&cd") == c.screenName; });
        EXPECT_EQ(views, 1);
        // The page kind has to reach both pages and the pager as well as the screen, since each
        // keeps its own copy of it.
        for (std::size_t i = 0; i < 2; ++i)
            EXPECT_EQ(page(*screen, i)->songPageDevice, c.page);
        EXPECT_EQ(screen->parentPlaylistTabViewController->songPageDevice, c.page);
    }
}

TEST_F(SongInDeviceTest, BothPagesFillFromDownloadsHistoryOrFavourites) {
    auto songs = OfflineSongService::shared();
    // "Bài B" goes in before "Bài A" and the page must list them the other way round, so the order
    // of insertion does not pass.
    songs->insert(*stored("Bài B"));
    songs->insert(*stored("Bài A"));
    songs->insert(*stored("Clip", true));
    auto downloads = open("music_device");
    ASSERT_TRUE(downloads);
    // The wait is on the video page; the song page is then checked without a wait of its own.
    ASSERT_TRUE(waitFor([&] { return titles(*downloads, 1).size() == 1; }, "the video page"));
    EXPECT_EQ(titles(*downloads, 0), (std::vector<std::string>{"Bài A", "Bài B"}));
    EXPECT_EQ(titles(*downloads, 1), std::vector<std::string>{"Clip"});
    // Back to the menu without animation, so that the next row is tapped with no screen left over
    // it.
    app->rootViewController->popViewController(false);
    settle();

    tapRow("music_listening");
    auto historySignedOut = std::dynamic_pointer_cast<Screen>(app->rootViewController->topViewController());
    ASSERT_TRUE(historySignedOut);
    // Two seconds leave time for songs that should not come; checked at once, an empty page could
    // just mean a late one.
    settle(2);
    EXPECT_TRUE(titles(*historySignedOut, 0).empty()) << "no history without a user";
    EXPECT_TRUE(titles(*historySignedOut, 1).empty());
    app->rootViewController->popViewController(false);
    settle();

    // The stub's history holds songs only; its favourites both kinds.
    signIn();
    for (const auto& [key, videos] : {std::pair{"music_listening", false}, std::pair{"music_like", true}}) {
        SCOPED_TRACE(key);
        tapRow(key);
        auto screen = std::dynamic_pointer_cast<Screen>(app->rootViewController->topViewController());
        ASSERT_TRUE(screen);
        // The video half reads: for history v is false, so empty() must be true; for favourites v
        // is true, so empty() must be false. The captures are named copies because `videos` is a
        // structured binding, which lambdas could not capture before C++20.
        EXPECT_TRUE(waitFor(
            [&, s = screen, v = videos] { return !titles(*s, 0).empty() && titles(*s, 1).empty() != v; },
            "the pages from the service"))
            << titles(*screen, 0).size() << " songs, " << titles(*screen, 1).size() << " videos";
        app->rootViewController->popViewController(false);
        settle();
    }
}

// 300 stored videos, each with a cover file of its own: the lists read no picture, and a cover is decoded
// as its row comes on screen, once, through the image loader's memory cache. "Nhạc trong máy" draws no
// cover in its rows; a list of video rows does.
TEST_F(SongInDeviceTest, CoversAreDecodedAsTheirRowsComeOnScreen) {
    // Far more videos than a screen has rows, so decoding the whole list could not be mistaken for
    // decoding what shows.
    constexpr int kVideos = 300;
    const auto documents = Foundation::FileManager::defaultManager().documentsDirectory();
    std::filesystem::create_directories(documents / "covers");
    const auto picture = CoreGraphics::CGImage::filled(120, 120, UIColor::red().cgColor());
    for (int i = 0; i < kVideos; ++i) {
        // Each video has a file of its own. With one shared picture the cache would hold a single
        // entry however many rows had been drawn.
        const std::string name = "covers/" + std::to_string(i) + ".png";
        ASSERT_TRUE(CoreGraphics::CGImageWritePNG(*picture, documents / name));
        // Counting from 1000 gives every title four digits, "Clip 1000" to "Clip 1299", so sorting
        // as text and as numbers agree.
        auto video = stored("Clip " + std::to_string(1000 + i), true);
        video->localImg = name;
        OfflineSongService::shared()->insert(*video);
    }
    // The cache is shared by the whole process. Emptied here, its count stands for the covers this
    // test has caused to be decoded.
    auto& cache = ImageLoader::RemoteImageLoader::shared()->memoryCache();
    cache.removeAll();
    auto screen = open("music_device");
    ASSERT_TRUE(screen);
    ASSERT_TRUE(
        waitFor([&] { return page(*screen, 1)->songEntityArray.size() == kVideos; }, "the video page"));
    EXPECT_EQ(cache.count(), 0u) << "no row of the screen draws a cover";

    // A second list, built with the video cell layout that does draw covers. It has no loader of
    // its own in this test; the stored videos are handed to it through onloadDataFinish() below.
    auto list = make<TabSongViewController>(nullptr, nullptr,
                                            TabSongViewController::LayoutId::VIDEO_TYPE_TWO_TABLEVIEW_CELL,
                                            ListentType::clickItemVideoSingle);
    app->rootViewController->pushViewController(list, false);
    settle();
    list->onloadDataFinish(OfflineSongService::shared()->getDownloadedVideos());
    settle();
    auto table = list->tableView.lock();
    ASSERT_TRUE(table);
    // Layout makes the cells for the rows on screen, and these ask for their covers; the wait
    // after it lets the decoding finish before the cache is counted.
    table->layoutIfNeeded();
    ASSERT_TRUE(lvt::testing::awaitLocalImages());
    // Whole rows that fit, plus two for rows cut at the top and bottom edges. A table 650 points
    // high with rows of 100 gives 6 + 2 = 8.
    const auto visible = static_cast<std::size_t>(table->bounds().height() / table->rowHeight()) + 2;
    const std::size_t shown = cache.count();
    EXPECT_GT(shown, 0u);
    EXPECT_LE(shown, visible) << "only the rows on screen";

    // The jump goes straight to the end, so the rows between are never on screen. With 8 as the
    // bound for one screenful, the cache may hold at most 16 covers afterwards, not 300.
    table->setContentOffset(table->maximumContentOffset());
    table->layoutIfNeeded();
    ASSERT_TRUE(lvt::testing::awaitLocalImages());
    EXPECT_GT(cache.count(), shown) << "the last rows' covers, as they came on screen";
    EXPECT_LE(cache.count(), 2 * visible) << "none of the rows scrolled past unseen";
    const std::size_t afterScroll = cache.count();
    // Back at the top the same rows ask again; an unchanged count shows that their covers were not
    // stored as new entries.
    table->setContentOffset({0, 0});
    table->layoutIfNeeded();
    ASSERT_TRUE(lvt::testing::awaitLocalImages());
    EXPECT_EQ(cache.count(), afterScroll) << "the first rows' covers again, from the cache";
}

// The library's file cannot be read at the start: a fresh library starts, and the listener is told so
// once, with where the damaged copy is kept, that no song was found again and which file could not be
// (the one file of the downloads folder is not a song); the downloaded files stay.
TEST_F(SongInDeviceTest, ADamagedLibraryIsToldOnceWithWhereItsCopyIsAndItsFilesStay) {
    const auto documents = Foundation::FileManager::defaultManager().documentsDirectory();
    // The song's file and the broken library are both written before open() launches the app,
    // because the library is opened at the start.
    std::filesystem::create_directories(documents / "mp3");
    std::ofstream(documents / "mp3" / "A1B2.mp3", std::ios::binary) << "the song's sound";
    // 8192 bytes of 'z' lack the header every SQLite database begins with, so the file cannot be
    // opened as one.
    std::ofstream(documents / DatabaseConnection::databaseFileName, std::ios::binary)
        << std::string(8192, 'z');
    const auto aside = documents / "LVT_database.sqlite3.damaged";
    // The expected text comes from the app's own message function. What the test pins down is
    // therefore the facts handed to it: the path of the copy, both losses as complete and the one
    // file not listed.
    const std::string notice =
        AppDelegate::libraryStartedAfreshMessage(aside.string(), {.playlistsLost = LibraryNotice::Loss::all,
                                                                  .historyLost = LibraryNotice::Loss::all,
                                                                  .filesNotListed = {"A1B2.mp3"}});

    // The toast is a shared object that can exist without being on screen, so it must also have a
    // superview. The full notice is looked for, not a part of it.
    const auto shown = [&] {
        auto hud = ProcessView::sharedHud();
        return hud && hud->superview() && hud->dump().find(notice) != std::string::npos;
    };

    auto downloads = open("music_device");
    ASSERT_TRUE(downloads);
    EXPECT_TRUE(waitFor(shown, "the notice"));
    EXPECT_TRUE(titles(*downloads, 0).empty());
    // The copy must hold the same bytes as the damaged file, so nothing was written into it before
    // it was set aside.
    EXPECT_EQ(Foundation::FileManager::defaultManager().contentsOfFile(aside), std::string(8192, 'z'));
    // Two seconds longer than the notice is meant to stay.
    settle(AppDelegate::kNoticeSeconds + 2);
    EXPECT_FALSE(shown());

    // Once: the library is not opened afresh again, and the files are still there.
    app->rootViewController->popViewController(false);
    settle();
    tapRow("music_device");
    // Opening the page a second time gives the notice a chance to come back, which it must not
    // take.
    settle(2);
    EXPECT_FALSE(shown());
    EXPECT_EQ(Foundation::FileManager::defaultManager().contentsOfFile(documents / "mp3" / "A1B2.mp3"),
              "the song's sound");
}

// The statements of another program that make the library's table of songs and store "Bài A" in it.
std::string storeSongA() {
    const TableSchema& schema = OfflineSongService::schema();
    // The schema's own placeholder list gives the right number of values, so this keeps working
    // when a column is added.
    std::string empty = schema.placeholders();
    // Each ? becomes an empty SQL text: a list such as "?, ?, ?" turns into "'', '', ''". The
    // search goes on from the place just replaced, and as the new text has no ? in it, the loop
    // ends.
    for (auto at = empty.find('?'); at != std::string::npos; at = empty.find('?', at))
        empty.replace(at, 1, "''");
    // The row is first stored blank, then given the three values the page needs. The UPDATE has no
    // WHERE and changes every row, so it suits only a table that holds just this song.
    return schema.createStatement() + "; INSERT INTO OfflineSong (" + schema.valueColumns() + ") VALUES (" +
           empty + "); UPDATE OfflineSong SET musicTitle = 'Bài A', musicArtist = 'Ca sĩ', catId = '2'";
}

// Another program holds the library exclusively as the app starts: the screen is empty and the notice
// says why; once the lock goes the library opens by itself and the screen showing reads it again.
TEST_F(SongInDeviceTest, ALibraryHeldByAnotherProgramIsShownOnceTheLockGoes) {
    const auto file =
        Foundation::FileManager::defaultManager().documentsDirectory() / DatabaseConnection::databaseFileName;
    // Its table made and a song stored by the other program, which holds the lock.
    const std::string hold = "PRAGMA locking_mode = EXCLUSIVE; BEGIN EXCLUSIVE; " + storeSongA();
    sqlite3* other = nullptr;
    sqlite3_open(file.c_str(), &other);
    // The statements end without a COMMIT, so the transaction and its exclusive lock stay in force
    // after this call, while the app starts.
    const int held = sqlite3_exec(other, hold.c_str(), nullptr, nullptr, nullptr);
    // Copied into a string at once, because the text belongs to the connection, which release()
    // may close before it is printed.
    const std::string why = sqlite3_errmsg(other);
    // COMMIT makes the song visible to others, but under the exclusive locking mode SQLite keeps
    // the file lock even after it; closing the connection is what lets the app in.
    const auto release = [&] {
        sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr);
        sqlite3_close(other);
        other = nullptr;
    };
    // Closed before the ASSERT, which would leave the test at once and the connection open.
    if (held != SQLITE_OK)
        release();
    ASSERT_EQ(held, SQLITE_OK) << why;

    auto downloads = open("music_device");
    ASSERT_TRUE(downloads);
    // The notice is looked for right after the launch, before any time is spent on waiting for
    // retries.
    EXPECT_NE(hudText().find(AppDelegate::kLibraryWaitsForLockText), std::string::npos) << hudText();
    // Two retry intervals pass with the lock still held, so at least one retry has had to fail
    // without showing songs or giving up.
    settle(DatabaseConnection::kOpenRetrySeconds * 2);
    EXPECT_TRUE(titles(*downloads, 0).empty());

    release();
    // Nothing is tapped or reopened here: one interval is enough for the next retry to open the
    // library and for the page on screen to read it.
    settle(DatabaseConnection::kOpenRetrySeconds);
    EXPECT_EQ(titles(*downloads, 0), std::vector<std::string>{"Bài A"});
}

// The app starts on a full disk: the screen shows the library as it is and the notice says why nothing
// is saved; a download stored meanwhile is held, and once there is room the library takes it and the
// screen showing reads it again.
TEST_F(SongInDeviceTest, ALibraryOnAFullDiskIsShownAndTakesWhatWasHeldOnceThereIsRoom) {
    const auto file =
        Foundation::FileManager::defaultManager().documentsDirectory() / DatabaseConnection::databaseFileName;
    sqlite3* other = nullptr;
    sqlite3_open(file.c_str(), &other);
    // SQLite records WAL mode in the file itself, so the app meets a library in that mode although
    // another connection chose it.
    const std::string made = "PRAGMA journal_mode = WAL; " + storeSongA();
    ASSERT_EQ(sqlite3_exec(other, made.c_str(), nullptr, nullptr, nullptr), SQLITE_OK)
        << sqlite3_errmsg(other);
    // Closed before the launch, so no lock is in the way and the lack of room is the one obstacle.
    sqlite3_close(other);
    // Put in place after the song has been written, as that write still needs room. The disk
    // counts as full from the next line until the flag is cleared further down.
    testing::DiskWithoutRoom disk;
    testing::DiskWithoutRoom::full = true;

    auto downloads = open("music_device");
    ASSERT_TRUE(downloads);
    EXPECT_EQ(titles(*downloads, 0), std::vector<std::string>{"Bài A"});
    EXPECT_NE(hudText().find(AppDelegate::kLibraryFullText), std::string::npos) << hudText();
    // 0 means that the song has no row yet. The callback, which takes the id given later, has
    // nothing to do here.
    EXPECT_EQ(OfflineSongService::shared()->insert(*stored("Bài B"), [](int64_t) {}), 0);
    // Over two retry intervals the held song must not appear on the page, as it is not in the
    // library yet.
    settle(DatabaseConnection::kOpenRetrySeconds * 2);
    EXPECT_EQ(titles(*downloads, 0), std::vector<std::string>{"Bài A"});

    testing::DiskWithoutRoom::full = false;
    settle(DatabaseConnection::kOpenRetrySeconds);
    // Sorted on a copy, since this test asks whether both songs are there and not in which order
    // the page lists them.
    auto shown = titles(*downloads, 0);
    std::sort(shown.begin(), shown.end());
    EXPECT_EQ(shown, (std::vector<std::string>{"Bài A", "Bài B"}));
}

TEST_F(SongInDeviceTest, EveryAppearanceEndsOnTheSongPageAndAPullReloadsBothPages) {
    auto screen = open("music_device");
    ASSERT_TRUE(screen);
    auto pager = screen->parentPlaylistTabViewController;
    // The pager is put on the video page first; starting from page 0, the reset would have nothing
    // to show.
    pager->moveToViewController(1, false);
    settle();
    EXPECT_EQ(pager->currentIndex(), 1);
    EXPECT_EQ(pager->focusedTabIndex, 1);
    // An empty screen pushed over this one and popped again makes it appear a second time, without
    // building it anew.
    app->rootViewController->pushViewController(make<UIViewController>(), false);
    settle();
    app->rootViewController->popViewController(false);
    settle();
    EXPECT_EQ(pager->currentIndex(), 0);
    EXPECT_EQ(pager->focusedTabIndex, 0);

    // Stored after the pages were loaded, so these two can be listed only if the pull really reads
    // the library again.
    OfflineSongService::shared()->insert(*stored("Mới"));
    OfflineSongService::shared()->insert(*stored("Clip mới", true));
    // Only the video page shows its refresh sign, yet both pages must reload and the sign must
    // stop. There is no settle() in between: for downloads the lists are complete when
    // onRefeshData() returns.
    page(*screen, 1)->refreshControl->beginRefreshing();
    screen->onRefeshData();
    EXPECT_EQ(titles(*screen, 0), std::vector<std::string>{"Mới"});
    EXPECT_EQ(titles(*screen, 1), std::vector<std::string>{"Clip mới"});
    EXPECT_FALSE(page(*screen, 1)->refreshControl->isRefreshing());
}

TEST_F(SongInDeviceTest, ThePageAreaFollowsThePageAndWhetherASongHasStarted) {
    // Three empty pages are enough, as only the frame of the area around them is measured.
    std::vector<std::shared_ptr<TabEntity>> tabs;
    std::vector<std::shared_ptr<UIViewController>> pages;
    for (int i = 0; i < 3; ++i) {
        tabs.push_back(std::make_shared<TabEntity>("Trang " + std::to_string(i), "", i, "", ""));
        pages.push_back(make<UIViewController>());
    }
    struct Case {
        bool appeared;
        bool started;
        int toIndex;
        CGRect expected;  // reference 0, 50, 375, 500 (550 with a song started)
        int focused;
    };
    // Values no layout here would produce, so a frame left alone can be told from one set back to
    // the reference.
    const CGRect untouched{1, 2, 3, 4};
    // Before the pager has appeared, and for index -1, neither frame nor focus changes. Pages 0
    // and 1 take the reference frame. Page 2 starts 50 higher and is 50 taller, so its lower edge
    // stays where it was: 50 + 500 = 0 + 550. The same three frames are expected with and without
    // a started song.
    const Case cases[] = {
        {false, false, 1, untouched, 0},        {false, true, 2, untouched, 0},
        {true, false, -1, untouched, 0},        {true, false, 0, {0, 50, 375, 500}, 0},
        {true, false, 1, {0, 50, 375, 500}, 1}, {true, false, 2, {0, 0, 375, 550}, 2},
        {true, true, 0, {0, 50, 375, 500}, 0},  {true, true, 1, {0, 50, 375, 500}, 1},
        {true, true, 2, {0, 0, 375, 550}, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.toIndex) + (c.appeared ? " appeared" : "") +
                     (c.started ? " started" : ""));
        BaseViewController::setPlaybackStarted(c.started);
        // A new pager for each case, so the focus starts from 0 and no reference frame is carried
        // over.
        auto pager = make<ParentPlaylistTabViewController>(tabs, pages, false);
        pager->view();
        // The order matters: this frame is in place when viewDidAppear() runs and is replaced
        // right after it. The expected result can then come only from what the pager kept at that
        // moment, not from the frame it has when adjustPageArea() is called.
        pager->containerView()->setFrame({0, 50, 375, 500});
        if (c.appeared)
            pager->viewDidAppear(false);
        pager->containerView()->setFrame(untouched);
        pager->adjustPageArea(c.toIndex);
        EXPECT_EQ(pager->containerView()->frame(), c.expected);
        EXPECT_EQ(pager->focusedTabIndex, c.focused);
    }
}

TEST_F(SongInDeviceTest, TheEditButtonOpensTheListOfThePageInFrontAndItsRemovalReloadsThatPage) {
    auto screen = open("music_device");
    ASSERT_TRUE(screen);
    auto pager = screen->parentPlaylistTabViewController;

    struct Case {
        int front;
        ListentType expected;
    };
    for (const auto& c : {Case{0, ListentType::clickItemMp3}, Case{1, ListentType::clickItemVideoSingle}}) {
        // Moved without animation and settled before the tap, because the list the button opens
        // depends on the page in front at that time.
        pager->moveToViewController(c.front, false);
        settle();
        auto popup = tapEdit(*screen);
        ASSERT_TRUE(popup);
        EXPECT_EQ(popup->listentType, c.expected);
        EXPECT_EQ(popup->songPageDevice, SongPageDevice::offline);
        // The chooser is closed before the next round, as a controller presents one other at a
        // time.
        popup->dismiss(false);
        settle();
    }

    // Both items are stored while the pages are still empty, so each reloadAfterRemoval() call
    // below shows by the lists alone which page it read again.
    OfflineSongService::shared()->insert(*stored("Bài mới"));
    OfflineSongService::shared()->insert(*stored("Clip mới", true));
    pager->reloadAfterRemoval(ListentType::clickItemVideoSingle);
    EXPECT_EQ(titles(*screen, 1), std::vector<std::string>{"Clip mới"});
    EXPECT_TRUE(titles(*screen, 0).empty()) << "only the video page reloads";
    // This play type belongs to neither page, so the song page must stay empty although a song is
    // waiting in the library.
    pager->reloadAfterRemoval(ListentType::clickItemSingle);
    EXPECT_TRUE(titles(*screen, 0).empty()) << "another play type reloads nothing";
    pager->reloadAfterRemoval(ListentType::clickItemMp3);
    EXPECT_EQ(titles(*screen, 0), std::vector<std::string>{"Bài mới"});
}

// The chooser "Chỉnh sửa" opens over the downloads page, as the window draws it: with two songs, with
// titles too long for a row and with none (each picture written for a person to look at). Nothing of the
// page under it shows through: the window's picture is the same with everything under the chooser
// hidden. Each row draws inside its own band, and the whole of it: drawn alone, a row changes nothing
// of the list outside its band, and in the list its band looks as it does alone.
TEST_F(SongInDeviceTest, TheChooserIsDrawnWholeOverTheLibraryPageEachRowInItsOwnBand) {
    auto screen = open("music_device");
    ASSERT_TRUE(screen);
    auto pager = screen->parentPlaylistTabViewController;
    const std::string longTitle =
        "Một bài hát có cái tên dài đến mức không một dòng nào của danh sách chứa hết được nó";
    // The long titles test the width of a row, and the letters with tails below the line and marks
    // above it test its height; the empty case leaves just the chooser itself to compare.
    struct Case {
        const char* name;
        std::vector<std::string> titles;
        std::vector<std::string> singers;  // "Ca sĩ" for those not given
    } cases[] = {
        {"chooser-two-songs", {"Lạc Trôi", "Nơi này có anh"}, {}},
        {"chooser-long-titles", {longTitle, longTitle + " nữa", "Ngắn", longTitle + " và hơn thế"}, {}},
        {"chooser-descenders",
         {"Tùng", "Orange", "gyp", "Quỳnh Anh hát gì ở Phố Núi"},
         {"Sơn Tùng M-TP", "Orange", "gyp jqy",
          "Nguyễn Ngọc Quỳnh Giao, Phạm Huỳnh Gia Nghị và Dàn hợp xướng Gò Vấp"}},
        {"chooser-empty", {}, {}},
    };
    auto downloads = OfflineSongService::shared();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The songs of the case before are still in the library, so they are removed first. Videos
        // need no such step, as this test stores none.
        for (const auto& song : downloads->getDownloadedSongs())
            downloads->deleteSong(std::stoll(song->id));
        for (std::size_t i = 0; i < c.titles.size(); ++i) {
            auto song = stored(c.titles[i]);
            if (i < c.singers.size())
                song->musicArtist = c.singers[i];
            downloads->insert(*song);
        }
        pager->moveToViewController(0, false);
        // The songs were stored behind the page's back, so it is told to read them, and the count
        // below confirms it before anything is drawn.
        pager->reloadAfterRemoval(ListentType::clickItemMp3);
        settle();
        ASSERT_EQ(titles(*screen, 0).size(), c.titles.size());
        auto popup = tapEdit(*screen);
        ASSERT_TRUE(popup);
        app->window->layoutIfNeeded();
        const CGRect window = app->window->bounds();
        // At scale 1 pixels and points agree, which differingPixels() needs. The picture written
        // below is taken at scale 2 and is not compared.
        auto whole = app->window->snapshot(1);
        ASSERT_TRUE(whole);
        writePicture(app->window->snapshot(2), c.name);

        // Nothing under the chooser shows.
        std::vector<std::shared_ptr<UIView>> under;
        // Takes the window's direct subviews that do not contain the chooser. Those hidden already
        // are left out, as the loop that restores them would otherwise make them visible.
        for (const auto& part : app->window->subviews())
            if (!popup->view()->isDescendant(part.get()) && !part->isHidden())
                under.push_back(part);
        for (const auto& part : under)
            part->setHidden(true);
        // Taken with all of that hidden. A single differing pixel would be a place where the
        // chooser lets the page through.
        auto alone = app->window->snapshot(1);
        for (const auto& part : under)
            part->setHidden(false);
        EXPECT_EQ(differingPixels(*whole, *alone, window), 0) << "pixels of the page under the chooser";

        // Each row in its own band.
        auto table = popup->tableView.lock();
        // Converted to null, meaning window coordinates, since the pictures are of the window.
        const CGRect list = table->convertRectTo(table->bounds(), nullptr);
        auto cells = table->visibleCells();
        // All rows must be on screen together, or those further down would go unchecked. In the
        // empty case this is 0 and the loops below do nothing.
        EXPECT_EQ(cells.size(), c.titles.size());
        // Hides every row but the one given, takes the picture and shows them all again, so each
        // call starts from the same state. Given null it hides them all, as no cell equals null,
        // and that picture is the ground the single rows are compared with.
        auto drawnWith = [&](const std::shared_ptr<UITableViewCell>& shown) {
            for (const auto& cell : cells)
                cell->setHidden(cell != shown);
            auto picture = app->window->snapshot(1);
            for (const auto& cell : cells)
                cell->setHidden(false);
            return picture;
        };
        const auto noRow = drawnWith(nullptr);
        for (std::size_t i = 0; i < cells.size(); ++i) {
            SCOPED_TRACE("row " + std::to_string(i));
            const CGRect band = cells[i]->convertRectTo(cells[i]->bounds(), nullptr);
            const auto oneRow = drawnWith(cells[i]);
            // With a list from y 100 to 500 and a row from 160 to 220, `above` runs from 100 to
            // 160 and `below` from 220 to 500. Together with the band they cover the height of the
            // list.
            const CGRect above{list.minX(), list.minY(), list.width(), band.minY() - list.minY()};
            const CGRect below{list.minX(), band.maxY(), list.width(), list.maxY() - band.maxY()};
            EXPECT_EQ(differingPixels(*oneRow, *noRow, above) + differingPixels(*oneRow, *noRow, below), 0)
                << "the row draws outside its band";
            // The band is cut to the list, because a row reaching past its edge would bring in
            // pixels that belong to other views.
            EXPECT_EQ(differingPixels(*oneRow, *whole, band.intersection(list)), 0)
                << "another row draws into this one's band";
        }
        popup->dismiss(false);
        settle();
    }
}

TEST_F(SongInDeviceTest, RemovingFromDownloadsDeletesTheRowAndSaysSoOnlyWhenOneWent) {
    OfflineSongService::shared()->insert(*stored("Bài A"));
    OfflineSongService::shared()->insert(*stored("Clip", true));
    auto screen = open("music_device");
    ASSERT_TRUE(screen);
    settle();
    auto song = page(*screen, 0)->songEntityArray.at(0);

    // Asked twice for the same song: first refused, to show that the dialog alone removes nothing,
    // then confirmed.
    screen->removeSong(song);
    ASSERT_TRUE(dialog());
    EXPECT_NE(dialog()->_listMess.at(0).find(Screen::kRemoveEverywhereNote), std::string::npos);
    // The dialog reads its lines as HTML: the note shows on a line of its own.
    auto line = testing::findView<UILabel>(dialog(), [](UILabel& l) {
        return l.text().value_or("").find(Screen::kRemoveEverywhereNote) != std::string::npos;
    });
    ASSERT_TRUE(line);
    // The question is followed by a real line break in the label's text, so the markup between
    // question and note was understood and not printed.
    EXPECT_NE(line->text().value_or("").find(Screen::kRemoveSongQuestion + "\n"), std::string::npos)
        << line->text().value_or("");
    answer("Huỷ");
    EXPECT_EQ(titles(*screen, 0).size(), 1u);

    screen->removeSong(song);
    answer("OK");
    // The page and the database are checked separately: the row must be gone from both, not just
    // from the list on screen.
    EXPECT_TRUE(titles(*screen, 0).empty());
    EXPECT_TRUE(OfflineSongService::shared()->getDownloadedSongs().empty());
    EXPECT_NE(hudText().find(Screen::kSongRemovedText), std::string::npos);
    // Leaves time for this toast to go, so that the later checks read a text of their own.
    settle(3);

    auto video = page(*screen, 1)->songEntityArray.at(0);
    screen->removeVideo(video);
    EXPECT_EQ(dialog()->_listMess.at(0), Screen::kRemoveVideoQuestion);
    answer("OK");
    EXPECT_TRUE(titles(*screen, 1).empty());
    EXPECT_NE(hudText().find(Screen::kVideoRemovedText), std::string::npos);
    settle(3);

    // Never stored, and with an id that is not a number, so the removal has no row to delete even
    // though the listener confirms it.
    auto odd = stored("Lạ");
    odd->id = "abc";
    screen->removeSong(odd);
    answer("OK");
    EXPECT_EQ(hudText().find(Screen::kSongRemovedText), std::string::npos) << "nothing went, nothing claimed";
}

// The page's reload, asked for after each removal, ends by hiding the shared toast: its reply is held
// back while what was said is watched, from the answer until the reload has reached the stub.
TEST_F(SongInDeviceTest, RemovingFromHistoryDeletesTheLocalRowByTitleAndArtist) {
    signIn();
    // The local history gets the song directly. The page's own list comes from the service, so the
    // two can be checked apart.
    SongHistoryService::shared()->insert(*stored("Lạc Trôi"));
    auto screen = open("music_listening");
    ASSERT_TRUE(screen);
    ASSERT_TRUE(waitFor([&] { return !titles(*screen, 0).empty(); }, "the history"));
    // Both pages load at the start. Without waiting for the second request, `loads` could be taken
    // at 1, and the late first load would then pass for the reload after the removal.
    ASSERT_TRUE(
        testing::pollFor([&] { return requestsTo("/api/music/history_listen") == 2; }, "both pages' loads"));
    const auto loads = requestsTo("/api/music/history_listen");
    // One second during which the toast can be seen before the reply arrives and the reload hides
    // it.
    stub->setFault("POST", "/api/music/history_listen*", stub::Fault::delay(1));
    // A new object with no id, not the one on the page: title "Lạc Trôi" and artist "Ca sĩ" are
    // what it shares with the stored row.
    screen->removeSong(stored("Lạc Trôi"));
    EXPECT_EQ(dialog()->_listMess.at(0), Screen::kRemoveSongQuestion);
    EXPECT_TRUE(answerAndWatch("OK", Screen::kSongRemovedText,
                               [&] { return requestsTo("/api/music/history_listen") > loads; }));
    EXPECT_TRUE(SongHistoryService::shared()->getSongs().empty());
}

// Each removal reloads the page from the service; what was said about the unlike outlives that reload.
TEST_F(SongInDeviceTest, RemovingAFavouriteSaysWhetherTheUnlikeWent) {
    auto screen = openFavourites();
    ASSERT_TRUE(screen);
    const std::string unlike = "/api/music/favourite";
    struct Case {
        const char* what;
        std::optional<stub::Fault> fault;
        std::string said;
        std::string notSaid;
    } cases[] = {
        {"a dropped connection", stub::Fault::drop(), SongLikeServiceBase::kFailedText,
         Screen::kSongRemovedText},
        {"a refusal", stub::Fault::withStatus(500), SongLikeServiceBase::kFailedText,
         Screen::kSongRemovedText},
        {"an unlike the service took", std::nullopt, Screen::kSongRemovedText,
         SongLikeServiceBase::kFailedText},
    };
    // The two failing rounds come before the one that succeeds, each with its own fault set on a
    // cleared stub; the last has none, so the stub answers normally.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        stub->clearFaults();
        if (c.fault)
            stub->setFault("POST", unlike + "*", *c.fault);
        // A copy of the list of pointers. Comparing it later compares objects and not titles, so a
        // reload is noticed even when it brings the same songs again.
        const auto before = page(*screen, 0)->songEntityArray;
        const auto unlikes = requestsTo(unlike);
        screen->removeSong(before.at(0));
        // No extra time after the tap: the wait that follows watches for the reload itself, and
        // the toast is read as soon as that has happened.
        answer("OK", 0);
        ASSERT_TRUE(
            waitFor([&] { return page(*screen, 0)->songEntityArray != before; }, "the page's reload"));
        // Exactly one request, so a failed unlike is not sent a second time by itself.
        EXPECT_EQ(requestsTo(unlike), unlikes + 1);
        EXPECT_NE(hudText().find(c.said), std::string::npos);
        // The opposite message must be absent too, or a removal could claim success and failure
        // together.
        EXPECT_EQ(hudText().find(c.notSaid), std::string::npos);
        settle(3);
    }
}

// An unlike made from a favourite's sheet (its heart, tapped) takes the row off the favourites page as soon
// as the service has taken it, without the page being opened again; one the service refuses keeps it.
TEST_F(SongInDeviceTest, AnUnlikeFromAFavouritesSheetTakesItsRowOffThePage) {
    ShellFactory::shared().popupDetailViewController = [] { return make<PopupDetailViewController>(); };
    auto screen = openFavourites();
    ASSERT_TRUE(screen);
    const std::string unlike = "/api/music/favourite";
    // The refused round comes first because it must leave the list whole; the second then takes
    // the first row of the same list.
    for (const bool refused : {true, false}) {
        SCOPED_TRACE(refused ? "refused" : "taken");
        stub->clearFaults();
        if (refused)
            stub->setFault("POST", unlike + "*", stub::Fault::withStatus(500));
        const auto before = titles(*screen, 0);
        const auto unlikes = requestsTo(unlike);
        auto first = page(*screen, 0)->songEntityArray.front();
        screen->showPopupDetailSong(first);  // what the row's dot does
        std::shared_ptr<PopupDetailViewController> sheet;
        // Three things have to hold before the tap: the screen has a sheet, the sheet is presented
        // and its view is in the window. A sheet left from the first round fails the second of
        // these.
        ASSERT_TRUE(waitFor(
            [&] {
                sheet =
                    std::dynamic_pointer_cast<PopupDetailViewController>(screen->popupDetailViewController);
                return sheet && sheet->presentingViewController() && sheet->view()->window();
            },
            "the sheet"));
        settle();
        auto grid = sheet->buttonGrid();
        // Layout makes the grid's cells; before that there would be no button to find.
        grid->layoutIfNeeded();
        auto heart = testing::findView<ButtonPopupCollectionViewCell>(
            grid,
            [](ButtonPopupCollectionViewCell& t) { return t.lblButtonName.lock()->text() == "Yêu thích"; });
        ASSERT_TRUE(heart);
        ASSERT_TRUE(UIKit::TouchInjector::tap(heart));
        ASSERT_TRUE(waitFor([&] { return requestsTo(unlike) > unlikes; }, "the unlike"));
        // The expected list: unchanged when refused, otherwise without its first title, since the
        // sheet was opened for the first song.
        auto after = before;
        if (!refused)
            after.erase(after.begin());
        // The result of the wait is not used. When refused the condition holds at once, so the
        // check after settle() is the one that would notice a row taken off too late or wrongly.
        waitFor([&] { return titles(*screen, 0) == after; }, "the page", 3);
        settle();
        EXPECT_EQ(titles(*screen, 0), after);
        sheet->dismiss(false);
        settle(3);
    }
}

TEST_F(SongInDeviceTest, AStoredSongGoesIntoAChosenPlaylistOnce) {
    OfflineSongService::shared()->insert(*stored("Bài A"));
    // insert() gives an optional id, used here as present. It is turned into text below, as
    // songsOfPlaylist() takes the id as a string.
    const auto playlistId = *PlaylistService::shared()->insert("Yêu thích");
    auto screen = open("music_device");
    ASSERT_TRUE(screen);
    auto song = page(*screen, 0)->songEntityArray.at(0);

    // Called straight on the screen, with no sheet behind it; the steps in `choose` are the way
    // that does lead to a chooser.
    screen->addToPlaylist(song);
    settle();
    EXPECT_FALSE(screen->presentedViewController()) << "no chooser without the song's pop-up";

    // `song` is captured by reference, so the last call works with the one assigned just before
    // it. The steps are those of a listener: the sheet comes up, its add button is tapped, the
    // sheet gives way to the chooser and a playlist is picked.
    auto choose = [&] {
        auto sheet = make<PopupDetailMp3OfflineViewController>();
        sheet->songE = song;
        // The screen is the sheet's delegate and also holds the sheet itself. Both links are
        // needed: the tap reaches the screen through the first, and the screen finds the sheet to
        // close through the second.
        sheet->onEventPopupMp3OfflineProtocol = screen;
        screen->popupDetailMp3OfflineViewController = sheet;
        screen->presenterPopupDetailMp3Offline->presentViewController(screen, sheet, false);
        settle();
        UIKit::TouchInjector::tap(sheet->viewAddPlaylist.lock());
        settle();
        auto chooser =
            std::dynamic_pointer_cast<PlaylistOfflineViewController>(screen->presentedViewController());
        EXPECT_TRUE(chooser) << "the sheet closed and the chooser came up";
        if (!chooser)
            return;
        EXPECT_TRUE(chooser->isAddToPlaylistMode);
        auto table = chooser->tableViewPlaylist.lock();
        table->layoutIfNeeded();
        // Row 0 is the playlist made at the start of the test.
        UIKit::TouchInjector::tap(table->cellForRow(IndexPath{0, 0}));
        settle();
    };
    choose();
    auto links = PlaylistDetailService::shared()->songsOfPlaylist(std::to_string(playlistId));
    ASSERT_EQ(links.size(), 1u);
    // The link must point to the song's row in the library, so it is compared with the id looked
    // up by title.
    EXPECT_EQ(std::stoll(links[0]->id), storedId("Bài A"));
    EXPECT_NE(hudText().find(Screen::kAddedText), std::string::npos);
    settle(4);

    // The same song once more: still one link, and a message of its own instead of the one for
    // success.
    choose();
    EXPECT_EQ(PlaylistDetailService::shared()->songsOfPlaylist(std::to_string(playlistId)).size(), 1u);
    EXPECT_NE(hudText().find(Screen::kAlreadyInPlaylistText), std::string::npos);
    settle(4);

    // The third call uses a song that was never stored and whose id cannot be read as a number;
    // the count must stay at 1.
    song = stored("Không số");
    song->id = "abc";
    choose();
    EXPECT_EQ(PlaylistDetailService::shared()->songsOfPlaylist(std::to_string(playlistId)).size(), 1u);
    EXPECT_EQ(hudText().find(Screen::kAddedText), std::string::npos)
        << "a song without a numeric id is not linked";
}

// --- The pop-ups of stored items ----------------------------------------------------------------------

struct Recorder : OnEventPopupMp3OfflineProtocol, OnEventPopupVideoOfflineProtocol {
    // Each entry names the action and the title, with " (open)" added when the sheet was still up
    // at the moment of the call. This lets one list prove both what was called and whether it came
    // before or after the closing.
    std::vector<std::string> calls;
    // Must be set before a sheet can call in, since calling an empty std::function throws.
    std::function<bool()> sheetOpen;
    void addToPlaylist(const std::shared_ptr<SongEntity>& song) override {
        calls.push_back("add " + song->musicTitle + (sheetOpen() ? " (open)" : ""));
    }
    void removeSong(const std::shared_ptr<SongEntity>& song) override {
        calls.push_back("remove " + song->musicTitle + (sheetOpen() ? " (open)" : ""));
    }
    void removeVideo(const std::shared_ptr<SongEntity>& song) override {
        calls.push_back("remove " + song->musicTitle + (sheetOpen() ? " (open)" : ""));
    }
};

TEST_F(SongInDeviceTest, ThePopUpsOfStoredItemsHandTheirActionsToTheDelegate) {
    launchMenu();
    auto host = app->rootViewController->topViewController();
    struct Case {
        bool withDelegate;
        bool withSong;
        std::vector<std::string> mp3Calls;  // add, then remove
        std::vector<std::string> videoCalls;
    };
    // With a delegate and a song, adding arrives while the sheet is still up and removing only
    // after it has closed. With either of them left out nothing is called. The video sheet is
    // tested for removal alone.
    const Case cases[] = {
        {false, true, {}, {}},
        {true, false, {}, {}},
        {true, true, {"add Bài (open)", "remove Bài"}, {"remove Bài"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.withDelegate) + std::to_string(c.withSong));
        auto recorder = std::make_shared<Recorder>();
        auto mp3 = make<PopupDetailMp3OfflineViewController>();
        auto video = make<PopupDetailVideoOfflineViewController>();
        if (c.withSong) {
            mp3->songE = stored("Bài");
            video->songE = stored("Bài", true);
        }
        if (c.withDelegate) {
            mp3->onEventPopupMp3OfflineProtocol = recorder;
            video->onEventPopupVideoOfflineProtocol = recorder;
        }

        // Set again for the video sheet further down; otherwise the recorder would go on asking
        // about the first one.
        recorder->sheetOpen = [&] { return mp3->presentingViewController() != nullptr; };
        host->present(mp3, false);
        settle();
        EXPECT_EQ(mp3->lblSongName.lock()->text().value_or(""), c.withSong ? "Bài" : "");
        UIKit::TouchInjector::tap(mp3->viewAddPlaylist.lock());
        settle();
        // Holds in all three cases, also where the tap had no one to go to.
        EXPECT_TRUE(mp3->presentingViewController()) << "adding leaves the sheet up";
        UIKit::TouchInjector::tap(mp3->viewRemove.lock());
        settle();
        EXPECT_EQ(recorder->calls, c.mp3Calls);
        // Removal closes the sheet only when it could be handed on: no calls and a sheet still up
        // go together.
        EXPECT_EQ(mp3->presentingViewController() != nullptr, c.mp3Calls.empty());
        // A sheet that stayed up is closed here, because the same host presents the video sheet
        // next.
        if (mp3->presentingViewController()) {
            mp3->dismiss(false);
            settle();
        }

        // Emptied so that the video sheet's calls are compared without those of the first sheet.
        recorder->calls.clear();
        recorder->sheetOpen = [&] { return video->presentingViewController() != nullptr; };
        host->present(video, false);
        settle();
        UIKit::TouchInjector::tap(video->viewRemove.lock());
        settle();
        EXPECT_EQ(recorder->calls, c.videoCalls);
        EXPECT_EQ(video->presentingViewController() != nullptr, c.videoCalls.empty());
        if (video->presentingViewController()) {
            video->dismiss(false);
            settle();
        }
    }
}

TEST_F(SongInDeviceTest, TheEmptyPopUpShowsAWhiteSheetOfTheScreensWidth) {
    launchMenu();
    auto popup = make<PopupPlayListOfflineViewController>();
    app->rootViewController->topViewController()->present(popup, false);
    settle();
    auto view = popup->view();
    ASSERT_TRUE(view);
    // Nothing is laid on the sheet, so its background and its width are all there is to check.
    EXPECT_TRUE(view->subviews().empty());
    EXPECT_EQ(view->backgroundColor(), UIColor::white());
    EXPECT_EQ(view->bounds().size.width, app->window->bounds().size.width);
    popup->dismiss(false);
    settle();
}

}  // namespace
}  // namespace lvt
