/*
 * Keeps the requested sound ids in a function-local static list, which registers its own clearing
 * with the process reset on first use.
 */
#include "audiotoolbox/AudioServices.h"

#include <string>

#include "foundation/Log.h"
#include "foundation/ProcessReset.h"

namespace AudioToolbox {

namespace {
std::vector<SystemSoundID>& played() {
    static std::vector<SystemSoundID> list = [] {
        Foundation::ProcessReset::add("audiotoolbox.sounds", [] { played().clear(); });
        return std::vector<SystemSoundID>{};
    }();
    return list;
}
}  // namespace

void AudioServicesPlaySystemSound(SystemSoundID sound) {
    Foundation::Log::debug("platform.audiotoolbox", "AudioServicesPlaySystemSound " + std::to_string(sound));
    played().push_back(sound);
}

std::vector<SystemSoundID> playedSystemSounds() {
    // Returns a copy, so later requests or a reset leave the caller's list alone.
    return played();
}

}  // namespace AudioToolbox
