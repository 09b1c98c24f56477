#pragma once
// Where reachability flags come from. The process has one current provider: the machine's
// (MachineReachabilityProvider) unless a test installs another (InjectedReachabilityProvider); the
// process reset puts the machine's back. A provider that sees a change calls notifyChanged, which hands
// the new flags to every target with a callback and a queue.

#include <memory>
#include <optional>

#include "systemconfiguration/SCNetworkReachability.h"

namespace SystemConfiguration {

class ReachabilityProvider : public std::enable_shared_from_this<ReachabilityProvider> {
  public:
    virtual ~ReachabilityProvider() = default;

    // The flags now, or none when reading fails. Any thread.
    virtual std::optional<SCNetworkReachabilityFlags> readFlags() = 0;
    // Whether targets can be made.
    virtual bool canCreateTargets() { return true; }
    // A simulated provider stands for the whole machine's network: while it reads "not reachable",
    // URL transfers fail at once as the platform's do when offline.
    virtual bool isSimulated() const { return false; }
    // A target was scheduled on a queue: a provider that sees changes by itself starts looking.
    virtual void watchForChanges() {}

    static std::shared_ptr<ReachabilityProvider> current();
    static void setCurrent(std::shared_ptr<ReachabilityProvider> provider);
    // True when the current provider reads "reachable" (a failed read counts as not reachable).
    static bool currentlyReachable();

  protected:
    // Whether this provider is the current one (takes no reference to it).
    static bool isCurrent(const ReachabilityProvider* provider);
    // Delivers `flags` to every live target with a callback and a queue (only while this provider is
    // the current one).
    void notifyChanged(SCNetworkReachabilityFlags flags);
};

}  // namespace SystemConfiguration
