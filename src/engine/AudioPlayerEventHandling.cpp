// What the engine does when one of its producers reports an event: one handler per event.

#include <cmath>

#include "avfoundation/AVAudioSession.h"
#include "engine/AudioPlayer.h"
#include "engine/NowPlayingInfo.h"

namespace lvt {

using namespace AVFoundation;
using Kind = AudioPlayerState::Kind;

// Sends the event to the on() overload for its type. The lambda's explicit return type leaves it
// callable only with event types that have such an overload.
void AudioPlayer::handleEvent(const Event& event, EventProducer&) {
    // A handler may release the engine's last owner (a delegate that lets go of it).
    auto keep = weak_from_this().lock();
    visitEvent(event, [this](const auto& e) -> decltype(on(e)) { on(e); });
}

// Looks at the present state and at the two remembered ones, because buffering or a lost
// connection replaces a pause in state_. For example, a paused player that starts buffering has
// state_ buffering and stateBeforeBuffering_ paused, and this still answers true.
bool AudioPlayer::staysPaused() const {
    const auto paused = [](const std::optional<AudioPlayerState>& s) { return s && s->is(Kind::paused); };
    return state_.is(Kind::paused) || paused(stateWhenConnectionLost_) || paused(stateBeforeBuffering_);
}

// Ends a wait without overriding a pause. The paused branch keeps stateBeforeBuffering_, while the
// playing branch clears it so that an old value can't influence a later decision.
void AudioPlayer::playOrStayPaused() {
    if (staysPaused()) {
        if (player_)
            player_->setRate(0);
        setState(Kind::paused);
        return;
    }
    stateBeforeBuffering_.reset();
    setState(Kind::playing);
    if (player_)
        player_->setRate(rate_);
}

// Raises the count kept by the quality adjustment producer by one. Stalls during playback,
// connection losses with an empty buffer and session resets all add to it.
void AudioPlayer::countInterruption() {
    auto& producer = *qualityAdjustmentEventProducer_;
    producer.setInterruptionCount(producer.interruptionCount() + 1);
}

// ---- The platform player

void AudioPlayer::on(const PlayerEvent::LoadedMoreRange&) {
    // Nothing is reported without both a current item and a loaded range, since the delegate
    // receives the two by value of this check.
    const auto range = currentItemLoadedRange();
    if (!currentItem_ || !range)
        return;
    if (auto delegate = delegate_.lock())
        delegate->didLoadRange(*this, *range, currentItem_);
    if (bufferingStrategy_ == AudioPlayerBufferingStrategy::playAfterPreferredBuffer &&
        state_.is(Kind::buffering) && player_) {
        // The range is read again because the delegate was called in between and may have changed
        // what is playing.
        const auto again = currentItemLoadedRange();
        const auto now = secondsOf(player_->currentTime());
        if (again && now && *now >= again->earliest) {
            // Only the media ahead of the play position counts. At 10 seconds with a range of 5 to
            // 14, ahead is 4, so a preferred duration of 3 starts playback and one of 5 keeps
            // buffering. The isnormal test also turns away zero, infinity and NaN, so playback
            // doesn't start with nothing ahead even if the preferred duration is 0.
            const double ahead = again->latest - *now;
            if (std::isnormal(ahead) && ahead >= preferredBufferDurationBeforePlayback)
                playImmediately();
        }
    }
}

void AudioPlayer::on(const PlayerEvent::LoadedMetadata& event) {
    if (!currentItem_ || event.metadata.empty())
        return;
    // The local copy keeps one item alive for both steps, so the delegate hears about the item
    // that was filled even if currentItem_ changes meanwhile.
    auto item = currentItem_;
    item->fillEmptyMetadata(event.metadata);
    if (auto delegate = delegate_.lock())
        delegate->didUpdateMetadata(*this, item, event.metadata);
}

void AudioPlayer::on(const PlayerEvent::LoadedDuration& event) {
    // A time that has no value in seconds is dropped before the now-playing info or the delegate
    // sees it.
    const auto duration = secondsOf(event.time);
    if (!currentItem_ || !duration)
        return;
    refreshNowPlayingInfo();
    if (auto delegate = delegate_.lock())
        delegate->didFindDuration(*this, *duration, currentItem_);
}

// Reports progress and also corrects the state: time that moves while buffering shows that the
// wait is over, and time that moves while paused calls for the rate to be set to 0 again. Ticks
// are ignored until the item is ready to play.
void AudioPlayer::on(const PlayerEvent::Progressed& event) {
    if (!secondsOf(event.time) || !player_ || !player_->currentItem() ||
        player_->currentItem()->status() != AVPlayerItemStatus::readyToPlay)
        return;
    if (state_.is(Kind::buffering)) {
        playOrStayPaused();
        // Pairs with the background task begun when buffering started.
        backgroundHandler_->endBackgroundTask();
    } else if (state_.is(Kind::paused)) {
        if (player_)
            player_->setRate(0);
        setState(Kind::paused);
        backgroundHandler_->endBackgroundTask();
    }
    reportProgression(event.time);
}

// An error leaves the player failed on this item, with the platform's error carried in the state.
// Only an end without error moves the queue on.
void AudioPlayer::on(const PlayerEvent::EndedPlaying& event) {
    if (event.error) {
        setState(AudioPlayerState::failed(AudioPlayerError::foundationError(*event.error)));
        return;
    }
    advanceOrStop();
}

// Acts only if the interruption itself paused the player, so a pause made beforehand isn't undone.
// Resuming needs both the platform's hint and the player's own setting, but the flag and the
// background task are settled either way.
void AudioPlayer::on(const PlayerEvent::InterruptionEnded& event) {
    if (!pausedForInterruption_)
        return;
    if (event.shouldResume && resumeAfterInterruption)
        resume();
    pausedForInterruption_ = false;
    backgroundHandler_->endBackgroundTask();
}

// A stall counts as an interruption only during playback and outside a quality change, which
// causes buffering of its own.
void AudioPlayer::on(const PlayerEvent::StartedBuffering&) {
    if (state_.is(Kind::playing) && !qualityIsBeingChanged_)
        countInterruption();
    // Must come before setState, which replaces the state that playOrStayPaused later needs.
    stateBeforeBuffering_ = state_;
    // An offline URL needs no network, so it buffers even when nothing is reachable.
    if (networkIsReachable() || currentURLIsOffline())
        setState(Kind::buffering);
    else
        setState(Kind::waitingForConnection);
    backgroundHandler_->beginBackgroundTask();
}

// Readiness ends the wait: the player goes on or stays paused, pending retries stop, and the
// background task begun for buffering is given back.
void AudioPlayer::on(const PlayerEvent::ReadyToPlay&) {
    playOrStayPaused();
    retryEventProducer_->stop();
    backgroundHandler_->endBackgroundTask();
}

// A player that is neither buffering nor playing has nothing to interrupt. Otherwise the flag set
// here lets the end of the interruption recognise this pause, and the background task begun here
// is ended there.
void AudioPlayer::on(const PlayerEvent::InterruptionBegan&) {
    if (!state_.is(Kind::buffering) && !state_.is(Kind::playing))
        return;
    backgroundHandler_->beginBackgroundTask();
    pausedForInterruption_ = true;
    pause();
}

void AudioPlayer::on(const PlayerEvent::RouteChanged&) {
    if (!player_ || !player_->currentItem() || !player_->currentItem()->timebase())
        return;
    // A timebase rate of 0 means the item's clock has stopped, as when headphones are unplugged,
    // so the state has to follow what the platform already did.
    if (CoreMedia::CMTimebaseGetRate(player_->currentItem()->timebase()) == 0)
        setState(Kind::paused);
}

// The session is activated before the retry so that the reloaded item has an active session to
// play through.
void AudioPlayer::on(const PlayerEvent::SessionMessedUp&) {
    setAudioSessionActive(true);
    setState(Kind::stopped);
    countInterruption();
    retryCurrentItem();
}

// ---- The network

void AudioPlayer::on(NetworkEvent event) {
    switch (event) {
        case NetworkEvent::networkChanged:
            return;
        case NetworkEvent::connectionRetrieved:
            return connectionRetrieved();
        case NetworkEvent::connectionLost:
            return connectionLost();
    }
}

// Retries only if the player wasn't stopped at the loss and the gap is below the limit. With a
// limit of 60 seconds, a return after 45 retries and one after 60 doesn't. The remembered state is
// then cleared in both cases.
void AudioPlayer::connectionRetrieved() {
    const auto lossDate = networkEventProducer_->connectionLossDate();
    if (!lossDate || !stateWhenConnectionLost_ || !resumeAfterConnectionLoss)
        return;
    const bool retry = !stateWhenConnectionLost_->is(Kind::stopped) &&
                       Foundation::Date::now().timeIntervalSince(*lossDate) < maximumConnectionLossTime;
    if (retry)
        retryCurrentItem();
    stateWhenConnectionLost_.reset();
}

// A player already waiting is left alone, as otherwise the remembered state would become
// waitingForConnection and the real one would be lost.
void AudioPlayer::connectionLost() {
    if (!currentItem_ || state_.is(Kind::waitingForConnection) || currentURLIsOffline())
        return;
    stateWhenConnectionLost_ = state_;
    // While the buffer still holds media, playback carries on and only the state is remembered.
    // The wait begins here just when the buffer is empty.
    if (player_ && player_->currentItem() && player_->currentItem()->isPlaybackBufferEmpty()) {
        if (state_.is(Kind::playing))
            countInterruption();
        setState(Kind::waitingForConnection);
        backgroundHandler_->beginBackgroundTask();
    }
}

// ---- The current item's metadata

void AudioPlayer::on(AudioItemEvent) {
    refreshNowPlayingInfo();
}

// ---- Quality, retries and seeking by jumps

void AudioPlayer::on(QualityAdjustmentEvent event) {
    if (!adjustQualityAutomatically)
        return;
    switch (event) {
        case QualityAdjustmentEvent::goUp:
            return qualityGoesUp();
        case QualityAdjustmentEvent::goDown:
            return qualityGoesDown();
    }
}

// Moves one level at a time, so low becomes medium and not high; at high nothing happens.
void AudioPlayer::qualityGoesUp() {
    if (currentQuality_ == AudioQuality::low)
        changeQuality(AudioQuality::medium);
    else if (currentQuality_ == AudioQuality::medium)
        changeQuality(AudioQuality::high);
}

void AudioPlayer::qualityGoesDown() {
    if (currentQuality_ == AudioQuality::high)
        changeQuality(AudioQuality::medium);
    else if (currentQuality_ == AudioQuality::medium)
        changeQuality(AudioQuality::low);
}

// The two outcomes differ in what follows: an available retry reloads the current item, while a
// failed one ends the attempts with an error state.
void AudioPlayer::on(RetryEvent event) {
    switch (event) {
        case RetryEvent::retryAvailable:
            return retryCurrentItem();
        case RetryEvent::retryFailed:
            return retriesRanOut();
    }
}

void AudioPlayer::retriesRanOut() {
    setState(AudioPlayerState::failed(AudioPlayerError::maximumRetryCountHit()));
    retryEventProducer_->stop();
}

// Jumps relative to the elapsed time. At 30 seconds with a delta of 10, forward seeks to 40 and
// backward to 20. Without a known elapsed time there is no base to jump from, so the event is
// dropped.
void AudioPlayer::on(SeekEvent event) {
    if (seekingBehavior_.kind != SeekingBehavior::Kind::changeTime)
        return;
    const auto now = itemElapsedSeconds();
    if (!now)
        return;
    const double delta = seekingBehavior_.delta;
    seek(event == SeekEvent::seekForward ? *now + delta : *now - delta);
    refreshNowPlayingInfo();
}

}  // namespace lvt
