/*
 * Keeps the flags and a list of scripted read outcomes behind one mutex, so a test can change them
 * on one thread while another reads.
 */
#include "systemconfiguration/InjectedReachabilityProvider.h"

namespace SystemConfiguration {

InjectedReachabilityProvider::InjectedReachabilityProvider(SCNetworkReachabilityFlags flags)
    : flags_(flags) {}

std::optional<SCNetworkReachabilityFlags> InjectedReachabilityProvider::readFlags() {
    std::lock_guard lock(mutex_);
    if (!failures_.empty()) {
        const bool fails = failures_.front();
        // Each read uses up one outcome: after scriptReads({true, false}) the first read gives
        // none, the second and all later ones give flags_.
        failures_.pop_front();
        if (fails)
            return std::nullopt;
    }
    return flags_;
}

bool InjectedReachabilityProvider::canCreateTargets() {
    std::lock_guard lock(mutex_);
    return !creationFails_;
}

void InjectedReachabilityProvider::setFlags(SCNetworkReachabilityFlags flags) {
    {
        std::lock_guard lock(mutex_);
        flags_ = flags;
    }
    // Called with mutex_ free, so that announcing does not hold up readers.
    notifyChanged(flags);
}

void InjectedReachabilityProvider::scriptReads(std::deque<bool> failures) {
    std::lock_guard lock(mutex_);
    failures_ = std::move(failures);
}

void InjectedReachabilityProvider::setCreationFails(bool fails) {
    std::lock_guard lock(mutex_);
    creationFails_ = fails;
}

}  // namespace SystemConfiguration
