// Mapping a large home reply onto its entities, against parsing the same text with the JSON library
// alone, in processor time. The reply is generated: 2,000 songs with their files, lyrics and karaoke
// text, about 2 MB.
//
// Both sides meet the heap in the same state: each run first does its side's work once untimed, so that
// its timed passes find the pieces its own work leaves (not those the other side left, which lie
// otherwise), and freed memory stays in the process, so that no pass pays for fresh pages because the
// pieces freed before it happened to lie at the heap's end.

#include <benchmark/benchmark.h>

#include <nlohmann/json.hpp>
#include "Comparison.h"

#include <malloc.h>

#include <functional>
#include <string>

#include "service/JsonMapper.h"
#include "service/model/HomeEntity.h"

namespace {

using lvt::Json;

Json song(int i) {
    const std::string id = std::to_string(1000000 + i);
    const std::string media = "https://media.lyravontel.vn/";
    Json files = Json::array();
    for (const char* label : {"128kbps", "320kbps", "m4a", "32kbps"}) {
        files.push_back({{"url", media + "mp3/" + id + "/" + label + ".mp3"},
                         {"label", label},
                         {"size", "3.56 MB"},
                         {"type", "mp3"}});
    }
    Json s = {
        {"music_id", i % 2 ? Json(1000000 + i) : Json(id)},
        {"id", id},
        {"music_title", "Ánh Nắng Của Anh " + std::to_string(i)},
        {"music_title_url", "anh-nang-cua-anh-" + id},
        {"music_artist", "Đức Phúc, Hòa Minzy"},
        {"music_artist_id", i % 3 ? Json(3302) : Json("3302")},
        {"cat_id", "2"},
        {"cat_level", "0"},
        {"music_bitrate", "320"},
        {"music_length", "260"},
        {"music_listen", std::to_string(150000 + i)},
        {"music_downloads", std::to_string(4500 + i)},
        {"music_year", "2019"},
        {"cover_img", media + "cover/" + id + ".jpg"},
        {"music_img", media + "img/" + id + ".jpg"},
        {"full_url", "https://lyravontel.vn/bai-hat/anh-nang-cua-anh-" + id + ".html"},
        {"type", "music"},
        {"music_cover", media + "cover/" + id + "_m.jpg"},
        {"music_lyric", "Chờ một ngày nắng, để anh đưa em đi khắp thế gian...\nNgày em đến, trời xanh hơn"},
        {"music_kara", {{"music_lyric_karaoke", "[00:12.40]Chờ một ngày nắng\n[00:15.10]để anh đưa em đi"}}},
        {"file_urls", files},
    };
    return s;
}

const std::string& homeReply() {
    static const std::string text = [] {
        Json lists = Json::object();
        const char* keys[] = {"music_new_home", "video_new_home", "album_cat_new_vn", "album_cat_new_us_uk"};
        int n = 0;
        for (const char* key : keys) {
            Json list = Json::array();
            for (int i = 0; i < 500; ++i)
                list.push_back(song(n++));
            lists[key] = std::move(list);
        }
        return Json{{"code", 200}, {"message", "Thành công"}, {"data", lists}}.dump();
    }();
    return text;
}

constexpr int kPasses = 3;

// Seconds of `kPasses` passes of `pass`, after one untimed.
double timedPasses(const std::function<void()>& pass) {
    pass();
    return lvt::bench::cpuSeconds([&] {
        for (int i = 0; i < kPasses; ++i)
            pass();
    });
}

double parseOnly() {
    return timedPasses([] {
        Json value = Json::parse(homeReply(), nullptr, false);
        benchmark::DoNotOptimize(value);
    });
}

double parseAndMap() {
    return timedPasses([] {
        auto home = lvt::JsonMapper::map<lvt::HomeEntity>(homeReply());
        benchmark::DoNotOptimize(home);
    });
}

}  // namespace

int main(int argc, char** argv) {
    homeReply();
    // Fixed limits instead of ones that move with what was freed before.
    mallopt(M_TRIM_THRESHOLD, 1 << 30);
    mallopt(M_MMAP_THRESHOLD, 64 << 20);
    lvt::bench::add({"mapping a 2 MB home reply", parseAndMap, parseOnly, 2});
    return lvt::bench::runMain(argc, argv);
}
