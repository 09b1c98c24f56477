#pragma once
// Reachability for tests: flags set by the test, changes announced when the test says so, scripted
// failing reads and refused target creation.
//
//   auto provider = std::make_shared<InjectedReachabilityProvider>(kSCNetworkReachabilityFlagsReachable);
//   ReachabilityProvider::setCurrent(provider);
//   provider->setFlags(0);  // every scheduled target's callback gets 0 on its queue

#include <deque>
#include <mutex>

#include "systemconfiguration/ReachabilityProvider.h"

namespace SystemConfiguration {

class InjectedReachabilityProvider : public ReachabilityProvider {
  public:
    explicit InjectedReachabilityProvider(
        SCNetworkReachabilityFlags flags = kSCNetworkReachabilityFlagsReachable);

    std::optional<SCNetworkReachabilityFlags> readFlags() override;
    bool canCreateTargets() override;
    bool isSimulated() const override { return true; }

    // Changes the flags and announces the change (also when they are the same).
    void setFlags(SCNetworkReachabilityFlags flags);
    // The outcome of the next reads, in order: true = the read fails. Later reads succeed.
    void scriptReads(std::deque<bool> failures);
    void setCreationFails(bool fails);

  private:
    std::mutex mutex_;
    SCNetworkReachabilityFlags flags_;
    std::deque<bool> failures_;
    bool creationFails_ = false;
};

}  // namespace SystemConfiguration
