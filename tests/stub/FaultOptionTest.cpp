/*
 * Checks how a fault given as text is parsed: an accepted text must yield a path pattern and a
 * fault with the right field set, a refused one must yield nothing. Each accepted text carries its
 * own check, since every mode sets a different field.
 */
#include <gtest/gtest.h>

#include <string>

#include "service-stub/FaultOption.h"

namespace {

using lvt::stub::FaultOption;

TEST(FaultOption, ReadsEveryModeWithItsValueAndPattern) {
    struct Case {
        const char* text;
        std::string pattern;
        // A lambda without captures converts to this plain function pointer, even one with an
        // `auto` parameter.
        void (*check)(const lvt::stub::Fault&);
    } cases[] = {
        {"delay=2.5@/api/home", "/api/home", [](const auto& f) { EXPECT_DOUBLE_EQ(f.delaySeconds, 2.5); }},
        {"status=503", "*", [](const auto& f) { EXPECT_EQ(f.status, 503); }},
        {"html500@/api/*", "/api/*",
         [](const auto& f) {
             EXPECT_EQ(f.status, 500);
             ASSERT_TRUE(f.body);
             // Searching backwards from position 0 can match only at the start: a prefix test.
             EXPECT_EQ(f.body->rfind("<html>", 0), 0u);
         }},
        {"garbage", "*", [](const auto& f) { EXPECT_TRUE(f.malformedBody); }},
        {"cut=0@/media/*", "/media/*", [](const auto& f) { EXPECT_EQ(f.cutAfterBytes, 0u); }},
        {"drop", "*", [](const auto& f) { EXPECT_TRUE(f.dropConnection); }},
        {"trickle=1", "*", [](const auto& f) { EXPECT_EQ(f.trickleBytesPerSecond, 1u); }},
        {"oversize=104857600", "*", [](const auto& f) { EXPECT_EQ(f.oversizeBytes, 104857600u); }},
        {"norange", "*", [](const auto& f) { EXPECT_TRUE(f.ignoresRange); }},
        {"trickle=1500+norange@/media-host/mp3/*", "/media-host/mp3/*",
         [](const auto& f) {
             EXPECT_EQ(f.trickleBytesPerSecond, 1500u);
             EXPECT_TRUE(f.ignoresRange);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const auto option = FaultOption::parse(c.text);
        // The lines below dereference the option, so a refused text must end the test here.
        ASSERT_TRUE(option);
        EXPECT_EQ(option->pattern, c.pattern);
        EXPECT_EQ(option->fault.times, -1);
        c.check(option->fault);
    }
}

TEST(FaultOption, RefusesWhatItCannotRead) {
    // `cut=0` is accepted above, but a trickle or oversize of 0 is not. In a "+" list one bad or
    // empty part refuses the whole text.
    for (const char* text : {"", "sometimes", "delay", "delay=", "delay=soon", "delay=-1", "status=99",
                             "status=600", "cut=-3", "cut=12x", "trickle=0", "oversize=0", "drop=1", "drop@",
                             "garbage=yes", "norange=1", "trickle=5+", "+drop", "drop+sometimes"}) {
        EXPECT_FALSE(FaultOption::parse(text)) << text;
    }
}

}  // namespace
