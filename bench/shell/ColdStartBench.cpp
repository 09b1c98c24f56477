// From nothing to the home data in the main pager's pages: the application delegate's launch (window,
// drawer, swipe navigation, main pager, overlay, push and analytics set-up), the main pager's first
// appearance and its three requests to the local stub, each reply mapped and handed to its pages. Beside
// it, the same three fetches with bare libcurl (in parallel, as the pager sends them). The cold start ends
// when the last page has its data.
//
// Each run is one fresh process of this program (so the cold start meets code, fonts and caches as a
// launched app does), against the stub in the parent process, which has answered the three requests once
// before either side is timed. Both sides have initialised the transfer library before their clock starts.
//
// Each pair runs twice: with the stub holding every reply for 20 ms, still far quicker than a phone's
// mobile network, so that the app's launch and layout overlap a wait as they do on a phone (the goal:
// at most 1.5 times the bare fetches), and with the stub answering at once (loopback, where the app's
// own work is nearly all there is to time; recorded).

#include <benchmark/benchmark.h>

#include <curl/curl.h>
#include "Comparison.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <unistd.h>

#include "foundation/BuildSettings.h"
#include "foundation/FileManager.h"
#include "foundation/RunLoop.h"
#include "service-stub/ServiceStub.h"
#include "shell/AppDelegate.h"
#include "shell/MainViewController.h"
#include "shell/ShellFactory.h"
#include "shell/TabAlbumNewViewControllerBase.h"
#include "shell/TabHomeViewControllerBase.h"
#include "shell/TabSongNewViewControllerBase.h"
#include "shell/TabTopicViewControllerBase.h"
#include "uikit/UIApplication.h"

namespace {

namespace fs = std::filesystem;

// What a run of this program is for, and where the stub is (set by the parent for its children).
constexpr const char* kRoleVariable = "LVT_BENCH_ROLE";
constexpr const char* kBaseVariable = "LVT_BENCH_STUB";

lvt::stub::ServiceStub& stub() {
    static auto instance = [] {
        lvt::stub::ServiceStub::Options options;
        options.catalogue = LVT_STUB_CATALOGUE;
        auto s = std::make_unique<lvt::stub::ServiceStub>(options);
        if (!s->start())
            std::abort();
        return s;
    }();
    return *instance;
}

using Clock = std::chrono::steady_clock;

// A page that only notes when its data arrived.
template <class Base>
struct Page : UIKit::UIViewController, Base {
    std::optional<Clock::time_point> loadedAt;
    void onloadDataFinish(const std::shared_ptr<lvt::HomeEntity>&) override { noteLoaded(); }
    void onloadDataFinish(const std::vector<std::shared_ptr<lvt::TopicEntity>>&) override { noteLoaded(); }
    void noteLoaded() {
        if (!loadedAt)
            loadedAt = Clock::now();
    }
};

// The app's cold start against the stub at `base`, in seconds; nothing when the pages got no data.
std::optional<double> coldStart(const std::string& base) {
    const fs::path folder = fs::temp_directory_path() / ("lvt-bench-shell-" + std::to_string(getpid()));
    fs::remove_all(folder);
    fs::create_directories(folder);
    Foundation::FileManager::defaultManager().setDataFolder(folder);
    // The shipped fonts and images are found as the installed app finds them: beside the program.
    Foundation::BuildSettings::shared().set("api_base_url", base + "api/");
    Foundation::BuildSettings::shared().set("static_host", base);
    std::shared_ptr<Page<lvt::TabHomeViewControllerBase>> home;
    std::shared_ptr<Page<lvt::TabTopicViewControllerBase>> topics;
    std::shared_ptr<Page<lvt::TabAlbumNewViewControllerBase>> albums;
    std::shared_ptr<Page<lvt::TabSongNewViewControllerBase>> songs;
    auto& factory = lvt::ShellFactory::shared();
    factory.tabHomeViewController = [&](const auto&, auto) {
        return home = UIKit::make<Page<lvt::TabHomeViewControllerBase>>();
    };
    factory.tabTopicViewController = [&](const auto&, auto) {
        return topics = UIKit::make<Page<lvt::TabTopicViewControllerBase>>();
    };
    factory.tabAlbumNewViewController = [&](const auto&, auto) {
        return albums = UIKit::make<Page<lvt::TabAlbumNewViewControllerBase>>();
    };
    factory.tabSongNewViewController = [&](const auto&, auto) {
        return songs = UIKit::make<Page<lvt::TabSongNewViewControllerBase>>();
    };

    const auto start = Clock::now();
    lvt::AppDelegate::registerInterfaceFiles();
    Foundation::RunLoop::main().async([] { Foundation::RunLoop::main().stop(); });
    UIKit::UIApplicationMain(
        0, nullptr, [] { return UIKit::make<lvt::AppDelegate>(); });
    const bool done = Foundation::RunLoop::main().runUntil(
        [&] { return home && home->loadedAt && topics->loadedAt && albums->loadedAt && songs->loadedAt; },
        30);
    fs::remove_all(folder);
    if (!done)
        return std::nullopt;
    // Up to the moment the last page got its data, not to whatever the loop ran after it.
    const auto end = std::max({*home->loadedAt, *topics->loadedAt, *albums->loadedAt, *songs->loadedAt});
    return std::chrono::duration<double>(end - start).count();
}

size_t discard(char*, size_t size, size_t count, void*) {
    return size * count;
}

// The three fetches the main pager sends, in parallel, each on a connection of its own.
void fetchThree(const std::string& base) {
    const std::vector<std::string> urls = {base + "api/home", base + "api/album.php?return=json",
                                           base + "api/chu-de/danh-sach-chu-de"};
    CURLM* multi = curl_multi_init();
    std::vector<CURL*> easies;
    for (const auto& url : urls) {
        CURL* easy = curl_easy_init();
        curl_easy_setopt(easy, CURLOPT_URL, url.c_str());
        curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, discard);
        curl_multi_add_handle(multi, easy);
        easies.push_back(easy);
    }
    int running = 0;
    do {
        curl_multi_perform(multi, &running);
        if (running)
            curl_multi_poll(multi, nullptr, 0, 100, nullptr);
    } while (running);
    for (CURL* easy : easies) {
        curl_multi_remove_handle(multi, easy);
        curl_easy_cleanup(easy);
    }
    curl_multi_cleanup(multi);
}

double bareFetches(const std::string& base) {
    const auto start = Clock::now();
    fetchThree(base);
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// One run of `role` in a fresh process of this program; its time in seconds, or nothing if it failed.
std::optional<double> runChild(const std::string& role) {
    // The values are this program's own: its role names and the stub's loopback address.
    const std::string command = std::string(kRoleVariable) + "=" + role + " " + kBaseVariable + "=" +
                                stub().baseUrl() + " '" + fs::read_symlink("/proc/self/exe").string() + "'";
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr)
        return std::nullopt;
    double seconds = 0;
    const bool read = std::fscanf(pipe, "%lf", &seconds) == 1;
    const int status = pclose(pipe);
    if (!read || status != 0)
        return std::nullopt;
    return seconds;
}

void answerAfter(std::int64_t milliseconds) {
    stub().clearFaults();
    if (milliseconds > 0)
        stub().setFault("", "*", lvt::stub::Fault::delay(static_cast<double>(milliseconds) / 1000));
}

// One run of `role` in a fresh process against the stub answering after `delay` milliseconds.
double timedChild(const std::string& role, std::int64_t delay) {
    answerAfter(delay);
    return runChild(role).value_or(-1);
}

}  // namespace

int main(int argc, char** argv) {
    curl_global_init(CURL_GLOBAL_DEFAULT);
    if (const char* role = std::getenv(kRoleVariable)) {
        const char* base = std::getenv(kBaseVariable);
        if (base == nullptr)
            return 2;
        const std::string which = role;
        const std::optional<double> seconds = which == "app"    ? coldStart(base)
                                              : which == "bare" ? std::optional(bareFetches(base))
                                                                : std::nullopt;
        if (!seconds)
            return 1;
        std::printf("%.9f\n", *seconds);
        // The app's objects and threads stay as they are: the process ends here.
        std::fflush(stdout);
        std::_Exit(0);
    }
    // The stub answers its first requests before either side is timed.
    fetchThree(stub().baseUrl());
    for (const std::int64_t delay : {20, 0}) {
        lvt::bench::add({"cold start to the home data, replies after " + std::to_string(delay) + " ms",
                         [delay] { return timedChild("app", delay); },
                         [delay] { return timedChild("bare", delay); }, delay > 0 ? 1.5 : 0});
    }
    const int status = lvt::bench::runMain(argc, argv);
    stub().stop();
    curl_global_cleanup();
    return status;
}
