#pragma once
// A player item: one piece of media being played, with its status, duration, media clock, buffering
// state and the time ranges loaded so far.
//
// Loading starts when the item is the current item of a player whose rate is not zero (a player that
// is never started fetches nothing). Results arrive on the main queue one turn per step, in this order:
// the asset's metadata, "duration", "status" ready, the player's "status", then "loadedTimeRanges" with
// "playbackBufferEmpty" false, then "playbackLikelyToKeepUp" true. A failure sets "status" failed with
// the error; nothing else follows. Properties are stored before observers are told.
//
// Observable key paths: "status", "duration", "loadedTimeRanges", "seekableTimeRanges",
// "playbackBufferEmpty", "playbackLikelyToKeepUp", "playbackBufferFull", "timedMetadata". Change values
// hold AVPlayerItemStatus, CoreMedia::CMTime, std::vector<CoreMedia::CMTimeRange>, bool and
// std::optional<AVMetadataItems> respectively.
//
// Media time moves at the player's rate while the item is ready, not seeking, has data at the playhead,
// and the player does not wait to minimise stalling (or the item is likely to keep up, or it was told
// to play immediately). Reaching the end of the loaded data is an underrun: buffer empty, not likely
// to keep up, the clock stops and AVPlayerItemPlaybackStalledNotification is posted; more data undoes
// it. Reaching the end of the media stops the clock, sets the player's rate to 0 and posts
// AVPlayerItemDidPlayToEndTimeNotification once; a seek allows another. Media whose sound ends well
// before its duration (a file cut short) runs its clock to the last sound only: there the clock stops,
// the player's rate goes to 0 and AVPlayerItemFailedToPlayToEndTimeNotification is posted with the error
// under AVPlayerItemFailedToPlayToEndTimeErrorKey (a Foundation::NSError); the status stays ready.
//
// Media with a video track decodes its pictures in step with the media clock; they are converted to
// bitmaps only while a player layer shows the item's player, and handed to the player.

#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "avfoundation/AVAsset.h"
#include "avfoundation/AudioSink.h"
#include "avfoundation/KeyValueObservable.h"
#include "avfoundation/MediaSource.h"
#include "coregraphics/CGGeometry.h"
#include "coremedia/CMTime.h"
#include "foundation/NSError.h"
#include "foundation/RunLoop.h"
#include "foundation/URL.h"

namespace AVFoundation {

class AVPlayer;

enum class AVPlayerItemStatus { unknown = 0, readyToPlay = 1, failed = 2 };

extern const std::string AVPlayerItemDidPlayToEndTimeNotification;
extern const std::string AVPlayerItemPlaybackStalledNotification;
extern const std::string AVPlayerItemFailedToPlayToEndTimeNotification;
extern const std::string AVPlayerItemFailedToPlayToEndTimeErrorKey;

class AVPlayerItem : public KeyValueObservable, public std::enable_shared_from_this<AVPlayerItem> {
  public:
    explicit AVPlayerItem(const Foundation::URL& url);
    explicit AVPlayerItem(std::shared_ptr<AVAsset> asset);
    // The keys to load are not used: everything is loaded.
    AVPlayerItem(std::shared_ptr<AVAsset> asset, const std::vector<std::string>& automaticallyLoadedAssetKeys)
        : AVPlayerItem(std::move(asset)) {
        (void)automaticallyLoadedAssetKeys;
    }
    ~AVPlayerItem() override;

    const std::shared_ptr<AVAsset>& asset() const { return asset_; }
    AVPlayerItemStatus status() const { return status_; }
    const std::optional<Foundation::NSError>& error() const { return error_; }
    // Indefinite until known (and for a stream without end).
    CoreMedia::CMTime duration() const { return duration_; }
    // Media time now; the target while a seek is under way.
    CoreMedia::CMTime currentTime() const;
    std::vector<CoreMedia::CMTimeRange> loadedTimeRanges() const;
    // [0, duration] once the duration is known.
    std::vector<CoreMedia::CMTimeRange> seekableTimeRanges() const;
    bool isPlaybackBufferEmpty() const { return bufferEmpty_; }
    bool isPlaybackLikelyToKeepUp() const { return likelyToKeepUp_; }
    bool isPlaybackBufferFull() const { return bufferFull_; }
    const std::optional<AVMetadataItems>& timedMetadata() const { return timedMetadata_; }
    // 0 lets the player choose (about 20 s).
    double preferredForwardBufferDuration() const { return preferredForwardBufferDuration_; }
    void setPreferredForwardBufferDuration(double seconds) { preferredForwardBufferDuration_ = seconds; }
    const std::shared_ptr<CoreMedia::CMTimebase>& timebase() const { return timebase_; }
    // The size the video's pictures are shown at, in pixels; zero until the item is ready, and for media
    // without video.
    CoreGraphics::CGSize presentationSize() const { return presentationSize_; }

    // Seconds of data ahead of the playhead that make the item likely to keep up.
    static constexpr double kLikelyToKeepUpAhead = 2.0;

  private:
    friend class AVPlayer;
    class Client;

    // Player side (main thread).
    void attach(AVPlayer* player);
    void detach(AVPlayer* player);
    void setPlayback(double rate, bool waitsToMinimizeStalling, bool immediately);
    void setOutput(std::shared_ptr<AudioSink> sink, float gain);
    void setPicturesWanted(bool wanted);
    void seek(const CoreMedia::CMTime& time, const CoreMedia::CMTime& toleranceBefore,
              const CoreMedia::CMTime& toleranceAfter, std::function<void(bool)> completion);
    double positionNow() const;
    double clockRate() const { return timebase_->rate(); }
    // Grows by one at every jump of media time (seeks), so that periodic observers start afresh.
    std::uint64_t clockEpoch() const { return clockEpoch_; }

    // Loading.
    void startLoading();
    // Stops reading the media for good (decoding and transfer); the item plays no more.
    void endLoading();
    std::shared_ptr<MediaSource> makeSource(Foundation::NSError& error);
    void enqueueStep(std::function<void()> step);
    void runNextStep();
    void didOpen(const MediaInfo& info);
    void didLoad(double start, double end, bool complete);
    void didRunDry();
    void didReadTimedMetadata(const AVMetadataItems& items);
    void didFail(const Foundation::NSError& error);
    void didReachEndOfSound(double end, const std::optional<Foundation::NSError>& earlyEnd);
    void didSeek(std::uint64_t generation, double seconds);
    void didRenderPicture(std::shared_ptr<CoreGraphics::CGImage> picture, double seconds);

    // Clock.
    void updateClock();
    void clockEventDue();
    void reachEnd();
    void failToReachEnd();
    // Whether the clock stands at the early end of the sound while it should run.
    bool stuckAtEarlyEnd() const;
    void underrun();
    void checkBuffer();
    void checkLikelyToKeepUp();
    void setBufferEmpty(bool value);
    void setLikelyToKeepUp(bool value);
    void reportLoadedRanges(const std::vector<CoreMedia::CMTimeRange>& old);

    std::shared_ptr<AVAsset> asset_;
    std::shared_ptr<Client> client_;
    std::shared_ptr<MediaSource> source_;
    AVPlayer* player_ = nullptr;  // the player this item is current in (main thread)
    std::shared_ptr<AudioSink> sink_;
    float gain_ = 1;
    bool picturesWanted_ = false;
    CoreGraphics::CGSize presentationSize_;

    AVPlayerItemStatus status_ = AVPlayerItemStatus::unknown;
    std::optional<Foundation::NSError> error_;
    CoreMedia::CMTime duration_ = CoreMedia::kCMTimeIndefinite;
    double durationSeconds_ = 0;
    bool durationKnown_ = false;
    bool bufferEmpty_ = true;
    bool likelyToKeepUp_ = false;
    bool bufferFull_ = false;
    std::optional<AVMetadataItems> timedMetadata_;
    double preferredForwardBufferDuration_ = 0;
    std::shared_ptr<CoreMedia::CMTimebase> timebase_;

    bool loading_ = false;
    bool opened_ = false;
    std::deque<std::function<void()>> steps_;
    bool stepScheduled_ = false;

    double loadedStart_ = 0;
    double loadedEnd_ = 0;
    bool loadedAny_ = false;
    bool complete_ = false;
    // Where the sound ends when it ends well before the duration, and why.
    std::optional<double> soundEnd_;
    Foundation::NSError soundEndError_;
    // Whether the source said where its sound ends, and whether the clock waits at the duration to learn it.
    bool soundEndKnown_ = false;
    bool waitingForSoundEnd_ = false;

    double requestedRate_ = 0;
    bool waits_ = true;
    bool immediately_ = false;
    double position_ = 0;
    double anchor_ = 0;
    bool ended_ = false;
    std::uint64_t clockEpoch_ = 0;
    Foundation::RunLoop::WorkId clockEvent_ = 0;

    struct PendingSeek {
        std::uint64_t generation;
        double target;
        bool exact;
        std::function<void(bool)> completion;
        bool sent = false;
    };
    std::optional<PendingSeek> seek_;
    std::uint64_t seekGeneration_ = 0;
    std::uint64_t settledSeek_ = 0;  // the latest seek that landed
};

}  // namespace AVFoundation
