/*
 * Rational time arithmetic: a time is value / timescale seconds, or one of the special kinds
 * marked by flags. Operations settle the invalid, indefinite and infinite kinds first and only
 * then touch the numbers. Comparison is exact, while addition brings both operands to a common
 * timescale and may truncate when no exact one fits. Subtraction, minimum, maximum and the range
 * checks are built on those two.
 */
#include "coremedia/CMTime.h"

#include <cmath>
#include <cstdlib>
#include <limits>
#include <numeric>

namespace CoreMedia {

namespace {

CMTime special(std::uint32_t flag) {
    CMTime t;
    t.timescale = 1;
    t.flags = kCMTimeFlags_Valid | flag;
    return t;
}

// Orders the kinds: -inf, finite, +inf, indefinite.
int rank(const CMTime& t) {
    if (t.isNegativeInfinity())
        return 0;
    if (t.isPositiveInfinity())
        return 2;
    if (t.isIndefinite())
        return 3;
    return 1;
}

// The least common multiple keeps both operands exact: 24 and 30 give 120. If it does not fit the
// scale type, the larger scale is used and rescaling can lose precision.
CMTimeScale commonScale(CMTimeScale a, CMTimeScale b) {
    if (a == b)
        return a;
    const long long l = std::lcm<long long>(a, b);
    return l <= std::numeric_limits<CMTimeScale>::max() ? static_cast<CMTimeScale>(l) : std::max(a, b);
}

// The product is formed in 128 bits so that it cannot overflow before the division. The division
// truncates toward zero: 1/3 at scale 10 becomes 3, and -1/3 becomes -3.
CMTimeValue rescale(const CMTime& t, CMTimeScale scale) {
    if (t.timescale == scale)
        return t.value;
    const __int128 v = static_cast<__int128>(t.value) * scale;
    return static_cast<CMTimeValue>(v / t.timescale);
}

}  // namespace

const CMTime kCMTimeZero = CMTime(0, 1);
const CMTime kCMTimeInvalid = CMTime();
const CMTime kCMTimeIndefinite = special(kCMTimeFlags_Indefinite);
const CMTime kCMTimePositiveInfinity = special(kCMTimeFlags_PositiveInfinity);
const CMTime kCMTimeNegativeInfinity = special(kCMTimeFlags_NegativeInfinity);
// Constants in one source file are initialised in order of definition, so the ranges must stay
// below the times they copy.
const CMTimeRange kCMTimeRangeZero = {kCMTimeZero, kCMTimeZero};
const CMTimeRange kCMTimeRangeInvalid = {kCMTimeInvalid, kCMTimeInvalid};

double CMTime::seconds() const {
    if (!isValid() || isIndefinite())
        return std::numeric_limits<double>::quiet_NaN();
    if (isPositiveInfinity())
        return std::numeric_limits<double>::infinity();
    if (isNegativeInfinity())
        return -std::numeric_limits<double>::infinity();
    return static_cast<double>(value) / timescale;
}

CMTime CMTimeMake(CMTimeValue value, CMTimeScale timescale) {
    return CMTime(value, timescale);
}

CMTime CMTimeMakeWithSeconds(double seconds, CMTimeScale preferredTimescale) {
    if (std::isnan(seconds) || preferredTimescale <= 0)
        return kCMTimeInvalid;
    if (std::isinf(seconds))
        return seconds > 0 ? kCMTimePositiveInfinity : kCMTimeNegativeInfinity;
    // Rounds to the nearest tick: 0.001 s at 600 is 0.6, so the value is 1.
    const double scaled = std::round(seconds * preferredTimescale);
    // The limit lies just under 2^63; larger magnitudes become infinities because casting them to
    // a 64-bit integer would be undefined.
    if (std::fabs(scaled) >= 9.2e18)
        return seconds > 0 ? kCMTimePositiveInfinity : kCMTimeNegativeInfinity;
    return CMTime(static_cast<CMTimeValue>(scaled), preferredTimescale);
}

double CMTimeGetSeconds(const CMTime& time) {
    return time.seconds();
}

// Two invalid times compare equal, as do two of the same special kind. Finite times are
// cross-multiplied in 128 bits, without division: 1/2 and 300/600 both give 600, so they are
// equal. The sign is right only for positive timescales.
int CMTimeCompare(const CMTime& a, const CMTime& b) {
    if (!a.isValid() || !b.isValid()) {
        if (a.isValid() == b.isValid())
            return 0;
        return a.isValid() ? 1 : -1;  // invalid sorts first
    }
    const int ra = rank(a), rb = rank(b);
    if (ra != rb)
        return ra < rb ? -1 : 1;
    if (ra != 1)
        return 0;
    const __int128 l = static_cast<__int128>(a.value) * b.timescale;
    const __int128 r = static_cast<__int128>(b.value) * a.timescale;
    return l < r ? -1 : (l > r ? 1 : 0);
}

bool operator==(const CMTime& a, const CMTime& b) {
    return CMTimeCompare(a, b) == 0;
}

// The order of the tests sets precedence: invalid, then indefinite, then infinite. Opposite
// infinities have no sum and give invalid. For finite times, 1/24 + 1/30 becomes 5 + 4 = 9 at
// scale 120.
CMTime CMTimeAdd(const CMTime& a, const CMTime& b) {
    if (!a.isValid() || !b.isValid())
        return kCMTimeInvalid;
    if (a.isIndefinite() || b.isIndefinite())
        return kCMTimeIndefinite;
    const bool pos = a.isPositiveInfinity() || b.isPositiveInfinity();
    const bool neg = a.isNegativeInfinity() || b.isNegativeInfinity();
    if (pos && neg)
        return kCMTimeInvalid;
    if (pos)
        return kCMTimePositiveInfinity;
    if (neg)
        return kCMTimeNegativeInfinity;
    const CMTimeScale scale = commonScale(a.timescale, b.timescale);
    return CMTime(rescale(a, scale) + rescale(b, scale), scale);
}

CMTime CMTimeSubtract(const CMTime& a, const CMTime& b) {
    if (!b.isValid())
        return kCMTimeInvalid;
    // Adds the opposite of b, so subtracting an infinity from itself meets the opposite-infinities
    // case and gives invalid. An indefinite b passes through unchanged.
    CMTime negated = b;
    if (b.isPositiveInfinity())
        negated = kCMTimeNegativeInfinity;
    else if (b.isNegativeInfinity())
        negated = kCMTimePositiveInfinity;
    else if (b.isNumeric())
        negated.value = -b.value;
    return CMTimeAdd(a, negated);
}

// On a tie the first argument is returned, with its own timescale. As invalid sorts first, the
// maximum prefers a valid time and the minimum an invalid one; indefinite outranks even positive
// infinity.
CMTime CMTimeMaximum(const CMTime& a, const CMTime& b) {
    return CMTimeCompare(a, b) >= 0 ? a : b;
}
CMTime CMTimeMinimum(const CMTime& a, const CMTime& b) {
    return CMTimeCompare(a, b) <= 0 ? a : b;
}

// A zero duration is valid, and so is a positive infinite or indefinite one.
bool CMTimeRange::isValid() const {
    return start.isValid() && duration.isValid() && !(duration.isNumeric() && duration.value < 0) &&
           !duration.isNegativeInfinity();
}

// The end is excluded, so a range that starts where another ends does not share that instant with
// it.
bool CMTimeRange::containsTime(const CMTime& t) const {
    return isValid() && t.isValid() && CMTimeCompare(t, start) >= 0 && CMTimeCompare(t, end()) < 0;
}

CMTimeRange CMTimeRangeMake(const CMTime& start, const CMTime& duration) {
    return {start, duration};
}

// An end before the start gives a negative duration, which isValid() rejects: from 5 to 3 it is
// -2.
CMTimeRange CMTimeRangeFromTimeToTime(const CMTime& start, const CMTime& end) {
    return {start, CMTimeSubtract(end, start)};
}

}  // namespace CoreMedia
