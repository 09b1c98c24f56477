// The local library's pages with a large library against the same pages with a small one, each opened in
// a 375 x 667 window as the app pushes it, in processor time, until its lists are loaded and its first
// frame is drawn:
//
// "Nhạc trong máy" of 5,000 downloaded songs (each with a 120 x 120 cover file of its own, a tenth of
// them videos) against 50: within 3 times. A row reads no picture; a cover is decoded when its row comes
// on screen, so the list's length costs its rows' texts only. Beside it, the memory the 5,000 add to the
// process while the screen is open (its resident size, the allocator's free pages handed back before
// the opening): at most 40 MB.
//
// The offline playlists page of 1,000 playlists of 40 songs against 50 playlists: within 4 times. One
// grouped query counts every playlist's songs through the index on the links' playlist.
//
// The history's song chooser ("Bài hát vừa nghe" -> "Chỉnh sửa") over 20,000 songs played against one
// over 200: within 4 times. Its rows are the history rows' ids and texts, read in one query, and its cells
// are made as they show. Beside it, the memory the 20,000 add while it is open (at most 10 MB), and what
// the process keeps of it once it has closed (at most 3 MB, mostly the library connection's page cache):
// the chooser goes with its rows, and the allocator's free pages go back to the system.
//
// Every library lives in memory (/dev/shm where there is one) and is opened afresh before each run, the
// services, the image cache and the connection made again, as at a start of the app; the run times the
// screen alone.

#include <SQLiteCpp/SQLiteCpp.h>
#include <benchmark/benchmark.h>
#include <unistd.h>

#include "Comparison.h"
#include "QuietConsole.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>

#include "account/PlaylistOfflineViewController.h"
#include "browse/TabSongViewController.h"
#include "coregraphics/CGImage.h"
#include "database/DatabaseConnection.h"
#include "database/OfflineSongService.h"
#include "database/PlaylistDetailService.h"
#include "database/PlaylistService.h"
#include "database/SongHistoryService.h"
#include "foundation/FileManager.h"
#include "foundation/FreedMemory.h"
#include "foundation/ProcessReset.h"
#include "foundation/RunLoop.h"
#include "library/PopupRemoveMultipleSongViewController.h"
#include "library/SongInDeviceViewController.h"
#include "uikit/UIColor.h"
#include "uikit/UINavigationController.h"
#include "uikit/UIWindow.h"

namespace {

namespace fs = std::filesystem;
using namespace UIKit;

constexpr int kLargeLibrary = 5000;
constexpr int kSmallLibrary = 50;
constexpr int kLargePlaylists = 1000;
constexpr int kSmallPlaylists = 50;
constexpr int kSongsPerPlaylist = 40;
constexpr int kLargeHistory = 20000;
constexpr int kSmallHistory = 200;

fs::path benchFolder() {
    std::error_code error;
    const fs::path base =
        fs::is_directory("/dev/shm", error) ? fs::path("/dev/shm") : fs::temp_directory_path();
    return base / ("lvt-bench-library-" + std::to_string(::getpid()));
}

// The app as it starts on the data folder `folder`: nothing of an earlier run kept.
void startOn(const fs::path& folder) {
    Foundation::ProcessReset::resetAll();
    Foundation::FileManager::defaultManager().setDataFolder(folder);
}

// The app started on `folder` with its library open (and checked, as at its first use), ready for a
// screen.
void openOn(const fs::path& folder) {
    lvt::bench::QuietConsole quiet;
    startOn(folder);
    lvt::OfflineSongService::shared();
    lvt::PlaylistService::shared()->nameExists("");
    Foundation::RunLoop::main().runUntilIdle();
}

fs::path libraryFile() {
    return Foundation::FileManager::defaultManager().documentsDirectory() /
           lvt::DatabaseConnection::databaseFileName;
}

// Starts the app on the new data folder `folder` with the library's tables made, as the services make
// them; false, doing nothing, when an earlier run made the folder.
bool newLibrary(const fs::path& folder) {
    if (fs::exists(folder))
        return false;
    fs::create_directories(folder);
    startOn(folder);
    lvt::OfflineSongService::shared();
    return true;
}

// A data folder whose library holds `songs` downloaded songs (every tenth a video), each with a cover
// file of its own, and `playlists` playlists of `kSongsPerPlaylist` of them; made once.
fs::path library(const std::string& name, int songs, int playlists) {
    const fs::path folder = benchFolder() / name;
    lvt::bench::QuietConsole quiet;
    if (!newLibrary(folder))
        return folder;
    const fs::path documents = Foundation::FileManager::defaultManager().documentsDirectory();
    fs::create_directories(documents / "images");
    const std::string cover =
        CoreGraphics::CGImagePNGData(*CoreGraphics::CGImage::filled(120, 120, UIColor::red().cgColor()));
    SQLite::Database db(libraryFile().string(), SQLite::OPEN_READWRITE);
    SQLite::Transaction transaction(db);
    SQLite::Statement song(db, "INSERT INTO \"OfflineSong\" (" +
                                   lvt::OfflineSongService::schema().valueColumns() + ") VALUES (" +
                                   lvt::OfflineSongService::schema().placeholders() + ")");
    const auto columns = lvt::OfflineSongService::schema().columnArr();
    for (int i = 0; i < songs; ++i) {
        const std::string image = "images/" + std::to_string(i) + ".png";
        std::ofstream(documents / image, std::ios::binary) << cover;
        int index = 1;
        for (const std::string& column : columns) {
            if (column == "id")
                continue;
            std::string value;
            if (column == "catId")
                value = i % 10 == 0 ? "1" : "2";
            else if (column == "musicId")
                value = std::to_string(100000 + i);
            else if (column == "musicTitle")
                value = "Bài hát " + std::to_string((i * 7919) % 100000);
            else if (column == "musicArtist")
                value = "Ca sĩ " + std::to_string(i % 300);
            else if (column == "musicAlbum")
                value = "Album " + std::to_string(i % 400);
            else if (column == "musicBitrate")
                value = "320";
            else if (column == "localUrl")
                value = "mp3/" + std::to_string(100000 + i) + ".mp3";
            else if (column == "localImg")
                value = image;
            song.bind(index++, value);
        }
        song.exec();
        song.reset();
    }
    SQLite::Statement playlist(db, "INSERT INTO \"Playlist\" (\"name\") VALUES (?)");
    SQLite::Statement link(db, "INSERT INTO \"PlaylistDetail\" (\"playlist_id\", \"song_id\") VALUES (?, ?)");
    for (int p = 1; p <= playlists; ++p) {
        playlist.bind(1, "Playlist " + std::to_string(p));
        playlist.exec();
        playlist.reset();
        for (int s = 0; s < kSongsPerPlaylist; ++s) {
            link.bind(1, std::to_string(p));  // the id as the text the app writes
            link.bind(2, static_cast<int64_t>((p * 37 + s * 101) % songs + 1));
            link.exec();
            link.reset();
        }
    }
    transaction.commit();
    return folder;
}

// A data folder whose library's history holds `plays` songs played online, each row as full as a song's
// listen information makes it (its links, album, composer, lyric and cover fields); made once.
fs::path history(int plays) {
    const fs::path folder = benchFolder() / ("history-" + std::to_string(plays));
    lvt::bench::QuietConsole quiet;
    if (!newLibrary(folder))
        return folder;
    const auto& schema = lvt::SongHistoryService::schema();
    SQLite::Database db(libraryFile().string(), SQLite::OPEN_READWRITE);
    SQLite::Transaction transaction(db);
    SQLite::Statement play(db, "INSERT INTO \"SongHistory\" (" + schema.valueColumns() + ") VALUES (" +
                                   schema.placeholders() + ")");
    const std::string lyric(600, 'l');
    for (int i = 0; i < plays; ++i) {
        const std::string id = std::to_string(200000 + i);
        int index = 1;
        for (const std::string& column : schema.columnArr()) {
            if (column == "id")
                continue;
            if (column == "song_id" || column == "isOnlineSong")
                play.bind(index++, static_cast<int64_t>(column == "song_id" ? 200000 + i : 1));
            else if (column == "catId")
                play.bind(index++, "2");
            else if (column == "musicId")
                play.bind(index++, id);
            else if (column == "musicTitle")
                play.bind(index++, "Bài hát đã nghe số " + std::to_string((i * 7919) % 100000));
            else if (column == "musicArtist")
                play.bind(index++, "Ca sĩ " + std::to_string(i % 300));
            else if (column == "musicLyric")
                play.bind(index++, lyric);
            else
                play.bind(index++, "https://media.example.invalid/" + column + "/" + id + "/320.mp3");
        }
        play.exec();
        play.reset();
    }
    transaction.commit();
    return folder;
}

// The process's resident bytes.
double residentBytes() {
    std::ifstream statm("/proc/self/statm");
    long pages = 0, resident = 0;
    statm >> pages >> resident;
    return static_cast<double>(resident) * static_cast<double>(::sysconf(_SC_PAGESIZE));
}

// The app's window.
const std::shared_ptr<UIWindow>& window() {
    static auto shared = make<UIWindow>(CGRect{0, 0, 375, 667});
    return shared;
}

// The window holding a navigation controller, as the app's.
std::shared_ptr<UINavigationController> navigation() {
    auto nav = make<UINavigationController>(make<UIViewController>());
    window()->setRootViewController(nav);
    window()->makeKeyAndVisible();
    return nav;
}

// Pushes `screen`, lets every loading turn run, lays the window out and draws its frame at scale 2; the
// processor seconds it took (after `measure`, when given, has looked at the screen open), the screen taken
// off again.
double opened(const std::shared_ptr<UIViewController>& screen, const std::function<bool()>& loaded,
              const std::function<void()>& measure = {}) {
    lvt::bench::QuietConsole quiet;
    auto nav = navigation();
    auto& loop = Foundation::RunLoop::main();
    const double seconds = lvt::bench::cpuSeconds([&] {
        nav->pushViewController(screen, false);
        loop.runUntilIdle();
        window()->layoutIfNeeded();
        benchmark::DoNotOptimize(window()->snapshot(2));
    });
    const bool ok = loaded();
    if (measure)
        measure();
    nav->popViewController(false);
    loop.runUntilIdle();
    return ok ? seconds : -1;
}

// The songs page of "Nhạc trong máy" holds `songs` rows.
std::function<bool()> songPageHolds(const std::shared_ptr<lvt::SongInDeviceViewController>& screen,
                                    std::size_t songs) {
    return [screen, songs] {
        if (screen->tabViewController.empty())
            return false;
        auto page = std::dynamic_pointer_cast<lvt::TabSongViewController>(screen->tabViewController[0]);
        return page && page->songEntityArray.size() == songs;
    };
}

double deviceSongs(int count, double* grownBytes = nullptr) {
    openOn(library("songs-" + std::to_string(count), count, 0));
    Foundation::FreedMemory::returnNow();
    const double before = residentBytes();
    auto screen = make<lvt::SongInDeviceViewController>();
    const std::size_t rows = static_cast<std::size_t>(count - (count + 9) / 10);
    return opened(screen, songPageHolds(screen, rows), [&] {
        if (grownBytes)
            *grownBytes = residentBytes() - before;
    });
}

double largeDeviceSongs() {
    return deviceSongs(kLargeLibrary);
}

double smallDeviceSongs() {
    return deviceSongs(kSmallLibrary);
}

// The memory the 5,000 songs' screen adds, in megabytes (the measure's unit).
double deviceSongsMemory() {
    double grown = 0;
    if (deviceSongs(kLargeLibrary, &grown) < 0)
        return std::nan("");
    return grown / (1024.0 * 1024.0);
}

// Opens the history's song chooser over `plays` songs as the library page's edit button does, until its
// rows are loaded and its first frame is drawn; the processor seconds it took. With `openBytes` and
// `keptBytes`, the resident memory it added while open and what stayed once it had closed.
double historyChooser(int plays, double* openBytes = nullptr, double* keptBytes = nullptr) {
    openOn(history(plays));
    lvt::bench::QuietConsole quiet;
    auto nav = navigation();
    auto& loop = Foundation::RunLoop::main();
    loop.runUntilIdle();
    Foundation::FreedMemory::returnNow();
    const double before = residentBytes();
    auto chooser = make<lvt::PopupRemoveMultipleSongViewController>();
    chooser->songPageDevice = lvt::SongPageDevice::history;
    const double seconds = lvt::bench::cpuSeconds([&] {
        nav->present(chooser, false);
        loop.runUntilIdle();
        window()->layoutIfNeeded();
        benchmark::DoNotOptimize(window()->snapshot(2));
    });
    const bool loaded = chooser->rows.size() == static_cast<std::size_t>(plays);
    if (openBytes)
        *openBytes = residentBytes() - before;
    chooser->btnBackTouchUpInside(*chooser->btnBack.lock());
    chooser.reset();
    // The closing slide runs on the app's clock.
    for (int i = 0; i < 20; ++i)
        loop.advance(0.05);
    loop.runUntilIdle();
    if (keptBytes)
        *keptBytes = residentBytes() - before;
    const bool closed = !nav->presentedViewController();
    return loaded && closed ? seconds : -1;
}

double largeHistoryChooser() {
    return historyChooser(kLargeHistory);
}

double smallHistoryChooser() {
    return historyChooser(kSmallHistory);
}

// The memory the chooser over 20,000 songs adds while open, respectively keeps once closed, in megabytes.
double historyChooserMemory(bool open) {
    double opened = 0, kept = 0;
    if (historyChooser(kLargeHistory, &opened, &kept) < 0)
        return std::nan("");
    return (open ? opened : kept) / (1024.0 * 1024.0);
}

double playlistsPage(int count) {
    openOn(library("playlists-" + std::to_string(count), 400, count));
    auto screen = make<lvt::PlaylistOfflineViewController>();
    return opened(screen, [screen, count] {
        return screen->playlistArrayEntity.size() == static_cast<std::size_t>(count) &&
               screen->playlistArrayEntity.front()->num_song == kSongsPerPlaylist;
    });
}

double largePlaylists() {
    return playlistsPage(kLargePlaylists);
}

double smallPlaylists() {
    return playlistsPage(kSmallPlaylists);
}

}  // namespace

int main(int argc, char** argv) {
    Foundation::RunLoop::main().useVirtualClock(0);
    lvt::bench::add(
        {"library: \"Nhạc trong máy\" of 5,000 songs against 50", largeDeviceSongs, smallDeviceSongs, 3});
    lvt::bench::Comparison memory{
        "library: memory \"Nhạc trong máy\" of 5,000 songs adds", deviceSongsMemory, {}, 40};
    memory.unit = "MB";
    lvt::bench::add(memory);
    lvt::bench::add(
        {"library: playlists page of 1,000 playlists of 40 against 50", largePlaylists, smallPlaylists, 4});
    lvt::bench::add({"library: history's song chooser of 20,000 songs against 200", largeHistoryChooser,
                     smallHistoryChooser, 4});
    lvt::bench::Comparison chooserOpen{"library: memory the history's chooser of 20,000 songs adds",
                                       [] { return historyChooserMemory(true); },
                                       {},
                                       10};
    chooserOpen.unit = "MB";
    lvt::bench::add(chooserOpen);
    lvt::bench::Comparison chooserClosed{"library: memory the history's chooser of 20,000 keeps once closed",
                                         [] { return historyChooserMemory(false); },
                                         {},
                                         3};
    chooserClosed.unit = "MB";
    lvt::bench::add(chooserClosed);
    const int status = lvt::bench::runMain(argc, argv);
    std::error_code error;
    fs::remove_all(benchFolder(), error);
    return status;
}
