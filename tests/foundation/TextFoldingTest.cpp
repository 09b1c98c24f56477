/*
 * Runs a table of strings through foldCaseAndAccents, which gives lower-case text without accents,
 * and compares the results byte for byte.
 */
#include <gtest/gtest.h>

#include <string>

#include "foundation/TextFolding.h"

namespace {

TEST(TextFolding, FoldsCaseAndTheAccentsOfLatinAndVietnameseLetters) {
    struct Case {
        const char* what;
        std::string in;
        std::string out;
    } cases[] = {
        {"tone and vowel marks", "Hồng Nhan", "hong nhan"},
        {"d with a stroke, both cases", "Đừng Như Thói Quen, đi", "dung nhu thoi quen, di"},
        {"upper case", "ĐỨC PHÚC", "duc phuc"},
        {"horned letters", "Người Lạ Ơi Ưng", "nguoi la oi ung"},
        {"every toned vowel, upper case", "ẠẢẤẦẨẪẬẮẰẲẴẶẸẺẼẾỀỂỄỆỈỊỌỎỐỒỔỖỘỚỜỞỠỢỤỦỨỪỬỮỰỲỴỶỸ",
         "aaaaaaaaaaaaeeeeeeeeiioooooooooooouuuuuuuyyyy"},
        {"every toned vowel, lower case", "ạảấầẩẫậắằẳẵặẹẻẽếềểễệỉịọỏốồổỗộớờởỡợụủứừửữựỳỵỷỹ",
         "aaaaaaaaaaaaeeeeeeeeiioooooooooooouuuuuuuyyyy"},
        {"Latin-1 and Extended-A", "Àlvarez Ñandú Øresund Łódź Škoda", "alvarez nandu oresund lodz skoda"},
        {"marks typed apart from their letters", "Ho\u0302\u0300ng Nha\u0301n", "hong nhan"},
        {"punctuation and digits stay", "Sơn Tùng M-TP; 25 (Bản đẹp)", "son tung m-tp; 25 (ban dep)"},
        {"letters without a plain one and other scripts stay", "÷ Æ ß 東京 Москва 🎵", "÷ Æ ß 東京 Москва 🎵"},
        {"bytes that are not UTF-8 stay",
         "a\xff"
         "b\xc3",
         "a\xff"
         "b\xc3"},
        {"a lead byte before a letter",
         "\xe1\xbb"
         "A",
         "\xe1\xbb"
         "a"},
        {"empty", "", ""},
    };
    // What has no plain letter keeps its case too, as "Æ" and "Москва" show. Broken UTF-8 passes
    // through unchanged, and after a cut-off sequence the next letter is still folded: the "A"
    // behind two stray bytes becomes "a" instead of being taken as the third byte.
    for (const auto& c : cases)
        EXPECT_EQ(Foundation::foldCaseAndAccents(c.in), c.out) << c.what;
}

}  // namespace
