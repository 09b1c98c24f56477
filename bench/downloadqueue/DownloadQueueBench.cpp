// Sixteen songs of 4 MB from the local stub on loopback: through the download queue, from the first add
// to the last finished event, and with bare libcurl multi writing the same files to disk, in one program,
// in wall-clock time (the transfers run on a worker thread on both sides).

#include <benchmark/benchmark.h>
#include <curl/curl.h>

#include "Comparison.h"

#include <unistd.h>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "downloadqueue/DownloadQueue.h"
#include "foundation/FileManager.h"
#include "foundation/RunLoop.h"
#include "service-stub/ServiceStub.h"

namespace {

namespace fs = std::filesystem;

constexpr int kSongs = 16;
constexpr std::size_t kSongBytes = 4 * 1024 * 1024;

// Empties the folder before every run, so neither side finds files an earlier run left. The
// process id in the path keeps two benches running at once apart.
fs::path freshFolder(const std::string& name) {
    const fs::path folder = fs::temp_directory_path() / ("lvt-bench-" + std::to_string(getpid())) / name;
    fs::remove_all(folder);
    fs::create_directories(folder);
    return folder;
}

std::string songUrl(const std::string& base, int i) {
    return base + "songs/" + std::to_string(i) + ".mp3";
}

// The counts are plain ints, so the delegate calls must arrive on the thread that tests them in
// the wait below.
class Counter : public DownloadQueue::DownloadQueueDelegate {
  public:
    void taskFinished(const DownloadQueue::TaskPtr&, std::size_t) override { ++finished; }
    void taskFailed(const Foundation::NSError&, const DownloadQueue::TaskPtr&, std::size_t) override {
        ++failed;
    }
    int finished = 0;
    int failed = 0;
};

// Gives -1 in place of a time unless all sixteen songs finished. Clearing the folder and building
// the queue stay outside the timing.
double throughTheQueue(const std::string& base) {
    const fs::path folder = freshFolder("queue");
    auto counter = std::make_shared<Counter>();
    DownloadQueue::DownloadQueue queue("vn.bench.downloads", counter, nullptr);
    const double seconds = lvt::bench::wallSeconds([&] {
        for (int i = 0; i < kSongs; ++i)
            queue.addDownloadTask(std::to_string(i) + ".mp3", songUrl(base, i), folder.string());
        // Failures count towards the end of the wait too: 15 finished and 1 failed make 16, the
        // wait ends, and the result is -1.
        Foundation::RunLoop::main().runUntil([&] { return counter->finished + counter->failed == kSongs; },
                                             120);
    });
    return counter->finished == kSongs ? seconds : -1;
}

// libcurl passes a `size` of 1, so the item count fwrite returns is also the byte count libcurl
// expects; a short write makes it abort that transfer.
std::size_t writeToFile(char* data, std::size_t size, std::size_t count, void* file) {
    return std::fwrite(data, size, count, static_cast<std::FILE*>(file));
}

double bareCurlMulti(const std::string& base) {
    const fs::path folder = freshFolder("curl");
    return lvt::bench::wallSeconds([&] {
        CURLM* multi = curl_multi_init();
        std::vector<CURL*> handles;
        std::vector<std::FILE*> files;
        for (int i = 0; i < kSongs; ++i) {
            CURL* easy = curl_easy_init();
            std::FILE* out = std::fopen((folder / (std::to_string(i) + ".mp3")).c_str(), "wb");
            // libcurl copies the URL string, so the temporary may die here. The FILE pointer below
            // is only stored, so the file must stay open until its transfer is over.
            curl_easy_setopt(easy, CURLOPT_URL, songUrl(base, i).c_str());
            curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, writeToFile);
            curl_easy_setopt(easy, CURLOPT_WRITEDATA, out);
            curl_multi_add_handle(multi, easy);
            handles.push_back(easy);
            files.push_back(out);
        }
        int running = 0;
        do {
            curl_multi_perform(multi, &running);
            // Polling sleeps until there is socket activity, at most 100 ms, instead of spinning.
            // It is skipped at zero running, so the last song's end adds no wait.
            if (running > 0)
                curl_multi_poll(multi, nullptr, 0, 100, nullptr);
        } while (running > 0);
        // Each handle leaves the multi before it is freed, and its file closes last; fclose
        // flushes the buffered tail inside the timed part.
        for (std::size_t i = 0; i < handles.size(); ++i) {
            curl_multi_remove_handle(multi, handles[i]);
            curl_easy_cleanup(handles[i]);
            std::fclose(files[i]);
        }
        curl_multi_cleanup(multi);
    });
}

}  // namespace

int main(int argc, char** argv) {
    curl_global_init(CURL_GLOBAL_DEFAULT);
    const fs::path data = freshFolder("data");
    Foundation::FileManager::defaultManager().setDataFolder(data);
    lvt::stub::ServiceStub server(lvt::stub::ServiceStub::Options{});
    if (!server.start()) {
        std::fprintf(stderr, "the stub did not start\n");
        return 1;
    }
    const std::string song(kSongBytes, 's');
    server.addRoute(lvt::stub::Route::withBody("GET", "/songs/*", song, 200, "audio/mpeg"));
    const std::string base = server.baseUrl();
    // The lambdas hold `base` by reference, so it must outlive runMain.
    lvt::bench::add({"downloads: 16 x 4 MB through the queue", [&] { return throughTheQueue(base); },
                     [&] { return bareCurlMulti(base); }, 1.25});
    const int status = lvt::bench::runMain(argc, argv);
    server.stop();
    // Removes the parent of the data, queue and curl folders in one go.
    fs::remove_all(fs::temp_directory_path() / ("lvt-bench-" + std::to_string(getpid())));
    curl_global_cleanup();
    return status;
}
