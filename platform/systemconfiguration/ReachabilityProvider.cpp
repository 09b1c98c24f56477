/*
 * Holds the process's current provider in one mutex-guarded slot, created on first use. An empty
 * slot is filled with a machine provider by the next call to current, so installing null is enough
 * for the process reset to bring the default back.
 */
#include "systemconfiguration/ReachabilityProvider.h"

#include <mutex>
#include <utility>

#include "foundation/ProcessReset.h"
#include "systemconfiguration/MachineReachabilityProvider.h"

namespace SystemConfiguration {

namespace {
struct Current {
    std::mutex mutex;
    std::shared_ptr<ReachabilityProvider> provider;
};
Current& slot() {
    static auto* s = [] {
        // Never freed, so threads still running at process exit can use it; the reset hook is
        // added just once, with it.
        auto* c = new Current();
        Foundation::ProcessReset::add("SystemConfiguration.ReachabilityProvider",
                                      [] { ReachabilityProvider::setCurrent(nullptr); });
        return c;
    }();
    return *s;
}
}  // namespace

std::shared_ptr<ReachabilityProvider> ReachabilityProvider::current() {
    auto& s = slot();
    std::lock_guard lock(s.mutex);
    if (!s.provider)
        s.provider = std::make_shared<MachineReachabilityProvider>();
    return s.provider;
}

void ReachabilityProvider::setCurrent(std::shared_ptr<ReachabilityProvider> provider) {
    // Declared before the lock so that it is destroyed after it: a machine provider's destructor
    // joins its watcher, which may be waiting for this same mutex in isCurrent.
    std::shared_ptr<ReachabilityProvider> previous;  // released outside the lock
    auto& s = slot();
    std::lock_guard lock(s.mutex);
    previous = std::exchange(s.provider, std::move(provider));
}

bool ReachabilityProvider::isCurrent(const ReachabilityProvider* provider) {
    auto& s = slot();
    std::lock_guard lock(s.mutex);
    return s.provider.get() == provider;
}

bool ReachabilityProvider::currentlyReachable() {
    auto flags = current()->readFlags();
    return flags && (*flags & kSCNetworkReachabilityFlagsReachable) != 0;
}

}  // namespace SystemConfiguration
