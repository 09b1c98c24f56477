#pragma once
// The machine's reachability: reachable while the routing table has a default route. Never WWAN.
// Once a target is scheduled on a queue it looks at the table every `pollInterval` seconds (on a thread
// of its own, until it is destroyed) and announces each change.

#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

#include "systemconfiguration/ReachabilityProvider.h"

namespace SystemConfiguration {

class MachineReachabilityProvider : public ReachabilityProvider {
  public:
    explicit MachineReachabilityProvider(std::string routeTable = "/proc/net/route",
                                         double pollInterval = 2.0);
    ~MachineReachabilityProvider() override;
    std::optional<SCNetworkReachabilityFlags> readFlags() override;
    void watchForChanges() override;

    // True when the table (in the kernel's text form) has an up route to 0.0.0.0/0.
    static bool hasDefaultRoute(const std::string& routeTableText);

  private:
    void watch(std::optional<SCNetworkReachabilityFlags> last);

    std::string routeTable_;
    double pollInterval_;
    std::mutex mutex_;
    std::condition_variable wake_;
    bool stopping_ = false;
    std::thread watcher_;
};

}  // namespace SystemConfiguration
