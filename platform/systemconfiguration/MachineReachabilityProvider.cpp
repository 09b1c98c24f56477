/*
 * Reads the route table file afresh on every call and turns it into either the reachable flag or
 * 0. The first watchForChanges starts one thread that repeats the read and passes a changed result
 * to notifyChanged; further calls find it running and do nothing. The destructor sets stopping_
 * under mutex_, wakes that thread and joins it.
 */
#include "systemconfiguration/MachineReachabilityProvider.h"

#include <chrono>
#include <fstream>
#include <sstream>

namespace SystemConfiguration {

MachineReachabilityProvider::MachineReachabilityProvider(std::string routeTable, double pollInterval)
    : routeTable_(std::move(routeTable)), pollInterval_(pollInterval) {}

MachineReachabilityProvider::~MachineReachabilityProvider() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    if (watcher_.joinable())
        watcher_.join();
}

void MachineReachabilityProvider::watchForChanges() {
    std::lock_guard lock(mutex_);
    if (watcher_.joinable() || stopping_)
        return;
    // The state at scheduling is the one changes are told against.
    watcher_ = std::thread([this, last = readFlags()] { watch(last); });
}

void MachineReachabilityProvider::watch(std::optional<SCNetworkReachabilityFlags> last) {
    std::unique_lock lock(mutex_);
    // wait_for gives false when the interval runs out, which leads to another look, and true as
    // soon as stopping_ is set, so destruction need not wait out the interval.
    while (!wake_.wait_for(lock, std::chrono::duration<double>(pollInterval_), [&] { return stopping_; })) {
        // The read and the announcement run unlocked, so that the destructor and watchForChanges
        // can take mutex_ meanwhile.
        lock.unlock();
        auto now = readFlags();
        if (now != last && now)
            notifyChanged(*now);
        last = now;
        lock.lock();
    }
}

std::optional<SCNetworkReachabilityFlags> MachineReachabilityProvider::readFlags() {
    // A table that cannot be opened counts as having no route, not as a failed read.
    std::ifstream in(routeTable_);
    if (!in)
        return SCNetworkReachabilityFlags{0};
    std::stringstream text;
    text << in.rdbuf();
    return hasDefaultRoute(text.str()) ? kSCNetworkReachabilityFlagsReachable : SCNetworkReachabilityFlags{0};
}

bool MachineReachabilityProvider::hasDefaultRoute(const std::string& routeTableText) {
    constexpr unsigned kRouteUp = 0x1;
    std::istringstream lines(routeTableText);
    std::string line;
    std::getline(lines, line);  // the column titles
    while (std::getline(lines, line)) {
        std::istringstream fields(line);
        std::string iface, destination, gateway, flags, refCount, use, metric, mask;
        if (!(fields >> iface >> destination >> gateway >> flags >> refCount >> use >> metric >> mask))
            continue;
        unsigned flagBits = 0;
        try {
            flagBits = static_cast<unsigned>(std::stoul(flags, nullptr, 16));
        } catch (...) {
            continue;
        }
        // Example: with destination and mask both 00000000, flags "0003" parse as hex 3, which has
        // bit 0x1, so the route counts; "0002" lacks the bit and the search goes on. A zero
        // destination with another mask is not a default route.
        if (destination == "00000000" && mask == "00000000" && (flagBits & kRouteUp) != 0)
            return true;
    }
    return false;
}

}  // namespace SystemConfiguration
