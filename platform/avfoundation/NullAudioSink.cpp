/*
 * Measures sound instead of playing it: open() always succeeds, and write() adds to a frame total
 * and a running peak that open() does not reset.
 */
#include "avfoundation/NullAudioSink.h"

#include <algorithm>
#include <cstdlib>

namespace AVFoundation {

bool NullAudioSink::open(int sampleRate, int channels) {
    sampleRate_ = sampleRate;
    channels_ = channels;
    return true;
}

void NullAudioSink::write(const std::int16_t* samples, std::size_t frames) {
    // Before open() the channel count is 0 and counts as one.
    const std::size_t count = frames * static_cast<std::size_t>(channels_.load() > 0 ? channels_.load() : 1);
    int peak = peak_.load();
    for (std::size_t i = 0; i < count; ++i)
        peak = std::max(peak, std::abs(static_cast<int>(samples[i])));
    peak_ = peak;
    frames_ += frames;
}

}  // namespace AVFoundation
