/*
 * Checks rational media times, each a value over a timescale, along with the special times that
 * are not numbers: invalid, indefinite and the two infinities. The tests go from conversion to and
 * from seconds, through comparison and arithmetic, to ranges and the rate of a timebase. Exact
 * fractions are compared as times rather than as floating-point seconds, so rounding cannot hide
 * an error.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "coremedia/CMTime.h"

using namespace CoreMedia;

namespace {

TEST(CMTime, SecondsOfEveryKindOfTime) {
    struct Case {
        const char* name;
        CMTime time;
        double seconds;  // NaN expected as NaN
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const Case cases[] = {
        {"half", CMTime(1, 2), 0.5},
        {"one sixtieth", CMTime(1, 60), 1.0 / 60},
        {"zero", kCMTimeZero, 0},
        {"invalid", kCMTimeInvalid, nan},
        {"indefinite", kCMTimeIndefinite, nan},
        {"positive infinity", kCMTimePositiveInfinity, inf},
        {"negative infinity", kCMTimeNegativeInfinity, -inf},
        {"zero timescale", CMTime(5, 0), nan},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // NaN never equals itself, so it needs its own check.
        if (std::isnan(c.seconds)) {
            EXPECT_TRUE(std::isnan(CMTimeGetSeconds(c.time)));
        } else {
            EXPECT_EQ(CMTimeGetSeconds(c.time), c.seconds);
        }
    }
    EXPECT_FALSE(kCMTimeInvalid.isValid());
    EXPECT_TRUE(kCMTimeIndefinite.isValid());
    // Indefinite is valid yet not numeric, so isValid alone does not promise usable seconds.
    EXPECT_FALSE(kCMTimeIndefinite.isNumeric());
    EXPECT_FALSE(kCMTimePositiveInfinity.isFinite());
}

TEST(CMTime, MakeWithSecondsRoundsToTheTimescaleAndRefusesNaN) {
    // A seek of 12.5 s on an item whose duration has timescale 600.
    const CMTime t = CMTimeMakeWithSeconds(12.5, 600);
    EXPECT_EQ(t.value, 7500);
    EXPECT_EQ(t.timescale, 600);
    // A third of 1000000000 is 333333333.33, which rounds down.
    EXPECT_EQ(CMTimeMakeWithSeconds(1.0 / 3, 1000000000).value, 333333333);
    EXPECT_FALSE(CMTimeMakeWithSeconds(std::nan(""), 600).isValid());
    EXPECT_FALSE(CMTimeMakeWithSeconds(1.0, 0).isValid());
    EXPECT_TRUE(CMTimeMakeWithSeconds(INFINITY, 600).isPositiveInfinity());
}

TEST(CMTime, ComparesAcrossTimescalesAndOrdersSpecialValues) {
    EXPECT_EQ(CMTime(1, 2), CMTime(300, 600));
    // Cross-multiplied, 1 * 1000000 is less than 333334 * 3 = 1000002, a gap that a coarse
    // conversion could lose.
    EXPECT_LT(CMTime(1, 3), CMTime(333334, 1000000));
    EXPECT_LT(kCMTimeNegativeInfinity, CMTime(-100, 1));
    EXPECT_LT(CMTime(1000000, 1), kCMTimePositiveInfinity);
    // Indefinite sorts after even positive infinity.
    EXPECT_LT(kCMTimePositiveInfinity, kCMTimeIndefinite);
    // Unlike NaN, an invalid time equals itself.
    EXPECT_EQ(kCMTimeInvalid, kCMTimeInvalid);
    EXPECT_NE(kCMTimeInvalid, kCMTimeZero);
    EXPECT_EQ(CMTimeMaximum(CMTime(1, 2), CMTime(2, 3)), CMTime(2, 3));
}

TEST(CMTime, ArithmeticKeepsExactValuesAndPropagatesSpecials) {
    // Halves and thirds meet in sixths: 3/6 + 2/6 = 5/6.
    EXPECT_EQ(CMTimeAdd(CMTime(1, 2), CMTime(1, 3)), CMTime(5, 6));
    EXPECT_EQ(CMTimeSubtract(CMTime(1, 2), CMTime(1, 3)), CMTime(1, 6));
    EXPECT_TRUE(CMTimeAdd(CMTime(1, 2), kCMTimePositiveInfinity).isPositiveInfinity());
    // Opposite infinities have no meaningful sum, so the result is invalid rather than either of
    // them.
    EXPECT_FALSE(CMTimeAdd(kCMTimePositiveInfinity, kCMTimeNegativeInfinity).isValid());
    EXPECT_FALSE(CMTimeAdd(kCMTimeInvalid, CMTime(1, 1)).isValid());
    EXPECT_TRUE(CMTimeAdd(kCMTimeIndefinite, CMTime(1, 1)).isIndefinite());
}

TEST(CMTimeRange, EndAndContainment) {
    const CMTimeRange r = CMTimeRangeFromTimeToTime(CMTime(1, 1), CMTime(3, 1));
    EXPECT_EQ(r.end(), CMTime(3, 1));
    EXPECT_EQ(r.duration, CMTime(2, 1));
    // The range is half-open: it holds its start, 1 s, but not its end, 3 s.
    EXPECT_TRUE(r.containsTime(CMTime(1, 1)));
    EXPECT_FALSE(r.containsTime(CMTime(3, 1)));
    EXPECT_FALSE(kCMTimeRangeInvalid.isValid());
}

TEST(CMTimebase, RateOfNoTimebaseIsZero) {
    CMTimebase clock;
    EXPECT_EQ(CMTimebaseGetRate(&clock), 0);
    clock.setRate(1.5);
    EXPECT_EQ(CMTimebaseGetRate(&clock), 1.5);
    // The cast gives the null pointer its type; a missing timebase counts as stopped.
    EXPECT_EQ(CMTimebaseGetRate(static_cast<const CMTimebase*>(nullptr)), 0);
}

}  // namespace
