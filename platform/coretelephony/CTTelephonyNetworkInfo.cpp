/*
 * Holds the radio access technology as one process-wide value behind a mutex, so each instance
 * reads what the static setter stored last. A process reset puts it back to none.
 */
#include "coretelephony/CTTelephonyNetworkInfo.h"

#include <mutex>

#include "foundation/ProcessReset.h"

namespace CoreTelephony {

namespace {
struct Radio {
    std::mutex mutex;
    std::optional<std::string> technology;
};
Radio& radio() {
    static auto* r = [] {
        auto* made = new Radio();
        Foundation::ProcessReset::add("CoreTelephony.radio", [] {
            CTTelephonyNetworkInfo::setCurrentRadioAccessTechnology(std::nullopt);
        });
        return made;
    }();
    return *r;
}
}  // namespace

CTTelephonyNetworkInfo::CTTelephonyNetworkInfo() {
    // Makes the shared holder on first use, which is also what registers its action with the
    // process reset.
    radio();
}

std::optional<std::string> CTTelephonyNetworkInfo::currentRadioAccessTechnology() const {
    auto& r = radio();
    std::lock_guard lock(r.mutex);
    return r.technology;
}

void CTTelephonyNetworkInfo::setCurrentRadioAccessTechnology(std::optional<std::string> technology) {
    auto& r = radio();
    std::lock_guard lock(r.mutex);
    r.technology = std::move(technology);
}

}  // namespace CoreTelephony
