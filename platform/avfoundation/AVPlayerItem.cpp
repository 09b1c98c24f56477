/*
 * Plays one piece of media against its own clock, turning a media source's reports into observable
 * state and deciding when media time may move. Loading begins at the first non-zero rate set while
 * a player is attached. Reports reach the item through a small client; failures and landed seeks
 * act at once, while the others wait in a queue that runs one step per main-loop turn. updateClock
 * derives the rate from the shared state, hands the source a snapshot and sets a single timer for
 * the next boundary. When that timer fires, clockEventDue tells an end, an early end and an
 * underrun apart.
 */
#include "avfoundation/AVPlayerItem.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "avfoundation/AVPlayer.h"
#include "avfoundation/AVURLAsset.h"
#include "avfoundation/DecodingMediaSource.h"
#include "avfoundation/MediaSourceFactory.h"
#include "foundation/NotificationCenter.h"

namespace AVFoundation {

using CoreMedia::CMTime;
using CoreMedia::CMTimeRange;

const std::string AVPlayerItemDidPlayToEndTimeNotification = "AVPlayerItemDidPlayToEndTimeNotification";
const std::string AVPlayerItemPlaybackStalledNotification = "AVPlayerItemPlaybackStalledNotification";
const std::string AVPlayerItemFailedToPlayToEndTimeNotification =
    "AVPlayerItemFailedToPlayToEndTimeNotification";
const std::string AVPlayerItemFailedToPlayToEndTimeErrorKey = "AVPlayerItemFailedToPlayToEndTimeErrorKey";

namespace {

// Slack in seconds for comparing positions, so that rounding in a double does not leave the
// playhead just short of a limit. clockEventDue allows a wider 1e-6 because it judges a time
// computed from the loop's clock.
constexpr double kEpsilon = 1e-9;
constexpr CoreMedia::CMTimeScale kTimescale = 1000000000;

CMTime timeOf(double seconds) {
    return CoreMedia::CMTimeMakeWithSeconds(seconds, kTimescale);
}

}  // namespace

// Receives the source's reports and hands them to the item while it exists.
class AVPlayerItem::Client : public MediaSourceClient {
  public:
    // The reference is weak because the item owns this client; a strong one would form a cycle and
    // the item would never be destroyed.
    explicit Client(std::weak_ptr<AVPlayerItem> item) : item_(std::move(item)) {}
    void mediaSourceDidOpen(const MediaInfo& info) override {
        if (auto item = item_.lock())
            item->didOpen(info);
    }
    void mediaSourceDidLoad(double start, double end, bool complete) override {
        if (auto item = item_.lock())
            item->didLoad(start, end, complete);
    }
    void mediaSourceDidRunDry() override {
        if (auto item = item_.lock())
            item->didRunDry();
    }
    void mediaSourceDidReadTimedMetadata(const AVMetadataItems& items) override {
        if (auto item = item_.lock())
            item->didReadTimedMetadata(items);
    }
    void mediaSourceDidFail(const Foundation::NSError& error) override {
        if (auto item = item_.lock())
            item->didFail(error);
    }
    void mediaSourceDidReachEndOfSound(double end,
                                       const std::optional<Foundation::NSError>& earlyEnd) override {
        if (auto item = item_.lock())
            item->didReachEndOfSound(end, earlyEnd);
    }
    void mediaSourceDidSeek(std::uint64_t generation, double seconds) override {
        if (auto item = item_.lock())
            item->didSeek(generation, seconds);
    }
    void mediaSourceDidRenderPicture(std::shared_ptr<CoreGraphics::CGImage> picture,
                                     double seconds) override {
        if (auto item = item_.lock())
            item->didRenderPicture(std::move(picture), seconds);
    }

  private:
    std::weak_ptr<AVPlayerItem> item_;
};

AVPlayerItem::AVPlayerItem(const Foundation::URL& url) : AVPlayerItem(std::make_shared<AVURLAsset>(url)) {}

AVPlayerItem::AVPlayerItem(std::shared_ptr<AVAsset> asset)
    : asset_(std::move(asset)), timebase_(std::make_shared<CoreMedia::CMTimebase>()) {}

// The timer holds only a weak reference and would do nothing after this, but cancelling it keeps
// it from lingering in the loop.
AVPlayerItem::~AVPlayerItem() {
    if (clockEvent_)
        Foundation::RunLoop::main().cancel(clockEvent_);
    if (source_)
        source_->stop();
}

// ---- Player side

void AVPlayerItem::attach(AVPlayer* player) {
    player_ = player;
}

// A player that is no longer this item's player changes nothing here. player_ is cleared before
// updateClock, so the clock stops without calling back into the player that is letting go.
void AVPlayerItem::detach(AVPlayer* player) {
    if (player_ != player)
        return;
    player_ = nullptr;
    requestedRate_ = 0;
    updateClock();
}

// source_ and loading_ stay set, so a later non-zero rate does not make a second source.
void AVPlayerItem::endLoading() {
    if (source_)
        source_->stop();
}

void AVPlayerItem::setPlayback(double rate, bool waitsToMinimizeStalling, bool immediately) {
    requestedRate_ = rate;
    waits_ = waitsToMinimizeStalling;
    immediately_ = immediately;
    // A zero rate does not start loading. Later non-zero rates come through here too, but
    // startLoading returns at once after its first run.
    if (rate != 0 && player_)
        startLoading();
    updateClock();
}

// The values are kept even without a source, because startLoading passes them on when it makes
// one.
void AVPlayerItem::setOutput(std::shared_ptr<AudioSink> sink, float gain) {
    sink_ = std::move(sink);
    gain_ = gain;
    if (source_)
        source_->setOutput(sink_, gain_);
}

void AVPlayerItem::setPicturesWanted(bool wanted) {
    if (wanted == picturesWanted_)
        return;
    picturesWanted_ = wanted;
    if (source_)
        source_->setPicturesWanted(wanted);
}

// Extrapolates from the last anchor: position_ was right at loop time anchor_, and time has run at
// the timebase's rate since. With position_ 10, anchor_ 100, now 102 and rate 1.5 the result is
// 13, or 12 if incomplete data ends at 12.
double AVPlayerItem::positionNow() const {
    double p = position_;
    const double rate = timebase_->rate();
    if (rate != 0)
        p += (Foundation::RunLoop::main().now() - anchor_) * rate;
    if (durationKnown_)
        p = std::min(p, durationSeconds_);
    // The inner max keeps a limit that lies behind position_ from pulling the playhead back; it
    // only stops further advance. The loaded end below is treated the same way.
    if (soundEnd_)
        p = std::min(p, std::max(*soundEnd_, position_));
    if (!complete_ && rate > 0)
        p = std::min(p, std::max(loadedEnd_, position_));
    return std::max(0.0, p);
}

CMTime AVPlayerItem::currentTime() const {
    if (seek_)
        return timeOf(seek_->target);
    return timeOf(positionNow());
}

std::vector<CMTimeRange> AVPlayerItem::loadedTimeRanges() const {
    if (!loadedAny_)
        return {};
    // Once everything is loaded the range ends at duration_ itself, so its end equals the reported
    // duration instead of a value converted again at another timescale.
    const CMTime end = complete_ && durationKnown_ ? duration_ : timeOf(loadedEnd_);
    return {CoreMedia::CMTimeRangeFromTimeToTime(timeOf(loadedStart_), end)};
}

std::vector<CMTimeRange> AVPlayerItem::seekableTimeRanges() const {
    if (!durationKnown_ || status_ != AVPlayerItemStatus::readyToPlay)
        return {};
    return {CoreMedia::CMTimeRangeMake(CoreMedia::kCMTimeZero, duration_)};
}

void AVPlayerItem::seek(const CMTime& time, const CMTime& toleranceBefore, const CMTime& toleranceAfter,
                        std::function<void(bool)> completion) {
    // Cancelled completions run in a later turn, so a caller's block never runs inside its own
    // call to seek.
    auto finishLater = [](std::function<void(bool)> done) {
        if (done)
            Foundation::RunLoop::main().async([done = std::move(done)] { done(false); });
    };
    if (!time.isNumeric() || status_ == AVPlayerItemStatus::failed) {
        finishLater(std::move(completion));
        return;
    }
    // Without a known duration only the lower bound can be applied; didOpen applies the upper one
    // before sending a waiting seek.
    double target = std::max(0.0, time.seconds());
    if (durationKnown_)
        target = std::min(target, durationSeconds_);
    if (seek_)
        finishLater(std::move(seek_->completion));  // a newer seek cancels the older one
    const bool exact = toleranceBefore == CoreMedia::kCMTimeZero && toleranceAfter == CoreMedia::kCMTimeZero;
    // The generation grows before use, so the first seek is 1 and a settledSeek_ of 0 means that
    // none has landed. didSeek uses the number to ignore answers to superseded seeks.
    seek_ = PendingSeek{++seekGeneration_, target, exact, std::move(completion)};
    // With seek_ set the clock cannot run, so media time stands still until the seek lands or the
    // item fails.
    updateClock();
    if (status_ == AVPlayerItemStatus::readyToPlay && source_) {
        seek_->sent = true;
        source_->seek(seek_->generation, target, exact);
    }
}

// ---- Loading

void AVPlayerItem::startLoading() {
    // loading_ is never reset, so an item tries to make its source once, even if that attempt
    // fails.
    if (loading_)
        return;
    loading_ = true;
    client_ = std::make_shared<Client>(weak_from_this());
    Foundation::NSError error;
    source_ = makeSource(error);
    if (!source_) {
        // The failure goes through the queue so that the status does not change inside the
        // player's call. source_ stays null from here on, which is why its uses are guarded.
        enqueueStep([this, error] { didFail(error); });
        return;
    }
    // Output and picture settings go in before start, so the source has them before it begins to
    // work.
    source_->setOutput(sink_, gain_);
    source_->setPicturesWanted(picturesWanted_);
    source_->start(client_);
}

std::shared_ptr<MediaSource> AVPlayerItem::makeSource(Foundation::NSError& error) {
    return MediaSourceFactory::make(asset_, error);
}

// Steps run in order, one per turn, which lets observers see each change before the next is made.
// stepScheduled_ keeps it to one pending turn however many steps are added.
void AVPlayerItem::enqueueStep(std::function<void()> step) {
    steps_.push_back(std::move(step));
    if (stepScheduled_)
        return;
    stepScheduled_ = true;
    std::weak_ptr<AVPlayerItem> weak = weak_from_this();
    Foundation::RunLoop::main().async([weak] {
        if (auto self = weak.lock())
            self->runNextStep();
    });
}

void AVPlayerItem::runNextStep() {
    stepScheduled_ = false;
    // The queue can be empty here because didFail clears it while a turn is still scheduled.
    if (steps_.empty())
        return;
    auto step = std::move(steps_.front());
    steps_.pop_front();
    // The next turn is booked before the step runs. A step that adds more steps then finds
    // stepScheduled_ set and does not book a second turn.
    if (!steps_.empty()) {
        stepScheduled_ = true;
        std::weak_ptr<AVPlayerItem> weak = weak_from_this();
        Foundation::RunLoop::main().async([weak] {
            if (auto self = weak.lock())
                self->runNextStep();
        });
    }
    // Steps capture a bare this, and an observer called from one may drop the last outside
    // reference to the item.
    auto keepAlive = shared_from_this();
    step();
}

void AVPlayerItem::didOpen(const MediaInfo& info) {
    enqueueStep([this, info] { asset_->setMediaInfo(info); });
    enqueueStep([this, info] {
        const CMTime old = duration_;
        // NaN means the source does not know the duration; duration_ then stays indefinite, though
        // observers are still told.
        if (!std::isnan(info.duration)) {
            durationKnown_ = true;
            durationSeconds_ = std::max(0.0, info.duration);
            duration_ = CoreMedia::CMTimeMakeWithSeconds(durationSeconds_, 1000000);
        }
        didChangeValue("duration", old, duration_);
    });
    enqueueStep([this, info] {
        // Only an item of unknown status can become ready, so a repeated open report does not
        // announce readiness again.
        if (status_ != AVPlayerItemStatus::unknown)
            return;
        opened_ = true;
        if (info.hasVideo)
            presentationSize_ = CoreGraphics::CGSize{static_cast<double>(info.videoWidth),
                                                     static_cast<double>(info.videoHeight)};
        status_ = AVPlayerItemStatus::readyToPlay;
        didChangeValue("status", AVPlayerItemStatus::unknown, status_);
        if (durationKnown_)
            didChangeValue("seekableTimeRanges", std::vector<CMTimeRange>{}, seekableTimeRanges());
        // The target may have been set before the duration was known, so it is capped now: a seek
        // to 500 in media of 300 seconds goes out as 300.
        if (seek_ && !seek_->sent && source_) {
            // A seek asked for before readiness is applied now (the latest one).
            double target = seek_->target;
            if (durationKnown_)
                target = std::min(target, durationSeconds_);
            seek_->target = target;
            seek_->sent = true;
            source_->seek(seek_->generation, target, seek_->exact);
        }
        updateClock();
    });
    // The player is told one turn after the item's own status observers, and player_ is checked
    // again because the item may have been detached in between.
    enqueueStep([this] {
        if (player_ && status_ == AVPlayerItemStatus::readyToPlay)
            player_->itemDidBecomeReady(*this);
    });
}

// Two steps, so that the new range and the non-empty buffer are reported a turn before
// likely-to-keep-up. The clock is updated in both: the first can start a player that does not
// wait, the second one that does.
void AVPlayerItem::didLoad(double start, double end, bool complete) {
    enqueueStep([this, start, end, complete] {
        if (status_ == AVPlayerItemStatus::failed)
            return;
        const auto old = loadedTimeRanges();
        loadedAny_ = true;
        loadedStart_ = std::max(0.0, start);
        loadedEnd_ = std::max(loadedStart_, end);
        complete_ = complete;
        // With all data in, the duration replaces the reported end, so a small difference between
        // the two cannot leave a gap at the end.
        if (complete_ && durationKnown_)
            loadedEnd_ = durationSeconds_;
        reportLoadedRanges(old);
        checkBuffer();
        updateClock();
    });
    enqueueStep([this] {
        if (status_ == AVPlayerItemStatus::failed)
            return;
        checkLikelyToKeepUp();
        updateClock();
    });
}

void AVPlayerItem::didRunDry() {
    enqueueStep([this] {
        if (status_ == AVPlayerItemStatus::failed)
            return;
        // The playhead is read before loadedEnd_ and complete_ change, because positionNow clamps
        // against both.
        const double at = seek_ ? seek_->target : positionNow();
        const auto old = loadedTimeRanges();
        position_ = positionNow();
        anchor_ = Foundation::RunLoop::main().now();
        loadedAny_ = true;
        // The loaded range is cut back to the playhead. With data to 15 and the playhead at 12 it
        // now ends at 12, which the test below takes as an underrun.
        loadedEnd_ = std::max(loadedStart_, std::min(loadedEnd_, at));
        complete_ = false;
        reportLoadedRanges(old);
        if (position_ >= loadedEnd_ - kEpsilon)
            underrun();
    });
}

void AVPlayerItem::didReadTimedMetadata(const AVMetadataItems& items) {
    enqueueStep([this, items] {
        if (status_ == AVPlayerItemStatus::failed)
            return;
        const auto old = timedMetadata_;
        timedMetadata_ = items;
        didChangeValue("timedMetadata", old, timedMetadata_);
    });
}

void AVPlayerItem::didFail(const Foundation::NSError& error) {
    if (status_ == AVPlayerItemStatus::failed)
        return;
    // Reports still queued are dropped, so nothing follows the failure. This also works from
    // within a step, since runNextStep has already moved the running one out of the queue.
    steps_.clear();
    const auto old = status_;
    error_ = error;
    status_ = AVPlayerItemStatus::failed;
    if (source_)
        source_->stop();
    auto pending = std::move(seek_);
    // Moving from an optional leaves it engaged, so without this reset the item would still count
    // as seeking.
    seek_.reset();
    updateClock();
    didChangeValue("status", old, status_);
    if (pending && pending->completion)
        pending->completion(false);
}

void AVPlayerItem::didReachEndOfSound(double end, const std::optional<Foundation::NSError>& earlyEnd) {
    enqueueStep([this, end, earlyEnd] {
        if (status_ == AVPlayerItemStatus::failed)
            return;
        soundEndKnown_ = true;
        if (earlyEnd) {
            soundEnd_ = end;
            soundEndError_ = *earlyEnd;
        }
        // The clock had already reached the duration and was waiting for this report. Without an
        // early end playback is complete; with one, updateClock finds the clock stuck past the
        // sound and schedules the failure.
        if (std::exchange(waitingForSoundEnd_, false) && !soundEnd_) {
            reachEnd();
            return;
        }
        updateClock();
    });
}

void AVPlayerItem::didSeek(std::uint64_t generation, double seconds) {
    if (!seek_ || seek_->generation != generation)
        return;
    auto completion = std::move(seek_->completion);
    seek_.reset();
    settledSeek_ = generation;
    // The source says where it landed, which may differ from the target, so the playhead takes
    // that value within the media's bounds.
    position_ = std::max(0.0, durationKnown_ ? std::min(seconds, durationSeconds_) : seconds);
    anchor_ = Foundation::RunLoop::main().now();
    // Clearing the end flags lets the end be reached and announced again after the seek.
    ended_ = false;
    waitingForSoundEnd_ = false;
    ++clockEpoch_;
    if (!complete_ && loadedAny_ &&
        (position_ < loadedStart_ - kEpsilon || position_ > loadedEnd_ + kEpsilon)) {
        // The buffer is dropped: loading starts again at the new position.
        const auto old = loadedTimeRanges();
        // With 0 to 30 loaded, landing at 95 leaves the empty range 95 to 95. Marking the buffer
        // empty then holds the clock until data arrives there.
        loadedStart_ = loadedEnd_ = position_;
        reportLoadedRanges(old);
        setBufferEmpty(true);
        setLikelyToKeepUp(false);
    }
    updateClock();
    // The completion runs last, when position, buffer flags and clock already describe the new
    // place.
    if (completion)
        completion(true);
}

void AVPlayerItem::didRenderPicture(std::shared_ptr<CoreGraphics::CGImage> picture, double seconds) {
    enqueueStep([this, picture = std::move(picture), seconds] {
        // The player is looked up when the step runs, so a picture queued before a detach is
        // dropped.
        if (status_ == AVPlayerItemStatus::failed || !player_)
            return;
        player_->itemDidRenderPicture(*this, picture, timeOf(seconds));
    });
}

void AVPlayerItem::reportLoadedRanges(const std::vector<CMTimeRange>& old) {
    didChangeValue("loadedTimeRanges", old, loadedTimeRanges());
}

// ---- Clock

void AVPlayerItem::setBufferEmpty(bool value) {
    if (bufferEmpty_ == value)
        return;
    bufferEmpty_ = value;
    didChangeValue("playbackBufferEmpty", !value, value);
}

void AVPlayerItem::setLikelyToKeepUp(bool value) {
    if (likelyToKeepUp_ == value)
        return;
    likelyToKeepUp_ = value;
    didChangeValue("playbackLikelyToKeepUp", !value, value);
}

// Only clears the empty flag; underrun and didSeek set it. During a seek the data is measured
// against the target, as the old playhead no longer matters.
void AVPlayerItem::checkBuffer() {
    const double at = seek_ ? seek_->target : positionNow();
    if (bufferEmpty_ && (complete_ || loadedEnd_ > at + kEpsilon))
        setBufferEmpty(false);
    const bool full = complete_;
    if (full != bufferFull_) {
        bufferFull_ = full;
        didChangeValue("playbackBufferFull", !full, full);
    }
}

// Once set, the flag holds until an underrun or a seek outside the loaded data clears it, so a
// shrinking lead alone does not stop playback.
void AVPlayerItem::checkLikelyToKeepUp() {
    if (likelyToKeepUp_ || bufferEmpty_)
        return;
    const double at = seek_ ? seek_->target : positionNow();
    double needed = kLikelyToKeepUpAhead;
    if (durationKnown_)
        needed = std::min(needed, durationSeconds_ - at);
    if (complete_ || loadedEnd_ - at >= needed - kEpsilon)
        setLikelyToKeepUp(true);
}

void AVPlayerItem::updateClock() {
    auto& loop = Foundation::RunLoop::main();
    const double now = loop.now();
    // Elapsed time is folded in while the timebase still has the old rate. After 2 seconds at rate
    // 1 from 10 this stores 12; setting a new rate first would scale those 2 seconds wrongly.
    position_ = positionNow();
    anchor_ = now;
    const bool dataAtPlayhead = complete_ || (loadedAny_ && position_ >= loadedStart_ - kEpsilon &&
                                              position_ < loadedEnd_ - kEpsilon);
    // Each condition can stop the clock by itself. Waiting for enough data is waived when the
    // player does not wait or was told to play immediately.
    const bool canRun = player_ && requestedRate_ != 0 && status_ == AVPlayerItemStatus::readyToPlay &&
                        !seek_ && !ended_ && dataAtPlayhead && (!waits_ || likelyToKeepUp_ || immediately_);
    double rate = canRun ? requestedRate_ : 0;
    if (rate > 0 && durationKnown_ && position_ >= durationSeconds_ - kEpsilon)
        rate = 0;
    if (rate > 0 && soundEnd_ && position_ >= *soundEnd_ - kEpsilon)
        rate = 0;
    if (rate < 0 && position_ <= kEpsilon)
        rate = 0;
    const bool changed = rate != timebase_->rate();
    timebase_->setRate(rate);

    // The source gets a snapshot even when the rate is unchanged, since the position, the end flag
    // or the settled seek may have changed.
    if (source_)
        source_->setClock(MediaClock{position_, now, rate, ended_, settledSeek_});

    if (clockEvent_) {
        loop.cancel(clockEvent_);
        clockEvent_ = 0;
    }
    double delay = -1;
    if (rate > 0) {
        // Forward play aims the timer at the nearest limit. From 10 at rate 2, with data to 16 and
        // a duration of 180, it fires in 3 seconds. With no finite limit no timer is set.
        double target = durationKnown_ ? durationSeconds_ : INFINITY;
        if (!complete_)
            target = std::min(target, loadedEnd_);
        if (soundEnd_)
            target = std::min(target, *soundEnd_);
        if (!std::isinf(target))
            delay = std::max(0.0, (target - position_) / rate);
    } else if (rate < 0) {
        delay = position_ / -rate;
    } else if (stuckAtEarlyEnd()) {
        // A zero delay reports the early end from a turn of its own rather than from inside
        // whichever call updated the clock.
        delay = 0;
    }
    if (delay >= 0) {
        std::weak_ptr<AVPlayerItem> weak = weak_from_this();
        clockEvent_ = loop.asyncAfter(delay, [weak] {
            if (auto self = weak.lock()) {
                // The event has fired, so its id is cleared before updateClock could try to cancel
                // it.
                self->clockEvent_ = 0;
                self->clockEventDue();
            }
        });
    }
    // The player is told last, when the timebase, the source and the timer already agree on the
    // new rate.
    if (changed && player_)
        player_->itemClockDidChange(*this);
}

// The early end is tested first, then the duration, then the loaded end. Each branch puts
// position_ exactly on its limit, so that updateClock sees the limit as reached; if none applies,
// the timer is simply set anew.
void AVPlayerItem::clockEventDue() {
    const double rate = timebase_->rate();
    const double p = positionNow();
    if (stuckAtEarlyEnd() || (rate > 0 && soundEnd_ && p >= *soundEnd_ - 1e-6)) {
        // The clock may have passed the last sound before the source reported it: with sound to
        // 120 and the clock waiting at 180, the playhead goes back to 120.
        position_ = std::min(p, *soundEnd_);
        anchor_ = Foundation::RunLoop::main().now();
        failToReachEnd();
        return;
    }
    if (rate > 0 && durationKnown_ && p >= durationSeconds_ - 1e-6) {
        position_ = durationSeconds_;
        anchor_ = Foundation::RunLoop::main().now();
        if (source_ && source_->reportsEndOfSound() && !soundEndKnown_) {
            // The clock outran the decoder: the end counts once the sound is known to reach it.
            waitingForSoundEnd_ = true;
            updateClock();
            return;
        }
        reachEnd();
        return;
    }
    if (rate > 0 && !complete_ && p >= loadedEnd_ - 1e-6) {
        position_ = loadedEnd_;
        anchor_ = Foundation::RunLoop::main().now();
        underrun();
        return;
    }
    updateClock();
}

// updateClock gives rate 0 at this point, so the timebase cannot show that playback was wanted;
// the requested rate is tested instead. ended_ makes this false once the failure is handled, which
// keeps the zero-delay timer from repeating.
bool AVPlayerItem::stuckAtEarlyEnd() const {
    return soundEnd_ && !ended_ && !seek_ && player_ && requestedRate_ > 0 &&
           status_ == AVPlayerItemStatus::readyToPlay && position_ >= *soundEnd_ - kEpsilon;
}

void AVPlayerItem::failToReachEnd() {
    auto keepAlive = shared_from_this();
    ended_ = true;  // what was decoded is written out
    updateClock();
    if (player_)
        player_->itemDidFailToPlayToEnd(*this);
    Foundation::NotificationCenter::defaultCenter().post(
        AVPlayerItemFailedToPlayToEndTimeNotification, this,
        {{AVPlayerItemFailedToPlayToEndTimeErrorKey, soundEndError_}});
}

void AVPlayerItem::underrun() {
    // Read first, because observers of the two flags below may change the requested rate. A paused
    // item still becomes empty, but no stall is posted for it.
    const bool wasPlaying = requestedRate_ != 0 && status_ == AVPlayerItemStatus::readyToPlay;
    setBufferEmpty(true);
    setLikelyToKeepUp(false);
    updateClock();
    if (wasPlaying)
        Foundation::NotificationCenter::defaultCenter().post(AVPlayerItemPlaybackStalledNotification, this);
}

// The player is called on both sides of the notice. A notification observer may replace the item,
// so the second call is made only if the same player is still attached; keepAlive covers an
// observer that releases the item.
void AVPlayerItem::reachEnd() {
    auto keepAlive = shared_from_this();
    ended_ = true;
    updateClock();
    AVPlayer* player = player_;
    if (player)
        player->itemWillPostEnd(*this);
    Foundation::NotificationCenter::defaultCenter().post(AVPlayerItemDidPlayToEndTimeNotification, this);
    if (player && player_ == player)
        player->itemDidPostEnd(*this);
}

}  // namespace AVFoundation
