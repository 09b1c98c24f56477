/*
 * Carries a provider's change to the callbacks of all live targets: notifyChanged collects them
 * from a registry of weak references, deliver posts a block to each target's queue, and the block
 * calls the callback. generation_ goes up whenever the callback or queue is set, which makes
 * blocks posted earlier do nothing. mutex_ guards a target's settings, while delivering_ is held
 * through the callback so that a setter can wait for it to end. Flags are read from the current
 * provider, whatever the target's name.
 */
#include "systemconfiguration/SCNetworkReachability.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <algorithm>
#include <utility>
#include <vector>

#include "systemconfiguration/DispatchSerialQueue.h"
#include "systemconfiguration/ReachabilityProvider.h"

namespace SystemConfiguration {

namespace {
// Every live target, so that a provider's change reaches them.
struct Registry {
    std::mutex mutex;
    std::vector<std::weak_ptr<SCNetworkReachability>> targets;
};
Registry& registry() {
    static auto* r = new Registry();
    return *r;
}

std::string addressText(const sockaddr* address) {
    if (address == nullptr)
        return "0.0.0.0";
    char text[INET6_ADDRSTRLEN] = {};
    if (address->sa_family == AF_INET)
        inet_ntop(AF_INET, &reinterpret_cast<const sockaddr_in*>(address)->sin_addr, text, sizeof text);
    else if (address->sa_family == AF_INET6)
        inet_ntop(AF_INET6, &reinterpret_cast<const sockaddr_in6*>(address)->sin6_addr, text, sizeof text);
    return text;
}
}  // namespace

SCNetworkReachabilityRef SCNetworkReachability::create(std::string name) {
    auto provider = ReachabilityProvider::current();
    if (!provider->canCreateTargets())
        return nullptr;
    SCNetworkReachabilityRef target(new SCNetworkReachability(std::move(name)));
    auto& r = registry();
    std::lock_guard lock(r.mutex);
    // Targets do not remove themselves when they die, so each creation clears out the expired
    // entries.
    std::erase_if(r.targets, [](const auto& w) { return w.expired(); });
    r.targets.push_back(target);
    return target;
}

SCNetworkReachability::~SCNetworkReachability() {
    releaseInfo();
}

void SCNetworkReachability::releaseInfo() {
    if (context_.release != nullptr && context_.info != nullptr)
        context_.release(context_.info);
    // Clearing the context keeps a later call from releasing the same info twice.
    context_ = {};
}

void SCNetworkReachability::deliver(SCNetworkReachabilityFlags flags) {
    std::lock_guard lock(mutex_);
    if (!callback_ || !queue_)
        return;
    // The block holds the target weakly, so a pending change does not keep it alive.
    queue_->async([weak = weak_from_this(), generation = generation_, flags] {
        auto target = weak.lock();
        if (!target)
            return;
        // Taken before the generation check. In the other order a setter could raise the number
        // and return between the check and the call, and the callback would still run afterwards.
        std::lock_guard running(target->delivering_);
        SCNetworkReachabilityCallBack callback;
        void* info = nullptr;
        {
            std::lock_guard lock(target->mutex_);
            // Example: a block posted at generation 4 finds 5 after a setter has run, and drops
            // its change.
            if (target->generation_ != generation || !target->callback_)
                return;
            // Copied so that mutex_ is free during the call, since the callback may call the
            // setters, which lock it.
            callback = target->callback_;
            info = target->context_.info;
        }
        callback(target, flags, info);
    });
}

// Call without mutex_ held: a running block holds delivering_ while it takes mutex_, so waiting
// here with mutex_ would deadlock. On the queue's own thread delivering_ may already be held by
// the caller, and no other block of that queue can be running.
void SCNetworkReachability::waitForRunningCallback(const std::shared_ptr<DispatchSerialQueue>& queue) {
    if (queue && queue->isCurrent())
        return;  // called from the callback itself
    std::lock_guard wait(delivering_);
}

void ReachabilityProvider::notifyChanged(SCNetworkReachabilityFlags flags) {
    if (!isCurrent(this))
        return;
    // Strong references are gathered first, so that delivering, and perhaps destroying a target,
    // happens outside the registry lock.
    std::vector<SCNetworkReachabilityRef> live;
    {
        auto& r = registry();
        std::lock_guard lock(r.mutex);
        for (const auto& w : r.targets)
            if (auto t = w.lock())
                live.push_back(std::move(t));
    }
    for (const auto& target : live)
        target->deliver(flags);
}

SCNetworkReachabilityRef SCNetworkReachabilityCreateWithAddress(const void*, const sockaddr* address) {
    return SCNetworkReachability::create(addressText(address));
}

SCNetworkReachabilityRef SCNetworkReachabilityCreateWithName(const void*, const std::string& host) {
    return SCNetworkReachability::create(host);
}

bool SCNetworkReachabilityGetFlags(const SCNetworkReachabilityRef& target,
                                   SCNetworkReachabilityFlags* flags) {
    if (!target || flags == nullptr)
        return false;
    auto read = ReachabilityProvider::current()->readFlags();
    if (!read)
        return false;
    *flags = *read;
    return true;
}

bool SCNetworkReachabilitySetCallback(const SCNetworkReachabilityRef& target,
                                      SCNetworkReachabilityCallBack callback,
                                      const SCNetworkReachabilityContext* context) {
    if (!target)
        return false;
    std::shared_ptr<DispatchSerialQueue> queue;
    {
        std::lock_guard lock(target->mutex_);
        ++target->generation_;
        target->releaseInfo();
        target->callback_ = std::move(callback);
        // The context is kept only along with a callback; removing the callback leaves it empty.
        if (target->callback_ && context != nullptr) {
            target->context_ = *context;
            // The pointer that retain returns replaces info, and is the one later handed to the
            // callback and to release.
            if (target->context_.retain != nullptr && target->context_.info != nullptr)
                target->context_.info = const_cast<void*>(target->context_.retain(target->context_.info));
        }
        queue = target->queue_;
    }
    target->waitForRunningCallback(queue);
    return true;
}

bool SCNetworkReachabilitySetDispatchQueue(const SCNetworkReachabilityRef& target,
                                           std::shared_ptr<DispatchSerialQueue> queue) {
    if (!target)
        return false;
    // Noted before the move below empties queue.
    const bool scheduling = queue != nullptr;
    std::shared_ptr<DispatchSerialQueue> previous;
    {
        std::lock_guard lock(target->mutex_);
        ++target->generation_;
        // The old queue is the one whose callback may still be running. Holding it here also puts
        // off its release until mutex_ is free, as destroying a queue can join a thread that needs
        // that mutex.
        previous = std::exchange(target->queue_, std::move(queue));
    }
    target->waitForRunningCallback(previous);
    // Done after the queue is in place, so that a change seen at once can already be delivered.
    if (scheduling)
        ReachabilityProvider::current()->watchForChanges();
    return true;
}

}  // namespace SystemConfiguration
