// Local covers as a list shows them: 40 downloaded songs, each with a stored cover of 3,000 x 3,000
// pixels (as large as the artwork in music files gets), bound as the rows that show them do (a cover of
// 56 points at the screen's scale of 2): the first eight rows, then one row more at a time to the end, a
// frame's time (16 ms) between rows, the list's eight views reused in turn. The figure is the main
// thread's longest stall in milliseconds: the longest binding of a row, or the longest turn of the main
// loop that takes the decoded covers (the frame's drawing is left out). Goal: at most 8 ms, half a
// frame.
//
// Beside it, recorded with no goal, the same list with each cover read and decoded on the main thread as
// the row is bound, as covers were read before they went to the image loader's work queue.

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "Comparison.h"
#include "QuietConsole.h"
#include "coregraphics/CGImage.h"
#include "foundation/FileManager.h"
#include "foundation/RunLoop.h"
#include "imageloader/RemoteImageLoader.h"
#include "service/model/SongEntity.h"
#include "shell/Service.h"
#include "uikit/UIColor.h"
#include "uikit/UIImageView.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr int kSongs = 40;
constexpr int kRowsShown = 8;
constexpr double kCoverPoints = 56;

fs::path benchFolder() {
    return fs::temp_directory_path() / ("lvt-bench-covers-" + std::to_string(::getpid()));
}

// The covers' files (made once) and the songs naming them.
const std::vector<lvt::SongEntity>& songs(int side) {
    static std::vector<lvt::SongEntity> list;
    if (!list.empty())
        return list;
    const fs::path images = Foundation::FileManager::defaultManager().documentsDirectory() / "images";
    fs::create_directories(images);
    for (int i = 0; i < kSongs; ++i) {
        const auto colour = UIKit::UIColor(i / double(kSongs), 0.3, 1 - i / double(kSongs), 1).cgColor();
        const std::string name = "images/" + std::to_string(i) + ".png";
        CoreGraphics::CGImageWritePNG(*CoreGraphics::CGImage::filled(side, side, colour),
                                      images / (std::to_string(i) + ".png"));
        lvt::SongEntity song;
        song.isOnline = false;
        song.musicTitle = "Bài hát " + std::to_string(i);
        song.localImg = name;
        song.localCover = lvt::LocalCover::file;
        list.push_back(std::move(song));
    }
    return list;
}

double millisecondsOf(const std::function<void()>& work) {
    const auto start = Clock::now();
    work();
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// The list shown and scrolled to its end with `bind` binding a row; the longest stall in milliseconds.
double longestStall(const std::function<void(const lvt::SongEntity&, const lvt::Service::ImageView&)>& bind) {
    lvt::bench::QuietConsole quiet;
    // A fresh cache: every cover is decoded again.
    ImageLoader::RemoteImageLoader::shared()->memoryCache().removeAll();
    auto& loop = Foundation::RunLoop::main();
    std::vector<std::shared_ptr<UIKit::UIImageView>> views;
    for (int i = 0; i < kRowsShown; ++i)
        views.push_back(UIKit::make<UIKit::UIImageView>(UIKit::CGRect{0, 0, kCoverPoints, kCoverPoints}));
    const auto& list = songs(lvt::bench::quick() ? 600 : 3000);
    double longest = 0;
    const auto stall = [&](const std::function<void()>& work) {
        longest = std::max(longest, millisecondsOf(work));
    };
    // A frame's time of the main loop, each turn timed.
    const auto frame = [&] {
        const auto end = Clock::now() + std::chrono::milliseconds(16);
        while (Clock::now() < end) {
            stall([&] { loop.runUntilIdle(); });
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    };
    for (int i = 0; i < kRowsShown; ++i)
        stall([&] { bind(list[i], views[i]); });
    frame();
    for (int i = kRowsShown; i < kSongs; ++i) {
        stall([&] { bind(list[i], views[i % kRowsShown]); });
        frame();
    }
    // The last rows' covers come.
    auto loader = ImageLoader::RemoteImageLoader::shared();
    const auto giveUp = Clock::now() + std::chrono::seconds(60);
    while (loader->pendingLocalCount() > 0 && Clock::now() < giveUp)
        frame();
    for (int i = 0; i < kRowsShown; ++i)
        if (!views[i]->image() || views[i]->image()->size().width > kCoverPoints * 2)
            return -1;
    return longest;
}

double onTheWorkQueue() {
    return longestStall([](const lvt::SongEntity& song, const lvt::Service::ImageView& view) {
        lvt::Service::bindCover(song, view);
    });
}

double onTheMainThread() {
    return longestStall([](const lvt::SongEntity& song, const lvt::Service::ImageView& view) {
        view->setImage(lvt::Service::cover(song, lvt::Service::coverPixels(view)));
    });
}

}  // namespace

int main(int argc, char** argv) {
    Foundation::FileManager::defaultManager().setDataFolder(benchFolder());
    Foundation::RunLoop::main().useVirtualClock(0);
    lvt::bench::Comparison workQueue{
        "covers: longest main-thread stall, 40 rows of 3,000-pixel local covers", onTheWorkQueue, {}, 8};
    workQueue.unit = "ms";
    lvt::bench::add(workQueue);
    lvt::bench::Comparison mainThread{
        "covers: the same, each cover decoded on the main thread (before)", onTheMainThread, {}, 0, 3};
    mainThread.unit = "ms";
    lvt::bench::add(mainThread);
    const int status = lvt::bench::runMain(argc, argv);
    std::error_code error;
    fs::remove_all(benchFolder(), error);
    return status;
}
