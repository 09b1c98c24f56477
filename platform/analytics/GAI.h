#pragma once
// The analytics client. Its shared instance may be absent (tests switch it off); callers then skip
// analytics. Trackers are made by tracking id, the first becoming the default tracker. Hits are kept
// in the order sent and never leave the process: the latest kKeptHits of them, so that a session of
// hours (an event for each song played) holds no more of them than its first minutes.

#include <deque>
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

    // How many of the latest hits are kept.
    static constexpr std::size_t kKeptHits = 1000;
    // The latest hits sent through any tracker (kKeptHits at most), oldest first.
    const std::deque<GAIHit>& hits() const { return hits_; }

  private:
    friend class GAITracker;
    void record(GAIHit hit);

    std::map<std::string, std::shared_ptr<GAITracker>> trackers_;
    std::shared_ptr<GAITracker> defaultTracker_;
    bool trackUncaughtExceptions_ = false;
    GAILogger logger_;
    std::deque<GAIHit> hits_;
};

}  // namespace Analytics
