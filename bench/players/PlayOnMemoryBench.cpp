// What a long listening session costs in memory: the whole app (every screen in the shell's slots) in this
// process against its own local stub (keeping no requests, as the app's does), signed out, the new songs
// of the home page played on from the first, each song and its pre-roll ad played to its end on the
// app's clock (each song sought to its last second and a half), sound going to the null output. Songs are
// counted as the player takes a new listen reply.
//
// The warm-up plays the first 50 songs (the catalogue's new songs over and over: the caches and the
// allocator's pools fill); each run then plays 50 more and its figure is the growth of the process's
// resident set over them, in megabytes, scaled to 200 songs (four times it). Goal: at most 2 MB (200 of
// the catalogue's half-minute songs are about two hours of listening: flat, give or take the allocator's
// pages). A run of 50 keeps the whole program to a few minutes, as each song costs its decoding and
// drawing in real time. Printed beside it: the growth of the bytes the allocator holds in use over each
// run (what the program keeps, without the allocator's spare pages). $LVT_BENCH_SONGS plays another
// number of songs a run (the warm-up too), to look closer; the figure is still scaled to 200.
//
// Then downloaded songs, each played once: small files of their own (the sample song with its artwork,
// under a name of its own) with a stored cover of 600 x 600 pixels, as many rows of the local library,
// played on with "next" in the open player as soon as each plays, the window's picture drawn as the
// desktop window draws it (whole at first, then where its layers changed) once each song plays. The
// catalogue's songs repeat; these do not, so that what each new song leaves behind adds up. The warm-up
// plays 300 of them; each run 300 more, and its figure is the growth of the process's private memory
// (its resident set) over them. Goal: at most 10 MB. $LVT_BENCH_DOWNLOADS plays another number of them a
// run (the warm-up too), to look closer with a heap profiler.

#include <malloc.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "AppScreens.h"
#include "Comparison.h"
#include "ScreenActions.h"
#include "WindowPicture.h"
#include "avfoundation/AudioSink.h"
#include "avfoundation/NullAudioSink.h"
#include "coregraphics/CGImage.h"
#include "database/OfflineSongService.h"
#include "engine/AudioPlayer.h"
#include "foundation/BuildSettings.h"
#include "foundation/FileManager.h"
#include "foundation/RunLoop.h"
#include "players/PlayerMp3ViewController.h"
#include "quartzcore/CALayerChanges.h"
#include "service-stub/ServiceStub.h"
#include "service/GlobalEntity.h"
#include "service/model/HomeEntity.h"
#include "service/model/HomeEntityData.h"
#include "shell/AppDelegate.h"
#include "shell/MainViewController.h"
#include "uikit/UIApplication.h"
#include "uikit/UIColor.h"
#include "uikit/UIWindow.h"

namespace {

namespace fs = std::filesystem;

// The resident set of this process, in megabytes.
double residentMegabytes() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmRSS:", 0) == 0)
            return std::atof(line.c_str() + 6) / 1024;
    return -1;
}

// The bytes the allocator holds in use, in megabytes.
double inUseMegabytes() {
    const struct mallinfo2 info = ::mallinfo2();
    return static_cast<double>(info.uordblks + info.hblkhd) / (1024 * 1024);
}

struct Session {
    std::unique_ptr<lvt::stub::ServiceStub> stub;
    std::shared_ptr<lvt::MainViewController> screen;
    std::shared_ptr<lvt::PlayerMp3ViewController> player;
    const void* reply = nullptr;      // the listen reply of the song counted last
    int stalls = 0;                   // songs that stayed at their end and were moved on from
    std::vector<double> inUseGrowth;  // megabytes, by run (the warm-up first)
    bool failed = false;
    std::vector<std::shared_ptr<lvt::SongEntity>> downloads;  // every downloaded song, in playing order
    std::size_t downloadsPlayed = 0;
    const void* downloadItem = nullptr;  // the player's item of the downloaded song counted last
    bool downloadsFailed = false;
    fs::path folder;  // the app's data folder, removed at the end
    // The window's picture as the desktop window keeps it.
    QuartzCore::CALayerChanges changes;
    std::unique_ptr<CoreGraphics::CGContext> frame;
    std::unique_ptr<CoreGraphics::CGContext> pieces;
};

Session& session() {
    static Session s;
    return s;
}

bool launch() {
    auto& s = session();
    const fs::path folder = fs::temp_directory_path() / ("lvt-bench-play-on-" + std::to_string(::getpid()));
    fs::remove_all(folder);
    fs::create_directories(folder);
    s.folder = folder;
    Foundation::FileManager::defaultManager().setDataFolder(folder);
    lvt::stub::ServiceStub::Options options;
    options.catalogue = LVT_STUB_CATALOGUE;
    options.keepRequests = false;
    s.stub = std::make_unique<lvt::stub::ServiceStub>(options);
    if (!s.stub->start())
        return false;
    Foundation::BuildSettings::shared().set("api_base_url", s.stub->apiBaseUrl());
    Foundation::BuildSettings::shared().set("static_host", s.stub->baseUrl());
    AVFoundation::AudioSink::setDefaultFactory(
        [] { return std::make_shared<AVFoundation::NullAudioSink>(); });
    lvt::AppScreens::install();
    auto& loop = Foundation::RunLoop::main();
    loop.async([&loop] { loop.stop(); });
    UIKit::UIApplicationMain(0, nullptr, [] { return UIKit::make<lvt::AppDelegate>(); });
    auto app = lvt::AppDelegate::shared();
    if (!app || !app->mainViewController)
        return false;
    s.screen = app->mainViewController;
    if (!loop.runUntil([&] { return s.screen->homeReply() != nullptr; }, 30))
        return false;
    s.player =
        std::dynamic_pointer_cast<lvt::PlayerMp3ViewController>(lvt::BaseViewController::sharedPlayerMp3());
    const auto& home = s.screen->homeReply();
    if (!s.player || !home->data || !home->data->musicNewHome || home->data->musicNewHome->empty())
        return false;
    lvt::GlobalEntity::setMusicRandom(false);
    lvt::GlobalEntity::setMusicRepeat(0);  // on through the list, the first after the last
    const auto& songs = *home->data->musicNewHome;
    s.screen->playSong(songs.front(), lvt::ListentType::clickItemHavePlaylist, songs, true, true);
    return true;
}

// Plays on until `count` more songs have started: each moment the app waits on the loop in real time
// for its replies and decoders, then its clock moves on half a second. False when the songs stop
// coming.
bool playOn(int count) {
    auto& s = session();
    auto& loop = Foundation::RunLoop::main();
    int started = 0;
    int idle = 0;
    while (started < count) {
        loop.runUntil([] { return false; }, 0.002);
        auto& audio = *s.player->playerAudio;
        // A playing song goes to its last second and a half at once, which then plays on the app's clock: its
        // end, and the next song's start, come as they do after the whole song.
        if (audio.state().is(lvt::AudioPlayerState::Kind::playing)) {
            const auto duration = audio.itemDurationSeconds();
            const auto elapsed = audio.itemElapsedSeconds();
            if (duration && elapsed && *duration - *elapsed > 2.5)
                audio.seek(*duration - 1.5);
        }
        loop.advance(0.5);
        const void* reply = s.player->songListenEntity.get();
        if (reply != nullptr && reply != s.reply) {
            s.reply = reply;
            ++started;
            idle = 0;
        } else if (++idle == 60) {
            // Thirty seconds of the app's clock without a new song: a song that stays at its end (its
            // decoder's end not heard) is moved on from as a listener would, with the next button.
            ++s.stalls;
            s.screen->next();
        } else if (idle > 600) {
            return false;
        }
    }
    return true;
}

// Draws the window's picture as the desktop window does at scale 2: whole the first time, then again
// where its layers changed since the last look.
void drawWindow() {
    auto& s = session();
    const auto window = lvt::ScreenActions::window();
    if (!window || !window->layer())
        return;
    auto changed = s.changes.take(*window->layer());
    if (!s.frame || s.frame->size() != window->bounds().size) {
        s.frame = std::make_unique<CoreGraphics::CGContext>(window->bounds().size, 2);
        window->render(*s.frame);
    } else if (!changed.empty()) {
        lvt::WindowPicture::repaint(*window, std::move(changed), s.changes.blurReach(), *s.frame, s.pieces);
    }
}

// `count` downloaded songs of their own, each a copy of the sample song under its own name with a cover
// file of its own, stored as rows of the local library.
bool storeDownloads(int count) {
    auto& s = session();
    const fs::path documents = Foundation::FileManager::defaultManager().documentsDirectory();
    fs::create_directories(documents / "mp3");
    fs::create_directories(documents / "images");
    for (int i = 0; i < count; ++i) {
        const std::string name = "download-" + std::to_string(i);
        std::error_code error;
        fs::copy_file(LVT_SAMPLE_SONG, documents / "mp3" / (name + ".mp3"),
                      fs::copy_options::overwrite_existing, error);
        const auto colour = UIKit::UIColor((i % 97) / 97.0, (i % 31) / 31.0, 0.5, 1).cgColor();
        if (error || !CoreGraphics::CGImageWritePNG(*CoreGraphics::CGImage::filled(600, 600, colour),
                                                    documents / "images" / (name + ".png")))
            return false;
        lvt::SongEntity song;
        song.musicId = std::to_string(900000 + i);
        song.musicTitle = "Bài tải về " + std::to_string(i);
        song.musicArtist = "Ca sĩ " + std::to_string(i % 50);
        song.musicAlbum = "Album " + std::to_string(i % 70);
        song.musicBitrate = "128";
        song.catId = "2";
        song.localUrl = "mp3/" + name + ".mp3";
        song.localImg = "images/" + name + ".png";
        const auto id = lvt::OfflineSongService::shared()->insert(song);
        if (!id)
            return false;
    }
    Foundation::RunLoop::main().runUntilIdle();
    s.downloads = lvt::OfflineSongService::shared()->getDownloadedSongs();
    // In the order stored (the library lists them by title).
    std::sort(s.downloads.begin(), s.downloads.end(),
              [](const auto& a, const auto& b) { return std::stoi(a->musicId) < std::stoi(b->musicId); });
    return static_cast<int>(s.downloads.size()) == count;
}

// Plays the next `count` downloaded songs, none played before, with "next" as soon as each plays; false
// when one does not come to play.
bool playDownloadsOn(int count) {
    auto& s = session();
    auto& loop = Foundation::RunLoop::main();
    if (s.downloadsPlayed + static_cast<std::size_t>(count) > s.downloads.size())
        return false;
    const lvt::SongList list(s.downloads.begin() + static_cast<std::ptrdiff_t>(s.downloadsPlayed),
                             s.downloads.begin() + static_cast<std::ptrdiff_t>(s.downloadsPlayed + count));
    s.screen->playSong(list.front(), lvt::ListentType::clickItemHavePlaylist, list, true, true);
    for (int played = 0; played < count; ++played) {
        // A new item of the player's, playing (the one before it never counts twice).
        const bool playing = loop.runUntil(
            [&] {
                loop.advance(0.01);
                const void* item = s.player->playerItem.get();
                return item != nullptr && item != s.downloadItem &&
                       s.player->playerAudio->state().is(lvt::AudioPlayerState::Kind::playing);
            },
            10);
        if (!playing)
            return false;
        s.downloadItem = s.player->playerItem.get();
        ++s.downloadsPlayed;
        drawWindow();
        if (played + 1 < count)
            s.screen->next();
    }
    return true;
}

// The growth of the resident set over `songs` downloaded songs, in megabytes, or NaN when one did not
// play.
double downloadsGrowthOver(int songs) {
    auto& s = session();
    Foundation::RunLoop::main().runUntilIdle();
    const double resident = residentMegabytes();
    if (s.downloadsFailed || !playDownloadsOn(songs)) {
        s.downloadsFailed = true;
        return std::nan("");
    }
    return residentMegabytes() - resident;
}

// The growth of the resident set over a run of songs, in megabytes, or NaN when the songs stopped. The
// growth of the bytes in use is added up beside it.
double growthOver(int songs) {
    auto& s = session();
    const double resident = residentMegabytes();
    const double inUse = inUseMegabytes();
    if (s.failed || !playOn(songs)) {
        s.failed = true;
        return std::nan("");
    }
    s.inUseGrowth.push_back(inUseMegabytes() - inUse);
    return residentMegabytes() - resident;
}

}  // namespace

int main(int argc, char** argv) {
    if (!launch()) {
        std::fprintf(stderr, "bench_play_on: the app did not start playing against the stub\n");
        return 1;
    }
    // A quick run checks that the songs go on; a measure plays the session's first hours first.
    const int songs = std::max(1, lvt::bench::quick()              ? 3
                                  : std::getenv("LVT_BENCH_SONGS") ? std::atoi(std::getenv("LVT_BENCH_SONGS"))
                                                                   : 50);
    lvt::bench::add({"resident set growth over 200 songs played on",
                     [songs] { return growthOver(songs) * 200 / songs; },
                     {},
                     2,
                     5,
                     "MB"});
    // The downloaded songs: a warm-up and the runs, each of songs not played before.
    const int downloads = lvt::bench::quick() ? 3
                          : std::getenv("LVT_BENCH_DOWNLOADS")
                              ? std::max(1, std::atoi(std::getenv("LVT_BENCH_DOWNLOADS")))
                              : 300;
    const int runs =
        lvt::bench::quick()
            ? 2
            : std::max(5, std::getenv("LVT_BENCH_RUNS") ? std::atoi(std::getenv("LVT_BENCH_RUNS")) : 0);
    if (!storeDownloads(downloads * (runs + 1))) {
        std::fprintf(stderr, "bench_play_on: the downloaded songs could not be stored\n");
        return 1;
    }
    lvt::bench::add({"private memory growth over 300 distinct downloaded songs played on with next",
                     [downloads] { return downloadsGrowthOver(downloads); },
                     {},
                     10,
                     5,
                     "MB"});
    const int status = lvt::bench::runMain(argc, argv);
    std::printf("bytes in use growth by run of %d songs (the warm-up first), MB:", songs);
    for (double growth : session().inUseGrowth)
        std::printf(" %.2f", growth);
    std::printf("\n");
    if (session().stalls > 0)
        std::printf("songs that stayed at their end and were moved on from with the next button: %d\n",
                    session().stalls);
    session().player->playerAudio->stop();
    session().stub->stop();
    std::error_code error;
    fs::remove_all(session().folder, error);
    return status;
}
