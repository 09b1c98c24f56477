#pragma once
// Follows the reachability of the network: networkChanged when the kind of network changes,
// connectionLost when it goes, connectionRetrieved when it comes back (the loss date is still readable
// while the listener handles it).

#include <memory>
#include <optional>

#include "engine/EventProducer.h"
#include "foundation/Date.h"
#include "foundation/NotificationCenter.h"
#include "service/Reachability.h"

namespace lvt {

class NetworkEventProducer : public EventProducer {
  public:
    using NetworkEvent = lvt::NetworkEvent;

    // The loss date is now when the network is unreachable at creation.
    explicit NetworkEventProducer(std::shared_ptr<Reachability> reachability);
    ~NetworkEventProducer() override;

    const std::shared_ptr<Reachability>& reachability() const { return reachability_; }
    const std::optional<Foundation::Date>& connectionLossDate() const { return connectionLossDate_; }
    Reachability::NetworkStatus lastStatus() const { return lastStatus_; }

    // Reads the status afresh, observes the reachability's changes and starts its notifier.
    void start() override;
    // Stops observing and stops the notifier; the loss date stays.
    void stop() override;

  private:
    void reachabilityStatusChanged();

    std::shared_ptr<Reachability> reachability_;
    std::optional<Foundation::Date> connectionLossDate_;
    Reachability::NetworkStatus lastStatus_;
    Foundation::NotificationCenter::Observer observer_;
};

}  // namespace lvt
