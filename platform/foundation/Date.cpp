#include "foundation/Date.h"

#include <atomic>
#include <chrono>
#include <ctime>

namespace Foundation {

namespace {
// 2026-12-14 00:00 UTC: a fixed day, so that tests on the virtual clock see the same dates on every run.
std::atomic<double> virtualEpoch{1797206400.0};
}  // namespace

Date Date::now() {
    auto& loop = RunLoop::main();
    if (loop.isVirtual())
        return Date{virtualEpoch.load() + loop.now()};
    using namespace std::chrono;
    return Date{duration<double>(system_clock::now().time_since_epoch()).count()};
}

int Date::year() const {
    std::time_t t = static_cast<std::time_t>(timeIntervalSince1970);
    std::tm parts{};
    gmtime_r(&t, &parts);
    return parts.tm_year + 1900;
}

void Date::setVirtualEpoch(double secondsSince1970) {
    virtualEpoch = secondsSince1970;
}

}  // namespace Foundation
