// From nothing to the home data in the main pager's pages: the application delegate's launch (window,
// drawer, swipe navigation, main pager, overlay, push and analytics set-up), the main pager's first
// appearance and its three requests to the local stub, each reply mapped and handed to its pages. Beside
// it, the same three fetches with bare libcurl (in parallel, as the pager sends them). One run each; the
// ratio is printed at the end. The stub and the transfer library have answered the three requests once
// before either side is timed; the cold start ends when the last page has its data.

#include <benchmark/benchmark.h>
#include <curl/curl.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "foundation/BuildSettings.h"
#include "foundation/Bundle.h"
#include "foundation/FileManager.h"
#include "foundation/ProcessReset.h"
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
    void onloadDataFinish(const std::any&) override {
        if (!loadedAt)
            loadedAt = Clock::now();
    }
};

double coldStartSeconds = 0;
double bareSeconds = 0;

void ColdStartToHomeData(benchmark::State& state) {
    for (auto _ : state) {
        Foundation::ProcessReset::resetAll();
        const fs::path folder = fs::temp_directory_path() / ("lvt-bench-shell-" + std::to_string(getpid()));
        fs::remove_all(folder);
        fs::create_directories(folder);
        Foundation::FileManager::defaultManager().setDataFolder(folder);
        // The shipped fonts and images, as the installed app finds them beside itself.
        Foundation::Bundle::main().setResourcePath(LVT_RESOURCES);
        Foundation::BuildSettings::shared().set("api_base_url", stub().apiBaseUrl());
        Foundation::BuildSettings::shared().set("static_host", stub().baseUrl());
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
        UIKit::UIApplicationMain(0, nullptr, [] { return UIKit::make<lvt::AppDelegate>(); });
        const bool done = Foundation::RunLoop::main().runUntil(
            [&] { return home && home->loadedAt && topics->loadedAt && albums->loadedAt && songs->loadedAt; },
            30);
        if (!done) {
            state.SkipWithError("the pages got no data");
            continue;
        }
        // Up to the moment the last page got its data, not to whatever the loop ran after it.
        const auto end = std::max({*home->loadedAt, *topics->loadedAt, *albums->loadedAt, *songs->loadedAt});
        coldStartSeconds = std::chrono::duration<double>(end - start).count();
        state.SetIterationTime(coldStartSeconds);
    }
}

size_t discard(char*, size_t size, size_t count, void*) {
    return size * count;
}

// The three fetches the main pager sends, in parallel, each on a connection of its own.
void fetchThree() {
    const std::vector<std::string> urls = {stub().apiBaseUrl() + "home",
                                           stub().apiBaseUrl() + "album.php?return=json",
                                           stub().apiBaseUrl() + "chu-de/danh-sach-chu-de"};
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

void BareLibcurlFetches(benchmark::State& state) {
    for (auto _ : state) {
        const auto start = Clock::now();
        fetchThree();
        bareSeconds = std::chrono::duration<double>(Clock::now() - start).count();
        state.SetIterationTime(bareSeconds);
    }
}

BENCHMARK(ColdStartToHomeData)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BareLibcurlFetches)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    curl_global_init(CURL_GLOBAL_DEFAULT);
    // The stub and the transfer library answer their first requests before either side is timed, so
    // that both sides meet them warm.
    fetchThree();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (bareSeconds > 0)
        std::cout << "cold start / bare fetches: " << coldStartSeconds / bareSeconds << "\n";
    stub().stop();
    curl_global_cleanup();
    return 0;
}
