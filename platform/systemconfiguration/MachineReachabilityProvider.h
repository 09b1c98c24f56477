#pragma once
// The machine's reachability: reachable while the routing table has a default route. Never WWAN.
// It does not watch for changes.

#include <string>

#include "systemconfiguration/ReachabilityProvider.h"

namespace SystemConfiguration {

class MachineReachabilityProvider : public ReachabilityProvider {
  public:
    explicit MachineReachabilityProvider(std::string routeTable = "/proc/net/route");
    std::optional<SCNetworkReachabilityFlags> readFlags() override;

    // True when the table (in the kernel's text form) has an up route to 0.0.0.0/0.
    static bool hasDefaultRoute(const std::string& routeTableText);

  private:
    std::string routeTable_;
};

}  // namespace SystemConfiguration
