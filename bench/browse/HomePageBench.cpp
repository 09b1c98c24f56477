// The home page from a home reply's text (generated, 200 entries in each list) to the page laid out in a
// 375 x 667 window with its visible cells bound, against the bare mapping of the same text to the home
// entity. The page should take no more than three times the mapping.

#include <benchmark/benchmark.h>

#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "browse/TabHomeViewController.h"
#include "service/JsonMapper.h"
#include "service/model/HomeEntity.h"
#include "uikit/UIWindow.h"

using namespace UIKit;

namespace {

constexpr int kEntries = 200;

double pageSeconds = 0;
double mappingSeconds = 0;

// One list of `kEntries` entries; every third of a song list is a video.
std::string list(const std::string& kind, bool songs) {
    std::string text = "[";
    for (int i = 0; i < kEntries; ++i) {
        const std::string n = std::to_string(i + 1);
        text += std::string(i ? "," : "") + R"({"music_id": ")" + n + R"(", "music_title": ")" + kind +
                " số " + n + R"(", "music_album": "Album )" + kind + " " + n +
                R"(", "music_artist": "Ca sĩ )" + n +
                R"(", "music_bitrate": "320", "music_length": "215", "music_listen": "15234", "cat_id": ")" +
                (songs && i % 3 == 2 ? "1" : "2") + R"(", "album_url": "", "cover_img": ""})";
    }
    return text + "]";
}

const std::string& replyText() {
    static const std::string text = R"({"code": 200, "message": "", "data": {"music_new_home": )" +
                                    list("Bài hát", true) + R"(, "video_new_home": )" + list("Video", false) +
                                    R"(, "album_cat_new_vn": )" + list("Việt", false) +
                                    R"(, "album_cat_new_us_uk": )" + list("US-UK", false) + "}}";
    return text;
}

void HomePage(benchmark::State& state) {
    auto window = make<UIWindow>(CGRect{0, 0, 375, 667});
    auto page = make<lvt::TabHomeViewController>(nullptr,
                                                 std::make_shared<lvt::TabEntity>("Home", "home", 0, "", ""));
    window->setRootViewController(page);
    window->makeKeyAndVisible();
    window->layoutIfNeeded();
    for (auto _ : state) {
        page->onloadDataFinish(lvt::JsonMapper::map<lvt::HomeEntity>(replyText()));
        window->layoutIfNeeded();
        benchmark::DoNotOptimize(page->sliderArray.size());
    }
}

void Mapping(benchmark::State& state) {
    for (auto _ : state) {
        auto entity = lvt::JsonMapper::map<lvt::HomeEntity>(replyText());
        benchmark::DoNotOptimize(entity);
    }
}

// Keeps each benchmark's time per iteration for the ratio.
class Reporter : public benchmark::ConsoleReporter {
  public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const auto& run : runs) {
            const double seconds = run.GetAdjustedRealTime() / 1e3;  // reported in milliseconds
            if (run.benchmark_name() == "HomePage")
                pageSeconds = seconds;
            if (run.benchmark_name() == "Mapping")
                mappingSeconds = seconds;
        }
        ConsoleReporter::ReportRuns(runs);
    }
};

}  // namespace

BENCHMARK(HomePage)->Unit(benchmark::kMillisecond);
BENCHMARK(Mapping)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    Reporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    if (mappingSeconds > 0)
        std::cout << "home page / mapping: " << pageSeconds / mappingSeconds << " (goal: 3 or less)\n";
    return 0;
}
