#pragma once
// Network reachability: a target stands for an address or a host name; its flags say whether that
// target can be reached now. The flags come from the process's reachability provider (the machine's
// routes in the app, an injected provider in tests, see ReachabilityProvider.h). With a callback and a
// dispatch queue set, every change the provider reports reaches the callback on that queue, in order.
//
// Removing the callback or the queue (passing none) returns only once no callback of the target runs
// any more on another thread, and drops the changes not yet delivered; so an owner that removes them in
// its destructor is never called afterwards.

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

struct sockaddr;

namespace SystemConfiguration {

class DispatchSerialQueue;

using SCNetworkReachabilityFlags = std::uint32_t;
inline constexpr SCNetworkReachabilityFlags kSCNetworkReachabilityFlagsTransientConnection = 1u << 0;
inline constexpr SCNetworkReachabilityFlags kSCNetworkReachabilityFlagsReachable = 1u << 1;
inline constexpr SCNetworkReachabilityFlags kSCNetworkReachabilityFlagsConnectionRequired = 1u << 2;
inline constexpr SCNetworkReachabilityFlags kSCNetworkReachabilityFlagsConnectionOnTraffic = 1u << 3;
inline constexpr SCNetworkReachabilityFlags kSCNetworkReachabilityFlagsInterventionRequired = 1u << 4;
inline constexpr SCNetworkReachabilityFlags kSCNetworkReachabilityFlagsConnectionOnDemand = 1u << 5;
inline constexpr SCNetworkReachabilityFlags kSCNetworkReachabilityFlagsIsLocalAddress = 1u << 16;
inline constexpr SCNetworkReachabilityFlags kSCNetworkReachabilityFlagsIsDirect = 1u << 17;
inline constexpr SCNetworkReachabilityFlags kSCNetworkReachabilityFlagsIsWWAN = 1u << 18;

class SCNetworkReachability;
using SCNetworkReachabilityRef = std::shared_ptr<SCNetworkReachability>;

using SCNetworkReachabilityCallBack =
    std::function<void(const SCNetworkReachabilityRef& target, SCNetworkReachabilityFlags flags, void* info)>;

struct SCNetworkReachabilityContext {
    long version = 0;
    // Handed to the callback as it is; retained only through `retain` when one is given.
    void* info = nullptr;
    const void* (*retain)(const void* info) = nullptr;
    void (*release)(const void* info) = nullptr;
    const char* (*copyDescription)(const void* info) = nullptr;
};

class SCNetworkReachability : public std::enable_shared_from_this<SCNetworkReachability> {
  public:
    ~SCNetworkReachability();
    SCNetworkReachability(const SCNetworkReachability&) = delete;
    SCNetworkReachability& operator=(const SCNetworkReachability&) = delete;

    // What the target stands for: "0.0.0.0", an address or a host name.
    const std::string& name() const { return name_; }

  private:
    friend SCNetworkReachabilityRef SCNetworkReachabilityCreateWithAddress(const void*, const sockaddr*);
    friend SCNetworkReachabilityRef SCNetworkReachabilityCreateWithName(const void*, const std::string&);
    friend bool SCNetworkReachabilitySetCallback(const SCNetworkReachabilityRef&,
                                                 SCNetworkReachabilityCallBack,
                                                 const SCNetworkReachabilityContext*);
    friend bool SCNetworkReachabilitySetDispatchQueue(const SCNetworkReachabilityRef&,
                                                      std::shared_ptr<DispatchSerialQueue>);
    friend class ReachabilityProvider;

    explicit SCNetworkReachability(std::string name) : name_(std::move(name)) {}
    static SCNetworkReachabilityRef create(std::string name);
    // Posts `flags` to the callback on the queue, when both are set.
    void deliver(SCNetworkReachabilityFlags flags);
    // Returns once no callback of this target runs on another thread.
    void waitForRunningCallback(const std::shared_ptr<DispatchSerialQueue>& queue);
    void releaseInfo();

    std::string name_;
    std::mutex mutex_;
    std::mutex delivering_;  // held while the callback runs
    SCNetworkReachabilityCallBack callback_;
    SCNetworkReachabilityContext context_;
    std::shared_ptr<DispatchSerialQueue> queue_;
    std::uint64_t generation_ = 0;
};

// `allocator` is ignored (pass nullptr). None when the provider refuses to make targets.
SCNetworkReachabilityRef SCNetworkReachabilityCreateWithAddress(const void* allocator,
                                                                const sockaddr* address);
SCNetworkReachabilityRef SCNetworkReachabilityCreateWithName(const void* allocator, const std::string& host);
// Reads the flags now, on the calling thread. False when the read fails (flags then untouched).
bool SCNetworkReachabilityGetFlags(const SCNetworkReachabilityRef& target, SCNetworkReachabilityFlags* flags);
// A null callback removes it. False without a target.
bool SCNetworkReachabilitySetCallback(const SCNetworkReachabilityRef& target,
                                      SCNetworkReachabilityCallBack callback,
                                      const SCNetworkReachabilityContext* context);
// A null queue unschedules the target. False without a target.
bool SCNetworkReachabilitySetDispatchQueue(const SCNetworkReachabilityRef& target,
                                           std::shared_ptr<DispatchSerialQueue> queue);

}  // namespace SystemConfiguration
