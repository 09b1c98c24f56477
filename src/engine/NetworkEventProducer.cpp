/*
 * Compares the reachability status with the last one seen and sends the listener what the
 * difference means. start() takes a fresh baseline before it observes, so a change that happened
 * while stopped goes unreported. The notification handler holds a bare pointer to the producer,
 * which is why the destructor goes through stop().
 */
#include "engine/NetworkEventProducer.h"

namespace lvt {

NetworkEventProducer::NetworkEventProducer(std::shared_ptr<Reachability> reachability)
    : reachability_(std::move(reachability)), lastStatus_(reachability_->currentStatus()) {
    if (lastStatus_ == Reachability::NetworkStatus::notReachable)
        connectionLossDate_ = Foundation::Date::now();
}

NetworkEventProducer::~NetworkEventProducer() {
    stop();
}

void NetworkEventProducer::start() {
    if (listening_)
        return;
    lastStatus_ = reachability_->currentStatus();
    observer_ = reachability_->notificationCenter->addObserver(
        Reachability::changedNotification, reachability_.get(),
        [this](const Foundation::Notification&) { reachabilityStatusChanged(); });
    reachability_->startNotifier();
    listening_ = true;
}

void NetworkEventProducer::stop() {
    if (!listening_)
        return;
    observer_.remove();
    reachability_->stopNotifier();
    listening_ = false;
}

void NetworkEventProducer::reachabilityStatusChanged() {
    // The listener may release this producer while it handles the event.
    auto keep = weak_from_this().lock();
    const auto status = reachability_->currentStatus();
    // Repeated notifications for the same status end here; a second one for an unreachable network
    // would otherwise restart the loss date.
    if (status == lastStatus_)
        return;
    if (status != Reachability::NetworkStatus::notReachable) {
        if (lastStatus_ == Reachability::NetworkStatus::notReachable) {
            send(NetworkEvent::connectionRetrieved);
            connectionLossDate_.reset();
        } else {
            send(NetworkEvent::networkChanged);
        }
    } else {
        connectionLossDate_ = Foundation::Date::now();
        send(NetworkEvent::connectionLost);
    }
    // Stored after the send, so lastStatus() still gives the previous status while the listener
    // runs.
    lastStatus_ = status;
}

}  // namespace lvt
