#pragma once
// The playback engine: plays one AudioItem at a time through the platform player, at the quality level
// it can find, with an optional play queue. It waits while the network is gone, pauses for audio
// interruptions, retries an item that does not get ready, steps the quality after stalls, publishes the
// lock-screen information and reports state changes and progress to its delegate. Main thread only.
//
//   auto player = AudioPlayer::make();
//   player->setDelegate(screen);
//   player->playItems({item}, 0);
//
// Failures are states (failed with an AudioPlayerError), never exceptions.

#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <vector>

#include "avfoundation/AVPlayer.h"
#include "coremedia/CMTime.h"
#include "engine/AudioItem.h"
#include "engine/AudioItemEventProducer.h"
#include "engine/AudioItemQueue.h"
#include "engine/AudioPlayerDelegate.h"
#include "engine/AudioPlayerMode.h"
#include "engine/AudioPlayerState.h"
#include "engine/BackgroundHandler.h"
#include "engine/EventProducer.h"
#include "engine/NetworkEventProducer.h"
#include "engine/PlayerEventProducer.h"
#include "engine/QualityAdjustmentEventProducer.h"
#include "engine/RetryEventProducer.h"
#include "engine/SeekEventProducer.h"
#include "service/Reachability.h"
#include "uikit/UIEvent.h"

namespace lvt {

enum class AudioPlayerBufferingStrategy : int {
    // The platform player waits to minimise stalling.
    systemDefault = 0,
    // As systemDefault, and playback starts at once while buffering when enough is buffered ahead.
    playAfterPreferredBuffer = 1,
    // The platform player does not wait.
    playWithoutWaiting = 2
};
// None above 2 (and below 0).
std::optional<AudioPlayerBufferingStrategy> audioPlayerBufferingStrategyFromRawValue(long rawValue);

enum class SeekDirection { forward, backward };

class AudioPlayer : public EventListener,
                    public AudioItemQueueDelegate,
                    public std::enable_shared_from_this<AudioPlayer> {
  public:
    // How the remote seeking gestures move: by multiplying the rate, or by jumps of `delta` seconds
    // every `every` seconds.
    struct SeekingBehavior {
        enum class Kind { multiplyRate, changeTime };
        Kind kind = Kind::multiplyRate;
        float factor = 2;
        double every = 0;
        double delta = 0;
        static SeekingBehavior multiplyRate(float factor) { return {Kind::multiplyRate, factor, 0, 0}; }
        static SeekingBehavior changeTime(double every, double delta) {
            return {Kind::changeTime, 0, every, delta};
        }
    };

    static std::shared_ptr<AudioPlayer> make();
    // Stops.
    ~AudioPlayer() override;
    AudioPlayer(const AudioPlayer&) = delete;
    AudioPlayer& operator=(const AudioPlayer&) = delete;

    // ---- Settings and state

    std::shared_ptr<AudioPlayerDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<AudioPlayerDelegate> delegate) { delegate_ = std::move(delegate); }

    const AudioPlayerState& state() const { return state_; }
    const std::shared_ptr<AudioItem>& currentItem() const { return currentItem_; }
    const std::shared_ptr<AVFoundation::AVPlayer>& player() const { return player_; }
    AudioQuality currentQuality() const { return currentQuality_; }
    const std::optional<AudioItemQueue>& queue() const { return queue_; }

    // The item is retried when the connection returns only if it was lost for less than this.
    double maximumConnectionLossTime = 60;
    bool adjustQualityAutomatically = true;
    AudioQuality defaultQuality = AudioQuality::medium;
    bool resumeAfterInterruption = true;
    bool resumeAfterConnectionLoss = true;
    double preferredBufferDurationBeforePlayback = 60;
    // Given to every new platform item (0 lets the platform choose).
    double preferredForwardBufferDuration = 0;

    AudioPlayerMode mode() const { return mode_; }
    void setMode(AudioPlayerMode mode);
    float volume() const { return volume_; }
    void setVolume(float volume);
    float rate() const { return rate_; }
    void setRate(float rate);
    AudioPlayerBufferingStrategy bufferingStrategy() const { return bufferingStrategy_; }
    void setBufferingStrategy(AudioPlayerBufferingStrategy strategy);
    const SeekingBehavior& seekingBehavior() const { return seekingBehavior_; }
    void setSeekingBehavior(SeekingBehavior behavior);

    double adjustQualityTimeInterval() const;
    void setAdjustQualityTimeInterval(double seconds);
    int adjustQualityAfterInterruptionCount() const;
    void setAdjustQualityAfterInterruptionCount(int count);
    int maximumRetryCount() const;
    void setMaximumRetryCount(int count);
    double retryTimeout() const;
    void setRetryTimeout(double seconds);

    bool pausedForInterruption() const { return pausedForInterruption_; }
    bool qualityIsBeingChanged() const { return qualityIsBeingChanged_; }
    const std::optional<AudioPlayerState>& stateBeforeBuffering() const { return stateBeforeBuffering_; }
    const std::optional<AudioPlayerState>& stateWhenConnectionLost() const {
        return stateWhenConnectionLost_;
    }

    // The producers, for those who watch the engine closely (tests).
    const std::shared_ptr<Reachability>& reachability() const { return reachability_; }
    const std::shared_ptr<BackgroundHandler>& backgroundHandler() const { return backgroundHandler_; }
    const std::shared_ptr<PlayerEventProducer>& playerEventProducer() const { return playerEventProducer_; }
    const std::shared_ptr<NetworkEventProducer>& networkEventProducer() const {
        return networkEventProducer_;
    }
    const std::shared_ptr<QualityAdjustmentEventProducer>& qualityAdjustmentEventProducer() const {
        return qualityAdjustmentEventProducer_;
    }
    const std::shared_ptr<RetryEventProducer>& retryEventProducer() const { return retryEventProducer_; }
    const std::shared_ptr<SeekEventProducer>& seekEventProducer() const { return seekEventProducer_; }
    const std::shared_ptr<AudioItemEventProducer>& audioItemEventProducer() const {
        return audioItemEventProducer_;
    }

    // Publishes the current item's lock-screen information and the playback state; without a current
    // item, the last information as stopped.
    void refreshNowPlayingInfo();
    // Rebuilds the current item's platform item and player and returns to the same position; only stops
    // the retry producer while playing.
    void retryCurrentItem();

    // ---- Playback

    void resume();
    void pause();
    // Plays at once, without waiting for the buffer.
    void playImmediately();
    void next();
    // next, or stop when there is no next item.
    void advanceOrStop();
    // The previous item, or back to the start of this one.
    void previous();
    // Stops and releases the platform player, the item and the queue.
    void stop();

    // ---- Seeking and times

    static const CoreMedia::CMTime& defaultTolerance() { return CoreMedia::kCMTimePositiveInfinity; }
    // With `adaptToSeekableRange`, a time outside the seekable range is brought 1 s inside it. A time
    // that is not finite seeks nothing (the completion hears false).
    void seek(double time, bool adaptToSeekableRange = false,
              const CoreMedia::CMTime& toleranceBefore = CoreMedia::kCMTimePositiveInfinity,
              const CoreMedia::CMTime& toleranceAfter = CoreMedia::kCMTimePositiveInfinity,
              std::function<void(bool)> completion = nullptr);
    void seekToSeekableStart(double margin, std::function<void(bool)> completion = nullptr);
    void seekToSeekableEnd(double margin, std::function<void(bool)> completion = nullptr);
    // Without a completion: seeks when there is a player, then refreshes the lock screen. With one: seeks
    // only when the item is ready to play, else the completion hears false at once. The completion is
    // called exactly once.
    void performSeek(double time, const CoreMedia::CMTime& toleranceBefore,
                     const CoreMedia::CMTime& toleranceAfter, std::function<void(bool)> completion = nullptr);

    std::optional<TimeRange> currentItemSeekableRange() const;
    std::optional<TimeRange> currentItemLoadedRange() const;
    std::optional<double> bufferedTimeAhead() const;
    std::optional<double> itemDurationSeconds() const;
    std::optional<double> itemElapsedSeconds() const;

    void beginSeeking(SeekDirection direction);
    void endSeeking(SeekDirection direction);
    // Lock-screen and headphone commands: play, pause, stop, toggle, next, previous and the seeking
    // gestures. Other events do nothing.
    void remoteControlReceived(const UIKit::UIEvent& event);

    // ---- Queue

    // An empty list stops. Plays the item at `startIndex` (which must lie within the list).
    void playItems(const AudioItemQueue::Items& items, std::size_t startIndex = 0);
    void playItem(const std::shared_ptr<AudioItem>& item);
    void addItem(const std::shared_ptr<AudioItem>& item);
    void addItems(const AudioItemQueue::Items& items);
    // The index must lie within the play order; playback is not affected.
    void removeItem(std::size_t index);
    std::optional<AudioItemQueue::Items> queueItems() const;
    std::optional<std::size_t> currentIndexInQueue() const;
    bool hasNext() const;
    bool hasPrevious() const;

    // ---- Listener contracts

    void handleEvent(const Event& event, EventProducer& producer) override;
    bool acceptsItem(AudioItemQueue& queue, const std::shared_ptr<AudioItem>& item) override;

  private:
    AudioPlayer();
    void wireProducers();

    void setCurrentItem(std::shared_ptr<AudioItem> item);
    void setPlayer(std::shared_ptr<AVFoundation::AVPlayer> player);
    void setState(AudioPlayerState state);
    void setAudioSessionActive(bool active);
    void changeQuality(AudioQuality quality);
    void reportProgression(const CoreMedia::CMTime& time);
    std::shared_ptr<AVFoundation::AVPlayerItem> makePlatformItem(const Foundation::URL& url) const;
    AudioItemURL urlForCurrentQuality(const AudioItem& item) const;
    bool networkIsReachable() const;
    bool currentURLIsOffline() const;
    // The engine stays paused when the state or a saved state is paused.
    bool staysPaused() const;
    // Paused when the engine stays paused, else playing at the engine's rate.
    void playOrStayPaused();
    // Seconds of a time that is valid and not NaN.
    static std::optional<double> secondsOf(const CoreMedia::CMTime& time);
    // Every time the engine hands the platform has this timescale.
    static constexpr CoreMedia::CMTimeScale kTimescale = 1000000000;
    void countInterruption();
    void seekPlatformPlayer(double seconds);

    // One handler per event, called by handleEvent.
    void on(const PlayerEvent::LoadedMoreRange& event);
    void on(const PlayerEvent::LoadedMetadata& event);
    void on(const PlayerEvent::LoadedDuration& event);
    void on(const PlayerEvent::Progressed& event);
    void on(const PlayerEvent::EndedPlaying& event);
    void on(const PlayerEvent::InterruptionEnded& event);
    void on(const PlayerEvent::StartedBuffering& event);
    void on(const PlayerEvent::ReadyToPlay& event);
    void on(const PlayerEvent::InterruptionBegan& event);
    void on(const PlayerEvent::RouteChanged& event);
    void on(const PlayerEvent::SessionMessedUp& event);
    void on(NetworkEvent event);
    void connectionRetrieved();
    void connectionLost();
    void on(AudioItemEvent event);
    void on(QualityAdjustmentEvent event);
    void qualityGoesUp();
    void qualityGoesDown();
    void on(RetryEvent event);
    void retriesRanOut();
    void on(SeekEvent event);

    std::shared_ptr<BackgroundHandler> backgroundHandler_;
    std::shared_ptr<Reachability> reachability_;
    std::shared_ptr<NetworkEventProducer> networkEventProducer_;
    std::shared_ptr<PlayerEventProducer> playerEventProducer_;
    std::shared_ptr<SeekEventProducer> seekEventProducer_;
    std::shared_ptr<QualityAdjustmentEventProducer> qualityAdjustmentEventProducer_;
    std::shared_ptr<AudioItemEventProducer> audioItemEventProducer_;
    std::shared_ptr<RetryEventProducer> retryEventProducer_;

    std::optional<AudioItemQueue> queue_;
    std::shared_ptr<AVFoundation::AVPlayer> player_;
    std::shared_ptr<AudioItem> currentItem_;
    std::weak_ptr<AudioPlayerDelegate> delegate_;

    AudioPlayerMode mode_;
    float volume_ = 1;
    float rate_ = 1;
    AudioPlayerBufferingStrategy bufferingStrategy_ = AudioPlayerBufferingStrategy::systemDefault;
    SeekingBehavior seekingBehavior_ = SeekingBehavior::multiplyRate(2);
    AudioPlayerState state_ = AudioPlayerState::Kind::stopped;
    AudioQuality currentQuality_ = AudioQuality::medium;
    bool pausedForInterruption_ = false;
    bool qualityIsBeingChanged_ = false;
    std::optional<AudioPlayerState> stateBeforeBuffering_;
    std::optional<AudioPlayerState> stateWhenConnectionLost_;
    // Counts the runs of stop, so that a stop can tell that a nested one has already finished.
    unsigned stopGeneration_ = 0;
};

}  // namespace lvt
