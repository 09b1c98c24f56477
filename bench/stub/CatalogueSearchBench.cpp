// The service stub's search of a catalogue of 10,000 generated songs (Vietnamese titles and singers'
// names), against a plain scan of the same songs in memory: each word of the query looked for in the
// title and the singer's name as they are, with no folding and no ranking. Both sides run the same queries
// in processor time; the catalogue is loaded before (its folded words made once). Goal: at most 2 times
// the scan.

#include <benchmark/benchmark.h>

#include "Comparison.h"

#include <cstddef>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "service-stub/CatalogueSearch.h"

namespace {

constexpr int kSongs = 10000;
constexpr int kPasses = 20;

struct Song {
    std::string title;
    std::string singer;
};

const std::vector<Song>& songs() {
    static const std::vector<Song> list = [] {
        const char* words[] = {"Hồng",  "Nhan", "Lạc",   "Trôi", "Em",     "Của", "Ngày",  "Hôm", "Qua",
                               "Người", "Lạ",   "Ơi",    "Bạc",  "Phận",   "Có",  "Chắc",  "Yêu", "Là",
                               "Đây",   "Đừng", "Như",   "Thói", "Quen",   "Ánh", "Nắng",  "Anh", "Mùa",
                               "Hè",    "Sài",  "Gòn",   "Đau",  "Lòng",   "Quá", "Trăng", "Nói", "Hộ",
                               "Tôi",   "Mưa",  "Chiều", "Nhớ",  "Thương", "Xa",  "Vắng",  "Một", "Mình",
                               "Tình",  "Đầu",  "Cuối",  "Bên",  "Nhau"};
        const char* singers[] = {"Sơn Tùng M-TP",
                                 "Jack",
                                 "Karik, Orange",
                                 "JayKii, Sara Lưu",
                                 "Đức Phúc",
                                 "Vũ",
                                 "Hứa Kim Tuyền, Hoàng Duyên",
                                 "Như Quỳnh",
                                 "Đặng Lệ Quân",
                                 "Hòa Minzy",
                                 "Mỹ Tâm",
                                 "Hà Anh Tuấn",
                                 "Noo Phước Thịnh",
                                 "Bích Phương",
                                 "Đen Vâu"};
        std::mt19937 random(11);
        std::vector<Song> made;
        for (int i = 0; i < kSongs; ++i) {
            Song song;
            const int length = 2 + static_cast<int>(random() % 4);
            for (int w = 0; w < length; ++w)
                song.title += (w ? " " : "") + std::string(words[random() % std::size(words)]);
            song.singer = singers[random() % std::size(singers)];
            made.push_back(std::move(song));
        }
        return made;
    }();
    return list;
}

// What listeners type: accents left out or not, one word or several, a singer's name.
const std::vector<std::string> kQueries = {"hong nhan", "Nắng", "son tung", "yeu em nhieu", "xyz"};

const lvt::stub::CatalogueSearch& catalogue() {
    static const lvt::stub::CatalogueSearch search = [] {
        lvt::stub::CatalogueSearch made;
        for (const auto& song : songs())
            made.add(song.title, song.singer);
        return made;
    }();
    return search;
}

double searched() {
    return lvt::bench::cpuSeconds([] {
        for (int pass = 0; pass < kPasses; ++pass) {
            for (const auto& query : kQueries) {
                auto found = catalogue().find(query);
                benchmark::DoNotOptimize(found);
            }
        }
    });
}

double scanned() {
    std::vector<std::vector<std::string>> queries;
    for (const auto& query : kQueries) {
        std::istringstream in(query);
        queries.emplace_back();
        for (std::string word; in >> word;)
            queries.back().push_back(word);
    }
    return lvt::bench::cpuSeconds([&] {
        for (int pass = 0; pass < kPasses; ++pass) {
            for (const auto& words : queries) {
                std::vector<std::size_t> found;
                for (std::size_t i = 0; i < songs().size(); ++i) {
                    const Song& song = songs()[i];
                    bool all = true;
                    for (const auto& word : words) {
                        if (song.title.find(word) == std::string::npos &&
                            song.singer.find(word) == std::string::npos) {
                            all = false;
                            break;
                        }
                    }
                    if (all)
                        found.push_back(i);
                }
                benchmark::DoNotOptimize(found);
            }
        }
    });
}

}  // namespace

int main(int argc, char** argv) {
    catalogue();
    lvt::bench::add({"a search of 10,000 songs", searched, scanned, 2});
    return lvt::bench::runMain(argc, argv);
}
