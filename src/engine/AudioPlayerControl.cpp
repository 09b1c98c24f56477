// The operations callers invoke on the engine: playback, seeking, time queries, remote commands and the
// queue.

#include <cmath>

#include "engine/AudioPlayer.h"
#include "foundation/RunLoop.h"

namespace lvt {

using namespace AVFoundation;
using Kind = AudioPlayerState::Kind;

namespace {

// Calls a seek completion exactly once: with the platform's answer, or with false when the platform
// drops the seek without answering (its item went away).
class SeekCompletion {
  public:
    explicit SeekCompletion(std::function<void(bool)> completion) : completion_(std::move(completion)) {}
    ~SeekCompletion() {
        // A completion still held here was not answered. It is posted to the main loop, so the
        // caller's code does not run inside whatever call dropped the seek.
        if (completion_)
            Foundation::RunLoop::main().async([completion = std::move(completion_)] { completion(false); });
    }
    void operator()(bool finished) {
        // The function is moved out and the member cleared before the call, because a moved-from
        // std::function may still hold something. A second answer, or the destructor, then finds
        // it empty.
        auto completion = std::move(completion_);
        completion_ = nullptr;
        if (completion)
            completion(finished);
    }

  private:
    std::function<void(bool)> completion_;
};

}  // namespace

// ---- Playback

void AudioPlayer::resume() {
    pausedForInterruption_ = false;
    if (player_)
        player_->setRate(rate_);
    // While buffering, the player gets its rate but the state stays as it is, since nothing is
    // heard yet.
    if (!state_.is(Kind::buffering) && !state_.is(Kind::playing))
        setState(Kind::playing);
    retryEventProducer_->start();
}

void AudioPlayer::pause() {
    if (player_)
        player_->setRate(0);
    setState(Kind::paused);
    retryEventProducer_->stop();
    // This follows setState, which ends the background task when the engine was buffering; in the
    // other order the task begun here would be ended at once.
    backgroundHandler_->beginBackgroundTask();
}

void AudioPlayer::playImmediately() {
    setState(Kind::playing);
    if (player_)
        player_->playImmediately(rate_);
    retryEventProducer_->stop();
    // Leaving buffering has already ended the task in setState. This call covers the other states,
    // such as paused, where pause had begun one.
    backgroundHandler_->endBackgroundTask();
}

void AudioPlayer::next() {
    if (!queue_)
        return;
    // takeNext asks the delegate through acceptsItem. When it yields nothing, the current item
    // simply plays on, unlike in advanceOrStop.
    if (auto item = queue_->takeNext())
        setCurrentItem(std::move(item));
}

void AudioPlayer::advanceOrStop() {
    std::shared_ptr<AudioItem> item;
    if (queue_)
        item = queue_->takeNext();
    // Under repeat-one the queue can hand back the current item. setCurrentItem then builds a new
    // player for it but does not call willStartPlaying again.
    if (item)
        setCurrentItem(std::move(item));
    else
        stop();
}

void AudioPlayer::previous() {
    std::shared_ptr<AudioItem> item;
    if (queue_)
        item = queue_->takePrevious();
    if (item) {
        setCurrentItem(std::move(item));
        return;
    }
    // Reached without a queue as well as at its start.
    if (player_)
        player_->seek(CoreMedia::kCMTimeZero, defaultTolerance(), defaultTolerance());
    // The position changed without a change of state, so the lock screen is refreshed by hand.
    refreshNowPlayingInfo();
}

void AudioPlayer::stop() {
    // Suppose this run is number 1. Clearing the item below starts a nested run 2, which finds no
    // player or item and finishes the work. Back here 2 differs from 1, and the outer run leaves
    // without touching what a delegate may have started.
    const unsigned generation = ++stopGeneration_;
    // The retry ends first, so that it cannot bring back the item that is being released.
    retryEventProducer_->stop();
    if (player_) {
        player_->setRate(0);
        setPlayer(nullptr);
    }
    if (currentItem_) {
        // Clearing the item runs a nested stop that finishes the work (and may have heard the delegate
        // start something new, which must be left alone).
        setCurrentItem(nullptr);
        if (stopGeneration_ != generation)
            return;
    }
    // The queue and the session go before the state is reported. A delegate that starts a new item
    // on hearing stopped then keeps its own queue and its active session.
    queue_.reset();
    setAudioSessionActive(false);
    setState(Kind::stopped);
}

// ---- Seeking

void AudioPlayer::seek(double time, bool adaptToSeekableRange, const CoreMedia::CMTime& toleranceBefore,
                       const CoreMedia::CMTime& toleranceAfter, std::function<void(bool)> completion) {
    // The tolerances are copied because a time moved into the range gets wider ones: the caller's
    // belonged to the time asked for. A time inside the range keeps them.
    auto before = toleranceBefore;
    auto after = toleranceAfter;
    if (adaptToSeekableRange && std::isfinite(time)) {
        if (const auto range = currentItemSeekableRange()) {
            if (time < range->earliest) {
                // In a range of 10 to 100, a time of 5 becomes 11 and 120 becomes 99. In a range
                // shorter than a second the opposite end limits the step: with 10 to 10.5, a time
                // of 5 becomes 10.5.
                time = std::min(range->earliest + 1, range->latest);
                before = after = CoreMedia::kCMTimePositiveInfinity;
            } else if (time > range->latest) {
                time = std::max(range->latest - 1, range->earliest);
                before = after = CoreMedia::kCMTimePositiveInfinity;
            }
        }
    }
    performSeek(time, before, after, std::move(completion));
}

void AudioPlayer::seekToSeekableStart(double margin, std::function<void(bool)> completion) {
    const auto range = currentItemSeekableRange();
    if (!range) {
        if (completion)
            completion(false);
        return;
    }
    // With a range of 10 to 100, a margin of 3 seeks to 13 and a margin of 200 stops at 100. Only
    // the far end is guarded, so the margin should not be negative.
    performSeek(std::min(range->earliest + margin, range->latest), defaultTolerance(), defaultTolerance(),
                std::move(completion));
}

void AudioPlayer::seekToSeekableEnd(double margin, std::function<void(bool)> completion) {
    const auto range = currentItemSeekableRange();
    if (!range) {
        if (completion)
            completion(false);
        return;
    }
    // With a range of 10 to 100, a margin of 5 seeks to 95 and a margin of 200 stops at 10. As
    // above, the margin should not be negative.
    performSeek(std::max(range->latest - margin, range->earliest), defaultTolerance(), defaultTolerance(),
                std::move(completion));
}

void AudioPlayer::performSeek(double time, const CoreMedia::CMTime& toleranceBefore,
                              const CoreMedia::CMTime& toleranceAfter, std::function<void(bool)> completion) {
    // Checked before the conversion, since NaN or infinity makes no usable target. seek relies on
    // this check too and passes such a time on unchanged.
    if (!std::isfinite(time)) {
        if (completion)
            completion(false);
        return;
    }
    const auto target = CoreMedia::CMTimeMakeWithSeconds(time, kTimescale);
    if (!completion) {
        if (player_)
            player_->seek(target, toleranceBefore, toleranceAfter);
        refreshNowPlayingInfo();
        return;
    }
    // A seek with a completion needs an item that is ready to play. The answer false comes before
    // performSeek returns, so the caller must be prepared for that.
    if (!player_ || !player_->currentItem() ||
        player_->currentItem()->status() != AVPlayerItemStatus::readyToPlay) {
        completion(false);
        return;
    }
    // std::function copies its callable, so the completion sits behind a shared pointer: all
    // copies of the callback share one answer, and the destructor speaks up when the last copy
    // goes.
    auto once = std::make_shared<SeekCompletion>(std::move(completion));
    // The player belongs to the engine and may hold the callback for a while; a strong pointer
    // here would keep the engine alive with it.
    std::weak_ptr<AudioPlayer> weak = weak_from_this();
    player_->seek(target, toleranceBefore, toleranceAfter, [once, weak](bool finished) {
        (*once)(finished);
        // The completion has already run and may have let go of the engine, so the pointer is
        // locked only now.
        if (auto self = weak.lock())
            self->refreshNowPlayingInfo();
    });
}

// ---- Times

std::optional<TimeRange> AudioPlayer::currentItemSeekableRange() const {
    if (!player_ || !player_->currentItem())
        return std::nullopt;
    const auto& item = *player_->currentItem();
    const auto ranges = item.seekableTimeRanges();
    if (!ranges.empty()) {
        // Only the last range counts. If either of its ends has no usable time, the current
        // position below stands in for it.
        const auto start = secondsOf(ranges.back().start);
        const auto end = secondsOf(ranges.back().end());
        if (start && end)
            return TimeRange{*start, *end};
    }
    // Without a seekable range the result is a range of no length at the current time. An adapted
    // seek then stays put: at 12 s, a request for 30 becomes max(11, 12) = 12.
    if (const auto now = secondsOf(item.currentTime()))
        return TimeRange{*now, *now};
    return std::nullopt;
}

std::optional<TimeRange> AudioPlayer::currentItemLoadedRange() const {
    if (!player_ || !player_->currentItem())
        return std::nullopt;
    const auto ranges = player_->currentItem()->loadedTimeRanges();
    // Unlike the seekable range there is no fallback to the current time: nothing loaded means no
    // answer.
    if (ranges.empty())
        return std::nullopt;
    const auto start = secondsOf(ranges.back().start);
    const auto end = secondsOf(ranges.back().end());
    if (!start || !end)
        return std::nullopt;
    return TimeRange{*start, *end};
}

std::optional<double> AudioPlayer::bufferedTimeAhead() const {
    const auto range = currentItemLoadedRange();
    if (!range)
        return std::nullopt;
    // A loaded range exists only when there is a player, so player_ needs no check of its own
    // here.
    const auto now = secondsOf(player_->currentTime());
    // A position before the range, as after a seek backward, means the loaded part does not
    // continue from what is being played.
    if (!now || *now < range->earliest)
        return std::nullopt;
    // With 0 to 90 loaded and the position at 30, the result is 60. A position past the end of the
    // range gives a negative number.
    return range->latest - *now;
}

std::optional<double> AudioPlayer::itemDurationSeconds() const {
    if (!player_ || !player_->currentItem())
        return std::nullopt;
    return secondsOf(player_->currentItem()->duration());
}

std::optional<double> AudioPlayer::itemElapsedSeconds() const {
    if (!player_ || !player_->currentItem())
        return std::nullopt;
    return secondsOf(player_->currentItem()->currentTime());
}

// ---- Remote control

void AudioPlayer::beginSeeking(SeekDirection direction) {
    if (seekingBehavior_.kind == SeekingBehavior::Kind::multiplyRate) {
        const float factor = seekingBehavior_.factor;
        // With the factor 2 a rate of 1 becomes 2 forward or -2 backward. setRate overwrites the
        // engine's own rate, so each begin needs an endSeeking in the same direction to restore
        // it.
        setRate(rate_ * (direction == SeekDirection::forward ? factor : -factor));
        return;
    }
    // The direction is set before the start, so that the first seek event already finds it.
    seekEventProducer_->setIsBackward(direction == SeekDirection::backward);
    seekEventProducer_->start();
}

void AudioPlayer::endSeeking(SeekDirection direction) {
    if (seekingBehavior_.kind == SeekingBehavior::Kind::multiplyRate) {
        const float factor = seekingBehavior_.factor;
        // The division undoes beginSeeking: 2 / 2 and -2 / -2 both give 1. This holds only if the
        // factor is not zero and has not changed since the gesture began.
        setRate(rate_ / (direction == SeekDirection::forward ? factor : -factor));
        return;
    }
    seekEventProducer_->stop();
}

void AudioPlayer::remoteControlReceived(const UIKit::UIEvent& event) {
    using UIKit::UIEventSubtype;
    if (event.type() != UIKit::UIEventType::remoteControl)
        return;
    switch (event.subtype()) {
        case UIEventSubtype::remoteControlPlay:
            resume();
            break;
        case UIEventSubtype::remoteControlPause:
            pause();
            break;
        case UIEventSubtype::remoteControlStop:
            stop();
            break;
        case UIEventSubtype::remoteControlTogglePlayPause:
            // The toggle acts in these two states alone; while buffering, waiting for the
            // connection, stopped or failed it does nothing.
            if (state_.is(Kind::paused))
                resume();
            else if (state_.is(Kind::playing))
                pause();
            break;
        case UIEventSubtype::remoteControlNextTrack:
            next();
            break;
        case UIEventSubtype::remoteControlPreviousTrack:
            previous();
            break;
        case UIEventSubtype::remoteControlBeginSeekingBackward:
            beginSeeking(SeekDirection::backward);
            break;
        case UIEventSubtype::remoteControlEndSeekingBackward:
            endSeeking(SeekDirection::backward);
            break;
        case UIEventSubtype::remoteControlBeginSeekingForward:
            beginSeeking(SeekDirection::forward);
            break;
        case UIEventSubtype::remoteControlEndSeekingForward:
            endSeeking(SeekDirection::forward);
            break;
        default:
            break;
    }
}

// ---- Queue

void AudioPlayer::playItems(const AudioItemQueue::Items& items, std::size_t startIndex) {
    if (items.empty()) {
        stop();
        queue_.reset();
        return;
    }
    queue_.emplace(items, mode_);
    // The queue holds its delegate weakly, so the engine owning the queue forms no cycle. It is
    // set before takeNext below, so the first item can be refused as well.
    queue_->setDelegate(std::static_pointer_cast<AudioItemQueueDelegate>(shared_from_this()));
    // The start item is looked up in the play order, which may be shuffled. With A, B, C shuffled
    // to C, A, B, a startIndex of 1 means B, found at position 2. An object listed twice is found
    // at its first place.
    if (startIndex < items.size()) {
        const auto& order = queue_->queue();
        for (std::size_t i = 0; i < order.size(); ++i) {
            if (order[i] == items[startIndex]) {
                queue_->setNextPosition(static_cast<long>(i));
                break;
            }
        }
    }
    // If the delegate refuses every remaining item, takeNext yields none, and setCurrentItem then
    // stops the engine and drops the new queue.
    setCurrentItem(queue_->takeNext());
}

void AudioPlayer::playItem(const std::shared_ptr<AudioItem>& item) {
    playItems({item}, 0);
}

void AudioPlayer::addItem(const std::shared_ptr<AudioItem>& item) {
    addItems({item});
}

void AudioPlayer::addItems(const AudioItemQueue::Items& items) {
    // stop drops the queue, so adding to a stopped engine starts playback from the first of these
    // items. With a queue in place, what is playing is not disturbed.
    if (!queue_) {
        playItems(items, 0);
        return;
    }
    queue_->append(items);
}

void AudioPlayer::removeItem(std::size_t index) {
    // removeFromQueue requires an index within the play order, so a larger one is dropped here.
    if (queue_ && index < queue_->queue().size())
        queue_->removeFromQueue(index);
}

std::optional<AudioItemQueue::Items> AudioPlayer::queueItems() const {
    if (!queue_)
        return std::nullopt;
    // This is a copy of the given order, not the play order. removeItem counts in the play order,
    // so under the shuffled mode an index into this list may name another item there.
    return queue_->items();
}

std::optional<std::size_t> AudioPlayer::currentIndexInQueue() const {
    if (!currentItem_ || !queue_)
        return std::nullopt;
    // The index counts in the given order, like queueItems, and an object listed twice reports its
    // first place. There is none once the current item has been removed from the queue.
    const auto& items = queue_->items();
    for (std::size_t i = 0; i < items.size(); ++i)
        if (items[i] == currentItem_)
            return i;
    return std::nullopt;
}

bool AudioPlayer::hasNext() const {
    return queue_ && queue_->canTakeNext();
}

bool AudioPlayer::hasPrevious() const {
    // False without a queue, yet previous still does something then: it returns to the start of
    // the current item.
    return queue_ && queue_->canTakePrevious();
}

bool AudioPlayer::acceptsItem(AudioItemQueue&, const std::shared_ptr<AudioItem>& item) {
    // The queue calls this while it searches, before the engine takes over the item, so
    // currentItem is still the former one when the delegate decides.
    if (auto delegate = delegate_.lock())
        return delegate->shouldStartPlaying(*this, item);
    return true;
}

}  // namespace lvt
