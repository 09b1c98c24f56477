#pragma once
// The player: plays its current item at a rate, with a volume, and reports time to periodic observers.
//
// Observable key paths: "status", "rate", "currentItem", and "currentItem.<key>" for the item keys
// "status", "duration", "loadedTimeRanges", "seekableTimeRanges", "playbackBufferEmpty",
// "playbackLikelyToKeepUp", "playbackBufferFull" and "timedMetadata". A caller's change of rate or item
// is reported inside the call; replacing the item reports every "currentItem.<key>" with the new item's
// values. The player's status becomes ready when its first item is ready. Change values hold
// AVPlayerStatus ("status"), float ("rate") and std::shared_ptr<AVPlayerItem> ("currentItem"; empty for
// none); "currentItem.<key>" carries the item's values (an empty std::any without an item).
//
// Periodic time observers are called on the main queue at every multiple of their interval that media
// time passes while the clock runs, with that boundary as the time.
//
// While a player layer shows the player, its current item's video pictures are converted as they come
// due and the player keeps the latest for its layers; replacing the item drops it.

#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <vector>

#include "avfoundation/AVPlayerItem.h"
#include "avfoundation/AudioSink.h"
#include "avfoundation/KeyValueObservable.h"
#include "coregraphics/CGImage.h"
#include "coremedia/CMTime.h"
#include "foundation/RunLoop.h"

namespace AVFoundation {

enum class AVPlayerStatus { unknown = 0, readyToPlay = 1, failed = 2 };
enum class AVPlayerActionAtItemEnd { advance = 0, pause = 1, none = 2 };

class AVPlayerLayer;

// The token of a periodic time observer.
class AVPlayerTimeObserver;
using AVPlayerTimeObserverToken = std::shared_ptr<AVPlayerTimeObserver>;

class AVPlayer : public KeyValueObservable, public std::enable_shared_from_this<AVPlayer> {
  public:
    AVPlayer();
    explicit AVPlayer(std::shared_ptr<AVPlayerItem> item);
    explicit AVPlayer(const Foundation::URL& url);
    ~AVPlayer() override;

    const std::shared_ptr<AVPlayerItem>& currentItem() const { return currentItem_; }
    virtual void replaceCurrentItem(std::shared_ptr<AVPlayerItem> item);
    AVPlayerStatus status() const { return status_; }

    float rate() const { return rate_; }
    void setRate(float rate);
    void play() { setRate(1.0f); }
    void pause() { setRate(0.0f); }
    // Plays at `rate` without waiting for enough data to keep up.
    void playImmediately(float rate);

    float volume() const { return volume_; }
    void setVolume(float volume);
    bool allowsExternalPlayback() const { return allowsExternalPlayback_; }
    void setAllowsExternalPlayback(bool value) { allowsExternalPlayback_ = value; }
    bool automaticallyWaitsToMinimizeStalling() const { return waits_; }
    void setAutomaticallyWaitsToMinimizeStalling(bool value);
    AVPlayerActionAtItemEnd actionAtItemEnd() const { return actionAtItemEnd_; }
    void setActionAtItemEnd(AVPlayerActionAtItemEnd action) { actionAtItemEnd_ = action; }

    // The current item's time; zero without an item.
    CoreMedia::CMTime currentTime() const;

    // Seeks the current item. Times are clamped to [0, duration]; a seek before the item is ready is
    // applied once it is (the latest one); a newer seek ends an older one, whose completion gets false.
    // Zero tolerances decode to the exact time; infinite ones take the nearest packet before it.
    // Completions run on the main queue.
    void seek(const CoreMedia::CMTime& time, std::function<void(bool)> completion = nullptr);
    void seek(const CoreMedia::CMTime& time, const CoreMedia::CMTime& toleranceBefore,
              const CoreMedia::CMTime& toleranceAfter, std::function<void(bool)> completion = nullptr);

    AVPlayerTimeObserverToken addPeriodicTimeObserver(const CoreMedia::CMTime& interval,
                                                      Foundation::DispatchQueue queue,
                                                      std::function<void(CoreMedia::CMTime)> block);
    void removeTimeObserver(const AVPlayerTimeObserverToken& token);

    // Where this player's sound goes (AudioSink::makeDefault() unless set).
    void setAudioSink(std::shared_ptr<AudioSink> sink);
    std::shared_ptr<AudioSink> audioSink();

    // Every player alive now (the audio session's route-change hook pauses them).
    static std::vector<AVPlayer*> livePlayers();
    // For a program that quits: every live player pauses and lets go of its item, and that item stops
    // reading its media for good (its decoding and its transfer end now, whoever still holds it).
    static void endAllPlayback();

  protected:
    // Called after the item's end notice was posted; the base pauses or stays, a queue advances.
    virtual void didPlayItemToEnd(AVPlayerItem& item);
    void setRateReported(float rate);

  private:
    friend class AVPlayerItem;
    friend class AVPlayerLayer;
    // Layers showing this player (player layer side).
    void addLayer(const std::shared_ptr<AVPlayerLayer>& layer);
    void removeLayer(const AVPlayerLayer* layer);
    bool showsPictures() const { return !layers_.empty(); }
    void itemDidRenderPicture(AVPlayerItem& item, std::shared_ptr<CoreGraphics::CGImage> picture,
                              CoreMedia::CMTime time);
    void itemDidBecomeReady(AVPlayerItem& item);
    void itemClockDidChange(AVPlayerItem& item);
    void itemWillPostEnd(AVPlayerItem& item);
    void itemDidPostEnd(AVPlayerItem& item);
    // The item stopped short of its end: the player pauses.
    void itemDidFailToPlayToEnd(AVPlayerItem& item);
    void wire(const std::shared_ptr<AVPlayerItem>& item);
    void pushPlayback();
    void reschedulePeriodic();
    void periodicDue();

    std::shared_ptr<AVPlayerItem> currentItem_;
    std::vector<KeyValueObservation> itemObservations_;
    AVPlayerStatus status_ = AVPlayerStatus::unknown;
    float rate_ = 0;
    float volume_ = 1;
    bool allowsExternalPlayback_ = true;
    bool waits_ = true;
    bool immediately_ = false;
    AVPlayerActionAtItemEnd actionAtItemEnd_ = AVPlayerActionAtItemEnd::pause;
    std::shared_ptr<AudioSink> sink_;
    std::vector<AVPlayerTimeObserverToken> timeObservers_;
    Foundation::RunLoop::WorkId periodicEvent_ = 0;
    std::uint64_t periodicEpoch_ = 0;
    const AVPlayerItem* periodicItem_ = nullptr;

    std::vector<std::weak_ptr<AVPlayerLayer>> layers_;
    // The current item's picture on show, its time, and how many pictures came.
    std::shared_ptr<CoreGraphics::CGImage> picture_;
    CoreMedia::CMTime pictureTime_ = CoreMedia::kCMTimeInvalid;
    int picturesShown_ = 0;
};

}  // namespace AVFoundation
