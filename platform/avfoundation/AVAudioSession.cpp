/*
 * Keeps one process-wide audio session that records what callers ask of it and lets tests play the
 * system's part. The setters first look at an injected failure; without one they store the new
 * state and add a line to a bounded call log. The simulate hooks run the other way: they post to
 * the default notification center with the session as sender, and leave the stored category and
 * active state alone. A route change can also stop the live players before it is posted.
 */
#include "avfoundation/AVAudioSession.h"

#include "avfoundation/AVPlayer.h"
#include "foundation/NotificationCenter.h"
#include "foundation/ProcessReset.h"

namespace AVFoundation {

const AVAudioSessionCategory AVAudioSessionCategoryPlayback = "AVAudioSessionCategoryPlayback";
const AVAudioSessionCategory AVAudioSessionCategoryAmbient = "AVAudioSessionCategoryAmbient";
const AVAudioSessionCategory AVAudioSessionCategorySoloAmbient = "AVAudioSessionCategorySoloAmbient";

const std::string AVAudioSessionInterruptionNotification = "AVAudioSessionInterruptionNotification";
const std::string AVAudioSessionRouteChangeNotification = "AVAudioSessionRouteChangeNotification";
const std::string AVAudioSessionMediaServicesWereLostNotification =
    "AVAudioSessionMediaServicesWereLostNotification";
const std::string AVAudioSessionMediaServicesWereResetNotification =
    "AVAudioSessionMediaServicesWereResetNotification";
const std::string AVAudioSessionInterruptionTypeKey = "AVAudioSessionInterruptionTypeKey";
const std::string AVAudioSessionInterruptionOptionKey = "AVAudioSessionInterruptionOptionKey";
const std::string AVAudioSessionRouteChangeReasonKey = "AVAudioSessionRouteChangeReasonKey";

// The initializer runs once, on first use, so the reset action is registered once as well. The
// object is never deleted.
AVAudioSession& AVAudioSession::sharedInstance() {
    static AVAudioSession* session = [] {
        auto* s = new AVAudioSession();
        // Assigns over the same object rather than making a new one, so references callers already
        // hold stay valid while state, log and injected failure go back to their defaults.
        Foundation::ProcessReset::add("AVFoundation.AVAudioSession", [s] { *s = AVAudioSession(); });
        return s;
    }();
    return *session;
}

std::optional<Foundation::NSError> AVAudioSession::setCategory(const AVAudioSessionCategory& category,
                                                               std::uint64_t options) {
    // Checked before anything is stored: a failing call leaves category, options and log as they
    // were. The failure is not used up here; it is returned until the hook sets none.
    if (failure_)
        return failure_;
    category_ = category;
    options_ = options;
    record("category " + category + " " + std::to_string(options));
    return std::nullopt;
}

std::optional<Foundation::NSError> AVAudioSession::setActive(bool active) {
    if (failure_)
        return failure_;
    active_ = active;
    // There is no check for a repeated value, so activating twice logs "active 1" twice.
    record(active ? "active 1" : "active 0");
    return std::nullopt;
}

void AVAudioSession::record(std::string call) {
    // Makes room before adding, so the log never exceeds the limit: call 257 drops call 1.
    if (calls_.size() >= keptCalls)
        calls_.erase(calls_.begin());
    calls_.push_back(std::move(call));
}

void AVAudioSession::simulateInterruptionBegan() {
    Foundation::NotificationCenter::defaultCenter().post(
        AVAudioSessionInterruptionNotification, this,
        {{AVAudioSessionInterruptionTypeKey, std::uint64_t{AVAudioSessionInterruptionTypeBegan}}});
}

void AVAudioSession::simulateInterruptionEnded(std::optional<std::uint64_t> options) {
    Foundation::UserInfo info{
        {AVAudioSessionInterruptionTypeKey, std::uint64_t{AVAudioSessionInterruptionTypeEnded}}};
    // An absent entry and an entry of 0 are different cases for a listener, so 0 is still written.
    if (options)
        info[AVAudioSessionInterruptionOptionKey] = *options;
    Foundation::NotificationCenter::defaultCenter().post(AVAudioSessionInterruptionNotification, this, info);
}

void AVAudioSession::simulateRouteChange(std::uint64_t reason, bool pausePlayers) {
    // Players stop before the post, so a listener reading a player's rate already finds 0.
    if (pausePlayers)
        for (AVPlayer* player : AVPlayer::livePlayers())
            player->setRate(0);
    Foundation::NotificationCenter::defaultCenter().post(AVAudioSessionRouteChangeNotification, this,
                                                         {{AVAudioSessionRouteChangeReasonKey, reason}});
}

void AVAudioSession::simulateMediaServicesLost() {
    Foundation::NotificationCenter::defaultCenter().post(AVAudioSessionMediaServicesWereLostNotification,
                                                         this);
}

void AVAudioSession::simulateMediaServicesReset() {
    Foundation::NotificationCenter::defaultCenter().post(AVAudioSessionMediaServicesWereResetNotification,
                                                         this);
}

}  // namespace AVFoundation
