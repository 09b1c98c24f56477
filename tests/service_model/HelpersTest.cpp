#include <gtest/gtest.h>

#include <limits>

#include "service/LibsBase.h"
#include "service/StringUtils.h"
#include "service/UnitsBase.h"

using namespace lvt;

namespace {

TEST(StringUtils, TrimsUnicodeWhiteSpaceAndLineBreaks) {
    struct Case {
        const char* in;
        const char* out;
    } cases[] = {
        {"", ""},
        {"  a b  ", "a b"},
        {"\t\n\v\f\r x \r\n", "x"},
        {"\u00A0Hà Nội\u3000", "Hà Nội"},    // no-break and ideographic spaces
        {"\u2028\u2029\u0085x\u202F", "x"},  // line and paragraph separators, next line
        {"\u200Bx", "\u200Bx"},              // a zero-width space is not white space
        {"\xFF x \xFF", "\xFF x \xFF"},      // malformed bytes are kept
        {" \xC3", "\xC3"},                   // a cut-off character at the end
        {"đ ", "đ"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(StringUtils::trimmed(c.in), c.out) << c.in;
    }
}

TEST(StringUtils, BlankTextAndIsEmpty) {
    EXPECT_TRUE(LibsBase::isEmpty(std::nullopt));
    EXPECT_TRUE(LibsBase::isEmpty(""));
    EXPECT_TRUE(LibsBase::isEmpty(" \n\t\u00A0"));
    EXPECT_FALSE(LibsBase::isEmpty("."));
    EXPECT_FALSE(LibsBase::isEmpty(std::string(" ơ ")));
}

TEST(StringUtils, ParseInt64) {
    struct Case {
        const char* in;
        std::optional<int64_t> out;
    } cases[] = {
        {"12", 12},
        {"-7", -7},
        {"+5", 5},
        {"007", 7},
        {"9223372036854775807", std::numeric_limits<int64_t>::max()},
        {"-9223372036854775808", std::numeric_limits<int64_t>::min()},
        {"9223372036854775808", std::nullopt},
        {"99999999999999999999", std::nullopt},
        {"12a", std::nullopt},
        {" 12", std::nullopt},
        {"", std::nullopt},
        {"-", std::nullopt},
        {"1.5", std::nullopt},
        {"١٢", std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(StringUtils::parseInt64(c.in), c.out) << c.in;
    }
}

TEST(StringUtils, IntValueAndAnyToInt) {
    struct Case {
        Json value;
        int out;
    } cases[] = {
        {nullptr, 0},
        {"null", 0},
        {"", 0},
        {"12abc", 12},
        {" 320", 320},
        {"\n -45x", -45},
        {"abc", 0},
        {"+8", 8},
        {"99999999999", std::numeric_limits<int32_t>::max()},
        {"-99999999999", std::numeric_limits<int32_t>::min()},
        {42, 42},
        {int64_t{-3}, -3},
        {3.9, 3},
        {true, 0},
        {Json::array({1}), 0},
        {Json{{"a", "\xFF"}}, 0},  // never printed, so malformed text inside cannot fail
        {uint64_t{18446744073709551615u}, std::numeric_limits<int32_t>::max()},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(LibsBase::anyToInt(c.value), c.out) << c.value.dump();
    }
}

TEST(StringUtils, Slice) {
    EXPECT_EQ(StringUtils::slice("a[inner]b", "[", "]"), "inner");
    EXPECT_EQ(StringUtils::slice("<t>x</t><t>y</t>", "<t>", "</t>"), "x");
    EXPECT_EQ(StringUtils::slice("a[inner", "[", "]"), std::nullopt);
    EXPECT_EQ(StringUtils::slice("]a[b", "[", "]"), std::nullopt);  // end marker only before the start
    EXPECT_EQ(StringUtils::slice("abc", "[", "]"), std::nullopt);
    EXPECT_EQ(StringUtils::slice("[]", "[", "]"), "");
}

TEST(LibsBase, TolerantReaders) {
    const Json map = Json::parse(R"({
        "num": 42, "zero": 0, "text": "7", "bad": "7a", "blank": "  ", "padded": " x ", "neg": "-12",
        "float": 3.5, "whole": 4.0, "bool": true, "null": null, "list": [1], "big": 9223372036854775807,
        "huge": 18446744073709551615, "wide": 5000000000, "zerotext": "0"})");
    struct Case {
        const char* key;
        const char* text;
        int integer;
        int64_t integer64;
    } cases[] = {
        {"num", "42", 42, 42},    {"zero", "0", 0, 0},
        {"text", "7", 7, 7},      {"bad", "7a", 0, 0},
        {"blank", "", 0, 0},      {"padded", " x ", 0, 0},
        {"neg", "-12", -12, -12}, {"float", "", 0, 0},
        {"whole", "4", 4, 4},     {"bool", "", 0, 0},
        {"null", "", 0, 0},       {"list", "", 0, 0},
        {"missing", "", 0, 0},    {"big", "9223372036854775807", 0, std::numeric_limits<int64_t>::max()},
        {"huge", "", 0, 0},       {"wide", "5000000000", 0, 5000000000},
        {"zerotext", "0", 0, 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(LibsBase::mapStringOrInt(map, c.key), c.text) << c.key;
        EXPECT_EQ(LibsBase::mapIntOrString(map, c.key), c.integer) << c.key;
        EXPECT_EQ(LibsBase::mapInt64OrString(map, c.key), c.integer64) << c.key;
    }
    // Not an object at all.
    EXPECT_EQ(LibsBase::mapStringOrInt(Json::array(), "num"), "");
    EXPECT_EQ(LibsBase::mapInt64OrString(Json("x"), "num"), 0);
}

TEST(LibsBase, FormatDuration) {
    struct Case {
        int32_t seconds;
        const char* out;
    } cases[] = {{0, "00:00"},       {59, "00:59"},      {60, "01:00"},       {3599, "59:59"},
                 {3600, "01:00:00"}, {3661, "01:01:01"}, {36000, "10:00:00"}, {360000, "100:00:00"}};
    for (const auto& c : cases) {
        EXPECT_EQ(LibsBase::formatDuration(c.seconds), c.out) << c.seconds;
    }
}

TEST(LibsBase, FormatCount) {
    struct Case {
        double count;
        const char* out;
    } cases[] = {
        {0, "0"},
        {999, "999"},
        {12.5, "12.5"},
        {1000, "1.0k"},
        {1550, "1.5k"},
        {12345, "12.3k"},
        {999999, "999.9k"},
        {1000000, "1.0m"},
        {2500000, "2.5m"},
        {123456789, "123.4m"},
        {1e10, "10000.0m"},
        // A count that is no finite number has no text.
        {std::numeric_limits<double>::quiet_NaN(), ""},
        {std::numeric_limits<double>::infinity(), ""},
        {-std::numeric_limits<double>::infinity(), ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(LibsBase::formatCount(c.count), c.out) << c.count;
    }
}

TEST(UnitsBase, ReadableUnit) {
    struct Case {
        int64_t bytes;
        const char* out;
    } cases[] = {
        {0, "0 bytes"},       {1023, "1023 bytes"},       {1024, "1.00 KB"},       {1048575, "1024.00 KB"},
        {1048576, "1.00 MB"}, {1073741823, "1024.00 MB"}, {1073741824, "1.00 GB"}, {-5, "-5 bytes"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(UnitsBase{c.bytes}.readableUnit(), c.out) << c.bytes;
    }
}

}  // namespace
