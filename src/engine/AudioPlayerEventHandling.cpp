// What the engine does when one of its producers reports an event.

#include <cmath>

#include "avfoundation/AVAudioSession.h"
#include "engine/AudioPlayer.h"
#include "engine/NowPlayingInfo.h"

namespace lvt {

using namespace AVFoundation;
using Kind = AudioPlayerState::Kind;
using PlayerEvent = PlayerEventProducer::PlayerEvent;

void AudioPlayer::handleEvent(const Event& event, EventProducer& producer) {
    // A handler may release the engine's last owner (a delegate that lets go of it).
    auto keep = weak_from_this().lock();
    if (auto* e = event.as<NetworkEventProducer::NetworkEvent>())
        handleNetworkEvent(*e);
    else if (auto* e = event.as<PlayerEvent>())
        handlePlayerEvent(*e);
    else if (event.is<AudioItemEventProducer::AudioItemEvent>())
        refreshNowPlayingInfo();
    else if (auto* e = event.as<QualityAdjustmentEventProducer::QualityAdjustmentEvent>())
        handleQualityEvent(*e);
    else if (auto* e = event.as<RetryEventProducer::RetryEvent>())
        handleRetryEvent(*e, producer);
    else if (auto* e = event.as<SeekEventProducer::SeekEvent>())
        handleSeekEvent(*e);
}

bool AudioPlayer::staysPaused() const {
    const auto paused = [](const std::optional<AudioPlayerState>& s) { return s && s->is(Kind::paused); };
    return state_.is(Kind::paused) || paused(stateWhenConnectionLost_) || paused(stateBeforeBuffering_);
}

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

void AudioPlayer::countInterruption() {
    auto& producer = *qualityAdjustmentEventProducer_;
    producer.setInterruptionCount(producer.interruptionCount() + 1);
}

void AudioPlayer::handlePlayerEvent(const PlayerEvent& event) {
    switch (event.kind) {
        case PlayerEvent::Kind::loadedMoreRange: {
            const auto range = currentItemLoadedRange();
            if (!currentItem_ || !range)
                return;
            if (auto delegate = delegate_.lock())
                delegate->didLoadRange(*this, *range, currentItem_);
            if (bufferingStrategy_ == AudioPlayerBufferingStrategy::playAfterPreferredBuffer &&
                state_.is(Kind::buffering) && player_) {
                const auto again = currentItemLoadedRange();
                const auto now = secondsOf(player_->currentTime());
                if (again && now && *now >= again->earliest) {
                    const double ahead = again->latest - *now;
                    if (std::isnormal(ahead) && ahead >= preferredBufferDurationBeforePlayback)
                        playImmediately();
                }
            }
            return;
        }
        case PlayerEvent::Kind::loadedMetadata: {
            if (!currentItem_ || event.metadata.empty())
                return;
            auto item = currentItem_;
            item->fillEmptyMetadata(event.metadata);
            if (auto delegate = delegate_.lock())
                delegate->didUpdateMetadata(*this, item, event.metadata);
            return;
        }
        case PlayerEvent::Kind::loadedDuration: {
            const auto duration = secondsOf(event.time);
            if (!currentItem_ || !duration)
                return;
            refreshNowPlayingInfo();
            if (auto delegate = delegate_.lock())
                delegate->didFindDuration(*this, *duration, currentItem_);
            return;
        }
        case PlayerEvent::Kind::progressed: {
            if (!secondsOf(event.time) || !player_ || !player_->currentItem() ||
                player_->currentItem()->status() != AVPlayerItemStatus::readyToPlay)
                return;
            if (state_.is(Kind::buffering)) {
                playOrStayPaused();
                backgroundHandler_->endBackgroundTask();
            } else if (state_.is(Kind::paused)) {
                if (player_)
                    player_->setRate(0);
                setState(Kind::paused);
                backgroundHandler_->endBackgroundTask();
            }
            reportProgression(event.time);
            return;
        }
        case PlayerEvent::Kind::endedPlaying: {
            if (event.error) {
                setState(AudioPlayerState::failed(AudioPlayerError::foundationError(*event.error)));
                return;
            }
            std::shared_ptr<AudioItem> next;
            if (queue_)
                next = queue_->takeNext();
            if (next)
                setCurrentItem(std::move(next));
            else
                stop();
            return;
        }
        case PlayerEvent::Kind::interruptionEnded: {
            if (!pausedForInterruption_)
                return;
            if (event.shouldResume && resumeAfterInterruption)
                resume();
            pausedForInterruption_ = false;
            backgroundHandler_->endBackgroundTask();
            return;
        }
        case PlayerEvent::Kind::startedBuffering: {
            if (state_.is(Kind::playing) && !qualityIsBeingChanged_)
                countInterruption();
            stateBeforeBuffering_ = state_;
            if (networkIsReachable() || currentURLIsOffline())
                setState(Kind::buffering);
            else
                setState(Kind::waitingForConnection);
            backgroundHandler_->beginBackgroundTask();
            return;
        }
        case PlayerEvent::Kind::readyToPlay: {
            playOrStayPaused();
            retryEventProducer_->stop();
            backgroundHandler_->endBackgroundTask();
            return;
        }
        case PlayerEvent::Kind::interruptionBegan: {
            if (!state_.is(Kind::buffering) && !state_.is(Kind::playing))
                return;
            backgroundHandler_->beginBackgroundTask();
            pausedForInterruption_ = true;
            pause();
            return;
        }
        case PlayerEvent::Kind::routeChanged: {
            if (!player_ || !player_->currentItem() || !player_->currentItem()->timebase())
                return;
            if (CoreMedia::CMTimebaseGetRate(player_->currentItem()->timebase()) == 0)
                setState(Kind::paused);
            return;
        }
        case PlayerEvent::Kind::sessionMessedUp: {
            setAudioSessionActive(true);
            setState(Kind::stopped);
            countInterruption();
            retryCurrentItem();
            return;
        }
    }
}

void AudioPlayer::handleNetworkEvent(NetworkEventProducer::NetworkEvent event) {
    switch (event) {
        case NetworkEventProducer::NetworkEvent::networkChanged:
            return;
        case NetworkEventProducer::NetworkEvent::connectionRetrieved: {
            const auto lossDate = networkEventProducer_->connectionLossDate();
            if (!lossDate || !stateWhenConnectionLost_ || !resumeAfterConnectionLoss)
                return;
            const bool retry =
                !stateWhenConnectionLost_->is(Kind::stopped) &&
                Foundation::Date::now().timeIntervalSince(*lossDate) < maximumConnectionLossTime;
            if (retry)
                retryCurrentItem();
            stateWhenConnectionLost_.reset();
            return;
        }
        case NetworkEventProducer::NetworkEvent::connectionLost: {
            if (!currentItem_ || state_.is(Kind::waitingForConnection) || currentURLIsOffline())
                return;
            stateWhenConnectionLost_ = state_;
            if (player_ && player_->currentItem() && player_->currentItem()->isPlaybackBufferEmpty()) {
                if (state_.is(Kind::playing))
                    countInterruption();
                setState(Kind::waitingForConnection);
                backgroundHandler_->beginBackgroundTask();
            }
            return;
        }
    }
}

void AudioPlayer::handleQualityEvent(QualityAdjustmentEventProducer::QualityAdjustmentEvent event) {
    if (!adjustQualityAutomatically)
        return;
    using Q = QualityAdjustmentEventProducer::QualityAdjustmentEvent;
    if (event == Q::goUp) {
        if (currentQuality_ == AudioQuality::low)
            changeQuality(AudioQuality::medium);
        else if (currentQuality_ == AudioQuality::medium)
            changeQuality(AudioQuality::high);
    } else {
        if (currentQuality_ == AudioQuality::high)
            changeQuality(AudioQuality::medium);
        else if (currentQuality_ == AudioQuality::medium)
            changeQuality(AudioQuality::low);
    }
}

void AudioPlayer::handleRetryEvent(RetryEventProducer::RetryEvent event, EventProducer& producer) {
    if (event == RetryEventProducer::RetryEvent::retryAvailable) {
        retryCurrentItem();
        return;
    }
    setState(AudioPlayerState::failed(AudioPlayerError::maximumRetryCountHit()));
    producer.stop();
}

void AudioPlayer::handleSeekEvent(SeekEventProducer::SeekEvent event) {
    if (seekingBehavior_.kind != SeekingBehavior::Kind::changeTime)
        return;
    const auto now = itemElapsedSeconds();
    if (!now)
        return;
    const double delta = seekingBehavior_.delta;
    seek(event == SeekEventProducer::SeekEvent::seekForward ? *now + delta : *now - delta);
    refreshNowPlayingInfo();
}

}  // namespace lvt
