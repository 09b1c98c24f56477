/*
 * Reads the platform's reachability flags for the zero IPv4 address and posts a notification when
 * they change. currentStatus queries the flags afresh at each call, so it works without the
 * notifier. While the notifier runs, a platform callback on the serial queue passes to the main
 * run loop, which does the posting. startNotifier and stopNotifier keep notifierRunning_ in step
 * with the registration.
 */
#include "service/Reachability.h"

#include <netinet/in.h>
#include <sys/socket.h>

#include "foundation/RunLoop.h"

namespace lvt {

using namespace SystemConfiguration;

std::shared_ptr<Reachability> Reachability::make() {
    return std::shared_ptr<Reachability>(new Reachability());
}

Reachability::Reachability()
    : reachabilitySerialQueue_(DispatchSerialQueue::make("vn.lyravontel.reachability")) {
    sockaddr_in zeroAddress{};
    zeroAddress.sin_family = AF_INET;
    reachabilityRef_ =
        SCNetworkReachabilityCreateWithAddress(nullptr, reinterpret_cast<const sockaddr*>(&zeroAddress));
}

Reachability::~Reachability() {
    stopNotifier();
}

Reachability::NetworkStatus Reachability::currentStatus() const {
    if (!reachabilityRef_)
        return NetworkStatus::notReachable;
    SCNetworkReachabilityFlags flags = 0;
    if (!SCNetworkReachabilityGetFlags(reachabilityRef_, &flags))
        return NetworkStatus::notReachable;
    const bool reachable = (flags & kSCNetworkReachabilityFlagsReachable) != 0;
    // Both flags must be set: a target that has just one of them still counts as reachable.
    const bool needsConnection = (flags & kSCNetworkReachabilityFlagsTransientConnection) != 0 &&
                                 (flags & kSCNetworkReachabilityFlagsConnectionRequired) != 0;
    if (!reachable || needsConnection)
        return NetworkStatus::notReachable;
    if ((flags & kSCNetworkReachabilityFlagsIsWWAN) != 0 && !reachableOnWWAN)
        return NetworkStatus::notReachable;
    // Wi-Fi is answered only when this second read succeeds and shows a reachable target without
    // the WWAN flag; otherwise the answer is WWAN.
    SCNetworkReachabilityFlags again = 0;
    if (!SCNetworkReachabilityGetFlags(reachabilityRef_, &again))
        return NetworkStatus::reachableViaWWAN;
    if ((again & kSCNetworkReachabilityFlagsReachable) != 0 &&
        (again & kSCNetworkReachabilityFlagsIsWWAN) == 0)
        return NetworkStatus::reachableViaWiFi;
    return NetworkStatus::reachableViaWWAN;
}

bool Reachability::startNotifier() {
    if (notifierRunning_)
        return true;
    if (!reachabilityRef_)
        return false;
    SCNetworkReachabilityContext context;
    context.info = this;
    // The callback holds a weak pointer, so a pending one does not keep the instance alive; info
    // is tested for null but not dereferenced. weak_from_this needs an owning shared_ptr, which
    // make provides.
    std::weak_ptr<Reachability> weak = weak_from_this();
    auto callback = [weak](const SCNetworkReachabilityRef&, SCNetworkReachabilityFlags, void* info) {
        if (info == nullptr)
            return;
        Foundation::RunLoop::main().async([weak] {
            if (auto self = weak.lock())
                self->notificationCenter->post(changedNotification, self.get());
        });
    };
    if (SCNetworkReachabilitySetCallback(reachabilityRef_, callback, &context) &&
        SCNetworkReachabilitySetDispatchQueue(reachabilityRef_, reachabilitySerialQueue_)) {
        notifierRunning_ = true;
        return true;
    }
    // The callback may be set although the queue was refused, so both are cleared before reporting
    // failure.
    stopNotifier();
    return false;
}

void Reachability::stopNotifier() {
    if (reachabilityRef_) {
        SCNetworkReachabilitySetCallback(reachabilityRef_, nullptr, nullptr);
        SCNetworkReachabilitySetDispatchQueue(reachabilityRef_, nullptr);
    }
    notifierRunning_ = false;
}

}  // namespace lvt
