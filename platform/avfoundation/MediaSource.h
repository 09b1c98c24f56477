#pragma once
// What a player item loads from: a decoder over a file or a stream, or a scripted timeline. A source
// works on its own (worker thread or run-loop timers) and reports to its client on the main queue only,
// never from inside a call made by the client.

#include <cstdint>
#include <memory>
#include <optional>

#include "avfoundation/AudioSink.h"
#include "avfoundation/MediaReader.h"
#include "coregraphics/CGImage.h"
#include "foundation/NSError.h"

namespace AVFoundation {

// The item's media clock: media time `position` at run-loop time `hostTime`, moving at `rate`.
// `ended` is set once the item played to its end, so that what remains is written out.
// `seekGeneration` is the latest seek the position reflects.
struct MediaClock {
    double position = 0;
    double hostTime = 0;
    double rate = 0;
    bool ended = false;
    std::uint64_t seekGeneration = 0;

    double positionAt(double now) const { return rate == 0 ? position : position + (now - hostTime) * rate; }
};

class MediaSourceClient {
  public:
    virtual ~MediaSourceClient() = default;
    virtual void mediaSourceDidOpen(const MediaInfo& info) = 0;
    // Data is loaded from `start` to `end` seconds; `complete` once everything is.
    virtual void mediaSourceDidLoad(double start, double end, bool complete) = 0;
    // The data ahead of the playhead is gone (the connection dropped it).
    virtual void mediaSourceDidRunDry() = 0;
    // Metadata carried inside the stream (a radio's song titles).
    virtual void mediaSourceDidReadTimedMetadata(const AVMetadataItems& items) { (void)items; }
    virtual void mediaSourceDidFail(const Foundation::NSError& error) = 0;
    // Decoding reached the end of the sound at `end` seconds; `earlyEnd` holds an error when that is well
    // before the declared duration (a file cut short).
    virtual void mediaSourceDidReachEndOfSound(double end,
                                               const std::optional<Foundation::NSError>& earlyEnd) = 0;
    // The seek `generation` landed at `seconds`.
    virtual void mediaSourceDidSeek(std::uint64_t generation, double seconds) = 0;
    // The video picture due at the media clock, shown at `seconds` of media time (only while pictures
    // are wanted).
    virtual void mediaSourceDidRenderPicture(std::shared_ptr<CoreGraphics::CGImage> picture, double seconds) {
        (void)picture;
        (void)seconds;
    }
};

class MediaSource {
  public:
    virtual ~MediaSource() = default;
    virtual void start(std::weak_ptr<MediaSourceClient> client) = 0;
    // Moves to `seconds`; exact decodes to the very time, otherwise the nearest packet before it is taken.
    virtual void seek(std::uint64_t generation, double seconds, bool exact) = 0;
    virtual void setClock(const MediaClock& clock) { (void)clock; }
    virtual void setOutput(std::shared_ptr<AudioSink> sink, float gain) {
        (void)sink;
        (void)gain;
    }
    // Whether pictures of the video are converted and reported (a layer shows the item).
    virtual void setPicturesWanted(bool wanted) { (void)wanted; }
    // Whether the source reports where its sound ends (then the item ends only once it has).
    virtual bool reportsEndOfSound() const { return false; }
    // Ends all work; nothing is reported afterwards.
    virtual void stop() = 0;
};

}  // namespace AVFoundation
