#pragma once
// The app's audio session: its category and active state are recorded; nothing here changes playback.
// Interruptions, route changes and the loss or reset of the media services come only from the test
// hooks, which post the notifications with the user-info keys listeners read (numbers as
// std::uint64_t).

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "foundation/NSError.h"

namespace AVFoundation {

using AVAudioSessionCategory = std::string;
extern const AVAudioSessionCategory AVAudioSessionCategoryPlayback;
extern const AVAudioSessionCategory AVAudioSessionCategoryAmbient;
extern const AVAudioSessionCategory AVAudioSessionCategorySoloAmbient;

enum AVAudioSessionCategoryOptions : std::uint64_t {
    AVAudioSessionCategoryOptionMixWithOthers = 0x1,
    AVAudioSessionCategoryOptionDuckOthers = 0x2,
    AVAudioSessionCategoryOptionAllowBluetooth = 0x4,
    AVAudioSessionCategoryOptionDefaultToSpeaker = 0x8,
};

extern const std::string AVAudioSessionInterruptionNotification;
extern const std::string AVAudioSessionRouteChangeNotification;
extern const std::string AVAudioSessionMediaServicesWereLostNotification;
extern const std::string AVAudioSessionMediaServicesWereResetNotification;
extern const std::string AVAudioSessionInterruptionTypeKey;    // 1 began, 0 ended
extern const std::string AVAudioSessionInterruptionOptionKey;  // bit 1: should resume
extern const std::string AVAudioSessionRouteChangeReasonKey;

enum AVAudioSessionInterruptionType : std::uint64_t {
    AVAudioSessionInterruptionTypeEnded = 0,
    AVAudioSessionInterruptionTypeBegan = 1,
};
enum AVAudioSessionInterruptionOptions : std::uint64_t { AVAudioSessionInterruptionOptionShouldResume = 1 };
enum AVAudioSessionRouteChangeReason : std::uint64_t {
    AVAudioSessionRouteChangeReasonUnknown = 0,
    AVAudioSessionRouteChangeReasonNewDeviceAvailable = 1,
    AVAudioSessionRouteChangeReasonOldDeviceUnavailable = 2,
    AVAudioSessionRouteChangeReasonCategoryChange = 3,
};

class AVAudioSession {
  public:
    static AVAudioSession& sharedInstance();

    // Both succeed (returning none) unless a test injected a failure.
    std::optional<Foundation::NSError> setCategory(const AVAudioSessionCategory& category,
                                                   std::uint64_t options = 0);
    std::optional<Foundation::NSError> setActive(bool active);

    const AVAudioSessionCategory& category() const { return category_; }
    std::uint64_t categoryOptions() const { return options_; }
    bool isActive() const { return active_; }
    // The last successful calls (at most `keptCalls`: each song played makes some), in order:
    // "category <name> <options>", "active 1"/"active 0".
    static constexpr std::size_t keptCalls = 256;
    const std::vector<std::string>& calls() const { return calls_; }

    // Test hooks.
    void failNextCalls(std::optional<Foundation::NSError> error) { failure_ = std::move(error); }
    void simulateInterruptionBegan();
    // Without options the options entry is left out of the user info.
    void simulateInterruptionEnded(std::optional<std::uint64_t> options);
    // With pausePlayers, every live player's rate goes to 0 before the post (a device was unplugged).
    void simulateRouteChange(std::uint64_t reason, bool pausePlayers = false);
    void simulateMediaServicesLost();
    void simulateMediaServicesReset();

  private:
    AVAudioSession() = default;
    AVAudioSessionCategory category_ = "AVAudioSessionCategorySoloAmbient";
    std::uint64_t options_ = 0;
    bool active_ = false;
    void record(std::string call);

    std::vector<std::string> calls_;
    std::optional<Foundation::NSError> failure_;
};

}  // namespace AVFoundation
