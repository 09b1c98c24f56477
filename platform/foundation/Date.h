#pragma once
// Wall-clock dates read from the main run loop's clock, so that "now" is virtual in tests.

#include "foundation/RunLoop.h"

namespace Foundation {

struct Date {
    // Seconds since 1970-01-01 00:00 UTC.
    double timeIntervalSince1970 = 0;

    static Date now();
    double timeIntervalSince(const Date& other) const {
        return timeIntervalSince1970 - other.timeIntervalSince1970;
    }
    // The calendar year in UTC.
    int year() const;

    // The wall-clock time that the virtual clock's zero stands for (tests). Ignored on the real clock.
    static void setVirtualEpoch(double secondsSince1970);
};

}  // namespace Foundation
