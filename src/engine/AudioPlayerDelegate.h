#pragma once
// What the audio player tells its delegate. Every operation has a default: shouldStartPlaying answers
// true, the others do nothing.

#include <memory>

#include "avfoundation/AVMetadataItem.h"
#include "engine/AudioItem.h"
#include "engine/AudioPlayerState.h"

namespace lvt {

class AudioPlayer;

// Earliest and latest seconds of a time range.
struct TimeRange {
    double earliest = 0;
    double latest = 0;
    bool operator==(const TimeRange&) const = default;
};

class AudioPlayerDelegate {
  public:
    virtual ~AudioPlayerDelegate() = default;

    // After every change of state to an unequal state.
    virtual void didChangeState(AudioPlayer& player, const AudioPlayerState& from,
                                const AudioPlayerState& to) {
        (void)player, (void)from, (void)to;
    }
    // Asked by the queue before it hands out an item; false skips it.
    virtual bool shouldStartPlaying(AudioPlayer& player, const std::shared_ptr<AudioItem>& item) {
        (void)player, (void)item;
        return true;
    }
    // When the current item becomes another item.
    virtual void willStartPlaying(AudioPlayer& player, const std::shared_ptr<AudioItem>& item) {
        (void)player, (void)item;
    }
    // Twice a second while the item plays: the time in seconds and the percentage read (0 to 100).
    virtual void didUpdateProgression(AudioPlayer& player, double time, float percentageRead) {
        (void)player, (void)time, (void)percentageRead;
    }
    virtual void didFindDuration(AudioPlayer& player, double duration,
                                 const std::shared_ptr<AudioItem>& item) {
        (void)player, (void)duration, (void)item;
    }
    virtual void didUpdateMetadata(AudioPlayer& player, const std::shared_ptr<AudioItem>& item,
                                   const AVFoundation::AVMetadataItems& metadata) {
        (void)player, (void)item, (void)metadata;
    }
    virtual void didLoadRange(AudioPlayer& player, const TimeRange& range,
                              const std::shared_ptr<AudioItem>& item) {
        (void)player, (void)range, (void)item;
    }
};

}  // namespace lvt
