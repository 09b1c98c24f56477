// The engine's data, settings, the switch to a new item, the wiring of a platform player, state changes,
// the retry, the quality switch and the progression report.

#include "engine/AudioPlayer.h"

#include <cmath>

#include "avfoundation/AVAudioSession.h"
#include "engine/NowPlayingInfo.h"
#include "foundation/RunLoop.h"

namespace lvt {

using namespace AVFoundation;
using Kind = AudioPlayerState::Kind;

std::optional<double> AudioPlayer::secondsOf(const CoreMedia::CMTime& time) {
    // An infinite time is valid and not NaN, so it passes through as an infinite number of
    // seconds; callers that need a finite value check for themselves.
    if (!time.isValid())
        return std::nullopt;
    const double s = CoreMedia::CMTimeGetSeconds(time);
    // An indefinite time, such as a duration that is not known yet, is valid but converts to NaN,
    // so the check above does not catch it.
    if (std::isnan(s))
        return std::nullopt;
    return s;
}

std::optional<AudioPlayerBufferingStrategy> audioPlayerBufferingStrategyFromRawValue(long rawValue) {
    // The bounds are the lowest and highest enumerators: 2 gives playWithoutWaiting, while 3 and
    // -1 give none. A further strategy needs the upper bound raised as well.
    if (rawValue < 0 || rawValue > 2)
        return std::nullopt;
    return static_cast<AudioPlayerBufferingStrategy>(rawValue);
}

std::shared_ptr<AudioPlayer> AudioPlayer::make() {
    auto player = std::shared_ptr<AudioPlayer>(new AudioPlayer());
    // The listener is wired here and not in the constructor because shared_from_this works only
    // once a shared_ptr owns the object.
    player->wireProducers();
    return player;
}

AudioPlayer::AudioPlayer()
    : backgroundHandler_(BackgroundHandler::make()),
      reachability_(Reachability::make()),
      playerEventProducer_(std::make_shared<PlayerEventProducer>()),
      seekEventProducer_(std::make_shared<SeekEventProducer>()),
      qualityAdjustmentEventProducer_(std::make_shared<QualityAdjustmentEventProducer>()),
      audioItemEventProducer_(std::make_shared<AudioItemEventProducer>()),
      retryEventProducer_(std::make_shared<RetryEventProducer>()) {
    // The producer shares the Reachability that networkIsReachable asks, so network events and
    // direct checks rest on one source.
    networkEventProducer_ = std::make_shared<NetworkEventProducer>(reachability_);
}

void AudioPlayer::wireProducers() {
    // The engine owns the producers, so they get a weak pointer back; a strong one would form a
    // cycle and the destructor would never run.
    std::weak_ptr<EventListener> self = shared_from_this();
    for (const std::shared_ptr<EventProducer>& producer :
         std::initializer_list<std::shared_ptr<EventProducer>>{
             playerEventProducer_, networkEventProducer_, audioItemEventProducer_,
             qualityAdjustmentEventProducer_, retryEventProducer_, seekEventProducer_})
        producer->setEventListener(self);
}

AudioPlayer::~AudioPlayer() {
    // No shared_ptr owns the engine any more at this point, so nothing that stop reaches may call
    // shared_from_this. A delegate can still hear the change to stopped through a plain reference.
    stop();
}

// ---- Settings

void AudioPlayer::setMode(AudioPlayerMode mode) {
    // The mode is kept here as well as in the queue, because playItems builds each new queue with
    // it.
    mode_ = mode;
    if (queue_)
        queue_->setMode(mode);
}

void AudioPlayer::setVolume(float volume) {
    // The value outlives the platform player: setPlayer gives it to each new one.
    volume_ = volume;
    if (player_)
        player_->setVolume(volume);
}

void AudioPlayer::setRate(float rate) {
    rate_ = rate;
    // Giving a platform player a nonzero rate starts it, so outside playing the rate is only
    // stored. resume or the next new player applies it.
    if (state_.is(Kind::playing)) {
        if (player_)
            player_->setRate(rate);
        // The lock screen runs its clock from the published rate, so a new rate has to be
        // published too.
        refreshNowPlayingInfo();
    }
}

void AudioPlayer::setBufferingStrategy(AudioPlayerBufferingStrategy strategy) {
    bufferingStrategy_ = strategy;
    // Only playWithoutWaiting turns the waiting off; the platform player sees no difference
    // between the other two strategies.
    if (player_)
        player_->setAutomaticallyWaitsToMinimizeStalling(strategy !=
                                                         AudioPlayerBufferingStrategy::playWithoutWaiting);
}

void AudioPlayer::setSeekingBehavior(SeekingBehavior behavior) {
    seekingBehavior_ = behavior;
    // multiplyRate has no interval of its own (its `every` is 0), so the producer keeps the one it
    // had.
    if (behavior.kind == SeekingBehavior::Kind::changeTime)
        seekEventProducer_->setIntervalBetweenEvents(behavior.every);
}

double AudioPlayer::adjustQualityTimeInterval() const {
    return qualityAdjustmentEventProducer_->adjustQualityTimeInternal();
}
void AudioPlayer::setAdjustQualityTimeInterval(double seconds) {
    qualityAdjustmentEventProducer_->setAdjustQualityTimeInternal(seconds);
}
int AudioPlayer::adjustQualityAfterInterruptionCount() const {
    return qualityAdjustmentEventProducer_->adjustQualityAfterInterruptionCount();
}
void AudioPlayer::setAdjustQualityAfterInterruptionCount(int count) {
    qualityAdjustmentEventProducer_->setAdjustQualityAfterInterruptionCount(count);
}
int AudioPlayer::maximumRetryCount() const {
    return retryEventProducer_->maximumRetryCount();
}
void AudioPlayer::setMaximumRetryCount(int count) {
    retryEventProducer_->setMaximumRetryCount(count);
}
double AudioPlayer::retryTimeout() const {
    return retryEventProducer_->retryTimeout();
}
void AudioPlayer::setRetryTimeout(double seconds) {
    retryEventProducer_->setRetryTimeout(seconds);
}

// ---- Platform player

void AudioPlayer::setPlayer(std::shared_ptr<AVPlayer> player) {
    auto old = std::move(player_);
    player_ = std::move(player);
    if (player_) {
        player_->setAllowsExternalPlayback(false);
        player_->setVolume(volume_);
        // A nonzero rate also asks the platform to play, so a new player begins as soon as it is
        // able to.
        player_->setRate(rate_);
        player_->setAutomaticallyWaitsToMinimizeStalling(bufferingStrategy_ !=
                                                         AudioPlayerBufferingStrategy::playWithoutWaiting);
        // Each of these two producers is stopped before it gets its new subject, and the starts
        // below come after both subjects are set, so none runs against the former player or item.
        playerEventProducer_->stop();
        playerEventProducer_->setPlayer(player_);
        audioItemEventProducer_->stop();
        audioItemEventProducer_->setItem(currentItem_);
        playerEventProducer_->start();
        networkEventProducer_->start();
        audioItemEventProducer_->start();
        qualityAdjustmentEventProducer_->start();
    } else {
        // The retry producer is not handled here: it is started and stopped by the playback calls,
        // such as resume, pause and stop.
        playerEventProducer_->stop();
        playerEventProducer_->setPlayer(nullptr);
        audioItemEventProducer_->stop();
        audioItemEventProducer_->setItem(nullptr);
        networkEventProducer_->stop();
        qualityAdjustmentEventProducer_->stop();
    }
    // The old player may be the one delivering the event that led here: it goes on the next turn.
    if (old)
        Foundation::RunLoop::main().async([old = std::move(old)] {});
}

std::shared_ptr<AVPlayerItem> AudioPlayer::makePlatformItem(const Foundation::URL& url) const {
    auto item = std::make_shared<AVPlayerItem>(url);
    item->setPreferredForwardBufferDuration(preferredForwardBufferDuration);
    return item;
}

// The result carries the quality of the chosen URL along with it. setCurrentItem takes that over
// as the current quality, which may differ from the one asked for here.
AudioItemURL AudioPlayer::urlForCurrentQuality(const AudioItem& item) const {
    switch (currentQuality_) {
        case AudioQuality::high:
            return item.urlPreferringHigh();
        case AudioQuality::medium:
            return item.urlPreferringMedium();
        case AudioQuality::low:
            return item.urlPreferringLow();
    }
    // Reached only by a value outside the three enumerators.
    return item.urlPreferringMedium();
}

bool AudioPlayer::networkIsReachable() const {
    return reachability_ && reachability_->currentStatus() != Reachability::NetworkStatus::notReachable;
}

bool AudioPlayer::currentURLIsOffline() const {
    return currentItem_ && isOfflineURL(urlForCurrentQuality(*currentItem_).url);
}

// ---- Current item

void AudioPlayer::setCurrentItem(std::shared_ptr<AudioItem> item) {
    // The former item is kept to tell a new item from a repeated one. The parameter is a copy, so
    // retryCurrentItem can pass currentItem_ itself and it survives this move.
    auto previous = std::move(currentItem_);
    currentItem_ = item;
    // currentItem_ is already empty here, so stop does not call back into this method and the
    // recursion ends after one level.
    if (!item) {
        stop();
        return;
    }
    // setPlayer puts off the release of the old player to the next turn; without the zero rate it
    // could be heard until then.
    if (player_)
        player_->setRate(0);
    setPlayer(nullptr);
    setAudioSessionActive(true);

    const auto chosen = urlForCurrentQuality(*item);
    // An offline URL needs no network and goes on to load. Otherwise no player is made, and the
    // saved state records what the engine would have entered with a connection.
    if (!networkIsReachable() && !isOfflineURL(chosen.url)) {
        stateWhenConnectionLost_ = AudioPlayerState(Kind::buffering);
        setState(Kind::waitingForConnection);
        // setState ends the background task when it leaves buffering, so the task for the wait is
        // begun after it.
        backgroundHandler_->beginBackgroundTask();
        return;
    }
    setState(Kind::buffering);
    // setState begins a task only on a change of state; this call also covers an item that
    // replaces another while the engine is already buffering.
    backgroundHandler_->beginBackgroundTask();
    pausedForInterruption_ = false;
    // A delegate may have moved on to another item while it heard of the state change.
    if (currentItem_ != item)
        return;

    setPlayer(std::make_shared<AVPlayer>(makePlatformItem(chosen.url)));
    currentQuality_ = chosen.quality;
    refreshNowPlayingInfo();
    // A retry passes the same object again and is not announced: item A after A is silent, B after
    // A calls willStartPlaying for B.
    if (!previous || previous != item) {
        if (auto delegate = delegate_.lock())
            delegate->willStartPlaying(*this, item);
    }
    // The delegate may have stopped or switched items in willStartPlaying, so both are checked
    // again before the rate goes to the player.
    if (player_ && currentItem_ == item)
        player_->setRate(rate_);
}

// ---- State

void AudioPlayer::setState(AudioPlayerState state) {
    const AudioPlayerState old = state_;
    // The state is stored before anything is told of it, so the lock screen and the delegate both
    // read the new one.
    state_ = std::move(state);
    // Publishing comes before the comparison, so setting the same state again still refreshes the
    // lock screen, for instance when a new item loads while buffering.
    refreshNowPlayingInfo();
    if (state_ == old)
        return;
    // The task follows buffering: entering it begins one, leaving it ends it. A change such as
    // paused to playing touches neither.
    if (state_.is(Kind::buffering))
        backgroundHandler_->beginBackgroundTask();
    else if (old.is(Kind::buffering))
        backgroundHandler_->endBackgroundTask();
    if (auto delegate = delegate_.lock()) {
        // The delegate may set another state during the call, which overwrites state_; the copy
        // keeps the reported value steady.
        const AudioPlayerState now = state_;
        delegate->didChangeState(*this, old, now);
    }
}

void AudioPlayer::refreshNowPlayingInfo() {
    using MediaPlayer::MPNowPlayingPlaybackState;
    auto& center = MediaPlayer::MPNowPlayingInfoCenter::defaultCenter();
    if (!currentItem_) {
        // Nothing loaded any more: the last song stays on show, stopped at its start.
        if (!center.nowPlayingInfo())
            return;
        center.setPlaybackState(MPNowPlayingPlaybackState::stopped);
        // The whole dictionary is copied and two entries changed, so the title and the other
        // entries stay as they were.
        auto info = *center.nowPlayingInfo();
        info[MediaPlayer::MPNowPlayingInfoPropertyElapsedPlaybackTime] = 0.0;
        info[MediaPlayer::MPNowPlayingInfoPropertyPlaybackRate] = 0.0f;
        center.setNowPlayingInfo(std::move(info));
        return;
    }
    std::optional<double> duration;
    std::optional<double> elapsed;
    // Without a platform item both times stay empty, and a duration that is not known yet stays
    // empty too.
    if (player_ && player_->currentItem()) {
        duration = secondsOf(player_->currentItem()->duration());
        elapsed = secondsOf(player_->currentItem()->currentTime());
    }
    // The time runs on only while a song plays: not while it loads, waits, failed or stopped, whatever
    // rate the platform player was last given.
    const bool playing = state_.is(Kind::playing);
    const float rate = playing && player_ ? player_->rate() : 0.0f;
    MPNowPlayingPlaybackState state = MPNowPlayingPlaybackState::stopped;
    // Buffering is shown as playing, but with the rate 0 from above, so the clock stands still.
    // States not named here, such as failed, show as stopped.
    if (playing || state_.is(Kind::buffering))
        state = MPNowPlayingPlaybackState::playing;
    else if (state_.is(Kind::paused) || state_.is(Kind::waitingForConnection))
        state = MPNowPlayingPlaybackState::paused;
    center.setPlaybackState(state);
    updateNowPlayingInfo(center, *currentItem_, duration, elapsed, rate);
}

void AudioPlayer::setAudioSessionActive(bool active) {
    // The category is set before the activation, so the session becomes active under the playback
    // category. Both results are discarded, and the engine carries on whatever they are.
    auto& session = AVAudioSession::sharedInstance();
    (void)session.setCategory(AVAudioSessionCategoryPlayback);
    (void)session.setActive(active);
}

// ---- Retry and quality

void AudioPlayer::seekPlatformPlayer(double seconds) {
    // There may be no player even right after setCurrentItem, which makes none while it waits for
    // the network.
    if (player_)
        player_->seek(CoreMedia::CMTimeMakeWithSeconds(seconds, kTimescale));
}

void AudioPlayer::retryCurrentItem() {
    if (state_.is(Kind::playing)) {
        retryEventProducer_->stop();
        return;
    }
    // The position is read first because setCurrentItem drops the player that knows it.
    const auto time = itemElapsedSeconds();
    setCurrentItem(currentItem_);
    if (time)
        seekPlatformPlayer(*time);
}

void AudioPlayer::changeQuality(AudioQuality quality) {
    if (!currentItem_ || !player_)
        return;
    const auto& urls = currentItem_->soundURLs();
    const auto found = urls.find(quality);
    // A level the item has no URL for changes nothing, and currentQuality_ keeps its value.
    if (found == urls.end())
        return;
    // The position has to be read before the replacement, since the new platform item starts from
    // its beginning. The player itself stays, and with it the volume.
    const auto time = itemElapsedSeconds();
    auto item = makePlatformItem(found->second);
    // The flag covers the replacement and the seek, so that code running in between can tell a
    // quality switch from a new item through qualityIsBeingChanged.
    qualityIsBeingChanged_ = true;
    player_->replaceCurrentItem(item);
    if (time)
        seekPlatformPlayer(*time);
    qualityIsBeingChanged_ = false;
    // The end of the new platform item is reported like that of the one it replaced.
    playerEventProducer_->observeEndOfCurrentItem();
    currentQuality_ = quality;
}

void AudioPlayer::reportProgression(const CoreMedia::CMTime& time) {
    const auto seconds = secondsOf(time);
    if (!seconds || !player_ || !player_->currentItem())
        return;
    float percentage = 0;
    // At 30 s of 120 s the result is 0.25 * 100 = 25. An unknown or zero duration leaves 0 and
    // avoids the division, and an infinite one also gives 0.
    if (const auto duration = secondsOf(player_->currentItem()->duration()); duration && *duration > 0)
        percentage = static_cast<float>(*seconds / *duration) * 100.0f;
    if (auto delegate = delegate_.lock())
        delegate->didUpdateProgression(*this, *seconds, percentage);
}

}  // namespace lvt
