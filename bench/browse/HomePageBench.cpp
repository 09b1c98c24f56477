// The home page from a home reply's text (generated, 200 entries in each list) to the page laid out in a
// 375 x 667 window with its visible cells bound, against the bare mapping of the same text to the home
// entity, in processor time. The page should take no more than three times the mapping.

#include <benchmark/benchmark.h>

#include "Comparison.h"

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

constexpr int kRepeats = 10;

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

double homePage() {
    static auto window = make<UIWindow>(CGRect{0, 0, 375, 667});
    static auto page = [] {
        auto p = make<lvt::TabHomeViewController>(
            nullptr, std::make_shared<lvt::TabEntity>("Home", "home", 0, "", ""));
        window->setRootViewController(p);
        window->makeKeyAndVisible();
        window->layoutIfNeeded();
        return p;
    }();
    return lvt::bench::cpuSeconds([&] {
        for (int i = 0; i < kRepeats; ++i) {
            page->onloadDataFinish(lvt::JsonMapper::map<lvt::HomeEntity>(replyText()));
            window->layoutIfNeeded();
            benchmark::DoNotOptimize(page->sliderSongs().size());
        }
    });
}

double mapping() {
    return lvt::bench::cpuSeconds([&] {
        for (int i = 0; i < kRepeats; ++i) {
            auto entity = lvt::JsonMapper::map<lvt::HomeEntity>(replyText());
            benchmark::DoNotOptimize(entity);
        }
    });
}

}  // namespace

int main(int argc, char** argv) {
    lvt::bench::add({"home page from its reply, laid out", homePage, mapping, 3});
    return lvt::bench::runMain(argc, argv);
}
