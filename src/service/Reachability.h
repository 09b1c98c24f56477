#pragma once
// Whether the internet can be reached, and over which kind of network; announces changes with the
// notification "ReachabilityChanged" (object: the instance, no payload; observers read currentStatus()).
//
//   auto reachability = Reachability::make();
//   auto token = NotificationCenter::defaultCenter().addObserver(Reachability::changedNotification,
//       reachability.get(), [&](auto&) { reachability->currentStatus(); });
//   reachability->startNotifier();
//
// The platform calls back on a private serial queue; the notification is posted from the main queue,
// and only while the instance still exists. Destroying the instance stops its notifier.

#include <memory>

#include "foundation/NotificationCenter.h"
#include "systemconfiguration/DispatchSerialQueue.h"
#include "systemconfiguration/SCNetworkReachability.h"

namespace lvt {

class Reachability : public std::enable_shared_from_this<Reachability> {
  public:
    enum class NetworkStatus { notReachable, reachableViaWiFi, reachableViaWWAN };

    static constexpr const char* changedNotification = "ReachabilityChanged";

    // A target for the zero IPv4 address (none when the platform makes none).
    static std::shared_ptr<Reachability> make();
    ~Reachability();
    Reachability(const Reachability&) = delete;
    Reachability& operator=(const Reachability&) = delete;

    // Whether a mobile-network connection counts as reachable (true).
    bool reachableOnWWAN = true;
    Foundation::NotificationCenter* notificationCenter = &Foundation::NotificationCenter::defaultCenter();

    NetworkStatus currentStatus() const;
    // True when the notifier runs after the call.
    bool startNotifier();
    // Removes the callback and the queue; no notification is posted for changes after it.
    void stopNotifier();
    bool notifierRunning() const { return notifierRunning_; }

  private:
    Reachability();
    SystemConfiguration::SCNetworkReachabilityRef reachabilityRef_;
    std::shared_ptr<SystemConfiguration::DispatchSerialQueue> reachabilitySerialQueue_;
    bool notifierRunning_ = false;
};

}  // namespace lvt
