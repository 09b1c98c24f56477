#pragma once
// The analytics client. Its shared instance may be absent (tests switch it off); callers then skip
// analytics. Trackers are made by tracking id, the first becoming the default tracker. Hits are kept
// in the order sent and never leave the process.

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "analytics/GAIDictionaryBuilder.h"
#include "analytics/GAITracker.h"

namespace Analytics {

inline constexpr const char* kLogCategory = "platform.analytics";

struct GAILogger {
    int logLevel = 0;
};

class GAI {
  public:
    // None while the client is switched off. Dropped (and switched on again) by the process reset.
    static GAI* sharedInstance();
    static void setAvailable(bool available);

    std::shared_ptr<GAITracker> tracker(const std::string& trackingId);
    std::shared_ptr<GAITracker> defaultTracker() const { return defaultTracker_; }
    bool trackUncaughtExceptions() const { return trackUncaughtExceptions_; }
    void setTrackUncaughtExceptions(bool track);
    GAILogger& logger() { return logger_; }

    // Every hit sent through any tracker, oldest first.
    const std::vector<GAIHit>& hits() const { return hits_; }

  private:
    friend class GAITracker;
    void record(GAIHit hit) { hits_.push_back(std::move(hit)); }

    std::map<std::string, std::shared_ptr<GAITracker>> trackers_;
    std::shared_ptr<GAITracker> defaultTracker_;
    bool trackUncaughtExceptions_ = false;
    GAILogger logger_;
    std::vector<GAIHit> hits_;
};

}  // namespace Analytics
