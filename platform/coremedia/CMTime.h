#pragma once
// Rational media time: value / timescale seconds, with the special values invalid, indefinite and the two
// infinities carried in flags. Times compare by their seconds; the special values order as
// -infinity < every finite time < +infinity < indefinite, and invalid times compare equal only to each
// other.

#include <cstdint>
#include <vector>

namespace CoreMedia {

using CMTimeValue = std::int64_t;
using CMTimeScale = std::int32_t;

enum CMTimeFlags : std::uint32_t {
    kCMTimeFlags_Valid = 1u << 0,
    kCMTimeFlags_HasBeenRounded = 1u << 1,
    kCMTimeFlags_PositiveInfinity = 1u << 2,
    kCMTimeFlags_NegativeInfinity = 1u << 3,
    kCMTimeFlags_Indefinite = 1u << 4,
};

struct CMTime {
    CMTimeValue value = 0;
    CMTimeScale timescale = 0;
    std::uint32_t flags = 0;

    CMTime() = default;
    // A numeric time; a timescale of zero or less gives an invalid time.
    CMTime(CMTimeValue v, CMTimeScale scale)
        : value(v), timescale(scale), flags(scale > 0 ? kCMTimeFlags_Valid : 0u) {}

    bool isValid() const { return (flags & kCMTimeFlags_Valid) != 0; }
    bool isIndefinite() const { return isValid() && (flags & kCMTimeFlags_Indefinite) != 0; }
    bool isPositiveInfinity() const { return isValid() && (flags & kCMTimeFlags_PositiveInfinity) != 0; }
    bool isNegativeInfinity() const { return isValid() && (flags & kCMTimeFlags_NegativeInfinity) != 0; }
    // Valid and neither indefinite nor infinite.
    bool isNumeric() const {
        return isValid() && !isIndefinite() && !isPositiveInfinity() && !isNegativeInfinity();
    }
    bool isFinite() const { return isNumeric(); }
    // NaN when invalid or indefinite, +/-infinity for the infinities.
    double seconds() const;
};

extern const CMTime kCMTimeZero;
extern const CMTime kCMTimeInvalid;
extern const CMTime kCMTimeIndefinite;
extern const CMTime kCMTimePositiveInfinity;
extern const CMTime kCMTimeNegativeInfinity;

CMTime CMTimeMake(CMTimeValue value, CMTimeScale timescale);
// The nearest time with the given timescale; NaN or a timescale of zero or less gives an invalid time,
// +/-infinity the infinite times.
CMTime CMTimeMakeWithSeconds(double seconds, CMTimeScale preferredTimescale);
double CMTimeGetSeconds(const CMTime& time);
// -1, 0 or 1 (see the order above).
int CMTimeCompare(const CMTime& a, const CMTime& b);
CMTime CMTimeAdd(const CMTime& a, const CMTime& b);
CMTime CMTimeSubtract(const CMTime& a, const CMTime& b);
CMTime CMTimeMaximum(const CMTime& a, const CMTime& b);
CMTime CMTimeMinimum(const CMTime& a, const CMTime& b);

bool operator==(const CMTime& a, const CMTime& b);
inline bool operator!=(const CMTime& a, const CMTime& b) {
    return !(a == b);
}
inline bool operator<(const CMTime& a, const CMTime& b) {
    return CMTimeCompare(a, b) < 0;
}
inline bool operator>(const CMTime& a, const CMTime& b) {
    return CMTimeCompare(a, b) > 0;
}
inline bool operator<=(const CMTime& a, const CMTime& b) {
    return CMTimeCompare(a, b) <= 0;
}
inline bool operator>=(const CMTime& a, const CMTime& b) {
    return CMTimeCompare(a, b) >= 0;
}

struct CMTimeRange {
    CMTime start;
    CMTime duration;

    CMTime end() const { return CMTimeAdd(start, duration); }
    bool isValid() const;
    bool containsTime(const CMTime& t) const;
    bool operator==(const CMTimeRange& other) const {
        return start == other.start && duration == other.duration;
    }
};

CMTimeRange CMTimeRangeMake(const CMTime& start, const CMTime& duration);
CMTimeRange CMTimeRangeFromTimeToTime(const CMTime& start, const CMTime& end);
extern const CMTimeRange kCMTimeRangeZero;
extern const CMTimeRange kCMTimeRangeInvalid;

// The clock of a player item: the rate at which its media time moves now (0 while it stands).
class CMTimebase {
  public:
    double rate() const { return rate_; }
    void setRate(double rate) { rate_ = rate; }

  private:
    double rate_ = 0;
};

// The rate of a timebase; 0 for none.
inline double CMTimebaseGetRate(const CMTimebase* timebase) {
    return timebase ? timebase->rate() : 0.0;
}
template <class Pointer>
requires requires(const Pointer& p) {
    p.get();
}
double CMTimebaseGetRate(const Pointer& timebase) {
    return CMTimebaseGetRate(timebase.get());
}

}  // namespace CoreMedia
