#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "service-stub/CatalogueSearch.h"

namespace {

using lvt::stub::CatalogueSearch;

// A query against a few songs: the numbers of those found, closest first.
TEST(CatalogueSearch, FindsTheItemsWhoseTitleOrSingerHoldsEveryWordClosestFirst) {
    struct Song {
        const char* title;
        const char* singer;
    };
    const Song songs[] = {
        {"Lạc Trôi", "Sơn Tùng M-TP"},               // 0
        {"Hồng Nhan", "Jack"},                       // 1
        {"Bạc Phận", "Jack; K-ICM"},                 // 2
        {"Nhan Hồng Phai", "Hồng Nhung"},            // 3: the words, not in order
        {"Hồng Nhan (Bản Mới)", "Jack"},             // 4: the words in order, not the whole title
        {"Đừng Như Thói Quen", "JayKii, Sara Lưu"},  // 5
        {"Mưa Hồng", "Nhan Sắc Band"},               // 6: one word in the title, one in the singer's name
        {"Anh", "Nhanh Chân"},                       // 7
    };
    CatalogueSearch search;
    for (const auto& s : songs)
        search.add(s.title, s.singer);
    ASSERT_EQ(search.size(), 8u);

    struct Case {
        const char* query;
        std::vector<std::size_t> found;
    } cases[] = {
        {"hong nhan", {1, 4, 3, 6}},          // the whole title, the words in order, then the rest
        {"HỒNG NHAN", {1, 4, 3, 6}},          // case and accents folded both ways
        {"  Hồng,   nhan!  ", {1, 4, 3, 6}},  // blanks and marks only part words
        {"hong nh", {1, 4, 3, 6}},            // a word being typed: the beginning of a word
        {"nhan hong", {3, 1, 4, 6}},          // in the other order another title comes first
        {"son tung", {0}},                    // the singer's name
        {"jack", {1, 2, 4}},
        {"k icm", {2}},     // "K-ICM" is two words
        {"jack bac", {2}},  // the singer and the title together
        {"dung nhu", {5}},  // "Đ" folds to "d"
        {"sara luu", {5}},
        {"an", {7}},       // a word's beginning, never its middle ("Nhan", "Lạc")
        {"hong xyz", {}},  // each word must stand somewhere
        {"xyz", {}},
        {"", {}},
        {" - ; ", {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(search.find(c.query), c.found) << '"' << c.query << '"';
}

TEST(CatalogueSearch, WordKeysAreTheFoldedWordsBetweenBlanks) {
    struct Case {
        const char* text;
        const char* key;
    } cases[] = {
        {"Sơn Tùng M-TP", " son tung m tp "},
        {"  Jack;K-ICM ", " jack k icm "},
        {"÷ (Divide)", " ÷ divide "},
        {"", " "},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CatalogueSearch::wordKey(c.text), c.key) << c.text;
}

}  // namespace
