#pragma once
// Media without data, for deterministic tests: a duration, metadata and a timeline of loading events on
// the run loop's clock. Registered under a URL ("scripted://..."), it is what an item of that URL loads.
//
//   ScriptedMedia media;
//   media.duration = 30;
//   media.loadedTo(0.5, 10).underrun(4).loadedTo(8, 30);
//   ScriptedMedia::registerURL("scripted://song", media);
//   auto item = std::make_shared<AVPlayerItem>(*Foundation::URL::fromString("scripted://song"));
//
// Times of the timeline count from the moment the item starts loading. Without any loading event the
// media opens with nothing loaded.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "avfoundation/AVMetadataItem.h"
#include "avfoundation/MediaSource.h"
#include "foundation/NSError.h"
#include "foundation/RunLoop.h"

namespace AVFoundation {

struct ScriptedMedia {
    // Seconds; NaN for a stream without end.
    double duration = 10;
    AVMetadataItems metadata;
    std::optional<std::string> lyrics;
    // When the media opens (metadata, duration, readiness follow).
    double openAt = 0;

    struct Event {
        enum class Kind { loadedTo, underrun, fail, complete, timedMetadata };
        Kind kind = Kind::loadedTo;
        double at = 0;
        double seconds = 0;
        Foundation::NSError error;
        AVMetadataItems metadata;
    };
    std::vector<Event> timeline;

    // Data is there up to `seconds` from time `at` on.
    ScriptedMedia& loadedTo(double at, double seconds);
    // At `at` the data ahead of the playhead is lost.
    ScriptedMedia& underrun(double at);
    // At `at` loading fails with `error`.
    ScriptedMedia& fail(double at, Foundation::NSError error);
    // At `at` all data is there.
    ScriptedMedia& complete(double at);
    // At `at` the stream carries these metadata items.
    ScriptedMedia& timedMetadata(double at, AVMetadataItems items);

    static void registerURL(const std::string& url, ScriptedMedia media);
    static std::optional<ScriptedMedia> lookup(const std::string& url);
};

class ScriptedMediaSource : public MediaSource, public std::enable_shared_from_this<ScriptedMediaSource> {
  public:
    explicit ScriptedMediaSource(ScriptedMedia media) : media_(std::move(media)) {}
    ~ScriptedMediaSource() override;
    void start(std::weak_ptr<MediaSourceClient> client) override;
    void seek(std::uint64_t generation, double seconds, bool exact) override;
    void stop() override;

  private:
    void schedule(double delay, std::function<void(MediaSourceClient&)> step);
    ScriptedMedia media_;
    std::weak_ptr<MediaSourceClient> client_;
    std::vector<Foundation::RunLoop::WorkId> pending_;
    bool opened_ = false;
    bool stopped_ = false;
};

}  // namespace AVFoundation
