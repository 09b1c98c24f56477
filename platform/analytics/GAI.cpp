/*
 * Keeps one analytics client for the process and hands out its trackers by id. The switch and the
 * instance sit together in a function-local static; sharedInstance() creates the instance on first
 * use, and hits sent by trackers come back through record().
 */
#include "analytics/GAI.h"

#include "foundation/Log.h"
#include "foundation/ProcessReset.h"

namespace Analytics {

namespace {
struct Client {
    bool available = true;
    std::unique_ptr<GAI> instance;
};

Client& client() {
    static Client state = [] {
        // The callback calls client() itself, so it must run only after this initializer has
        // returned.
        Foundation::ProcessReset::add("analytics.GAI", [] { client() = Client(); });
        return Client();
    }();
    return state;
}
}  // namespace

GAI* GAI::sharedInstance() {
    auto& state = client();
    if (!state.available)
        return nullptr;
    if (!state.instance)
        state.instance = std::make_unique<GAI>();
    return state.instance.get();
}

void GAI::setAvailable(bool available) {
    auto& state = client();
    state.available = available;
    // Switching off destroys the client and its hits, ending the life of pointers from
    // sharedInstance(); switching on again starts with an empty one.
    if (!available)
        state.instance.reset();
}

std::shared_ptr<GAITracker> GAI::tracker(const std::string& trackingId) {
    Foundation::Log::debug(kLogCategory, "GAI.tracker " + trackingId);
    // A new id gets a null entry here, filled just below.
    auto& tracker = trackers_[trackingId];
    if (!tracker)
        tracker = std::make_shared<GAITracker>(*this, trackingId);
    if (!defaultTracker_)
        defaultTracker_ = tracker;
    return tracker;
}

void GAI::record(GAIHit hit) {
    hits_.push_back(std::move(hit));
    // One hit in, at most one out: the 1001st drops the oldest.
    if (hits_.size() > kKeptHits)
        hits_.pop_front();
}

void GAI::setTrackUncaughtExceptions(bool track) {
    Foundation::Log::debug(kLogCategory,
                           std::string("GAI.trackUncaughtExceptions ") + (track ? "true" : "false"));
    trackUncaughtExceptions_ = track;
}

}  // namespace Analytics
