#pragma once
// System sounds. Nothing is played here: each request is logged and recorded for tests.

#include <cstdint>
#include <vector>

namespace AudioToolbox {

using SystemSoundID = std::uint32_t;
inline constexpr SystemSoundID kSystemSoundID_Vibrate = 4095;

void AudioServicesPlaySystemSound(SystemSoundID sound);

// Test hook: the sounds asked for, in order. Emptied by the process reset.
std::vector<SystemSoundID> playedSystemSounds();

}  // namespace AudioToolbox
