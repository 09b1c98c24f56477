/*
 * Plays one item at a time by pushing rate, volume and sink down to it and passing its changes up
 * to observers. Property changes on the item are reported again under "currentItem." paths, and
 * the item calls back when it is ready, renders a picture, changes its clock or ends. Callbacks
 * about an item that is no longer current are ignored. Periodic time observers share a single run
 * loop event, set for the nearest due time and set again after each firing or clock change. A
 * process-wide registry of players serves the calls that reach all of them.
 */
#include "avfoundation/AVPlayer.h"

#include <algorithm>

#include <cmath>
#include "avfoundation/AVPlayerLayer.h"

namespace AVFoundation {

using CoreMedia::CMTime;

// One periodic observer, which is also the token its owner removes it by. Times are counted as
// whole multiples of the interval, so reports do not drift.
class AVPlayerTimeObserver {
  public:
    AVPlayerTimeObserver(CMTime interval, std::function<void(CMTime)> block)
        : interval(interval), block(std::move(block)) {}
    CMTime interval;
    std::function<void(CMTime)> block;
    long long lastBoundary = -1;  // the last multiple of the interval reported
    long long nextBoundary = 1;   // the multiple the clock reaches next
    double seconds() const { return interval.seconds(); }
};

namespace {

// Used both to observe the item and to report a replacement. A key added here also needs a branch
// in itemValue, or replacement reports carry empty values for it.
const char* const kItemKeys[] = {"status",
                                 "duration",
                                 "loadedTimeRanges",
                                 "seekableTimeRanges",
                                 "playbackBufferEmpty",
                                 "playbackLikelyToKeepUp",
                                 "playbackBufferFull",
                                 "timedMetadata"};

// Never destroyed: a player held by another process-wide object may outlive any static destroyed at exit.
std::set<AVPlayer*>& registry() {
    static auto* players = new std::set<AVPlayer*>();
    return *players;
}

// The value an item reports under `key`, for replacement reports (none for a missing item).
std::any itemValue(const AVPlayerItem* item, const std::string& key) {
    if (!item)
        return {};
    if (key == "status")
        return item->status();
    if (key == "duration")
        return item->duration();
    if (key == "loadedTimeRanges")
        return item->loadedTimeRanges();
    if (key == "seekableTimeRanges")
        return item->seekableTimeRanges();
    if (key == "playbackBufferEmpty")
        return item->isPlaybackBufferEmpty();
    if (key == "playbackLikelyToKeepUp")
        return item->isPlaybackLikelyToKeepUp();
    if (key == "playbackBufferFull")
        return item->isPlaybackBufferFull();
    if (key == "timedMetadata")
        return item->timedMetadata();
    return {};
}

// A fraction of the interval, used both when choosing the next multiple and when testing whether
// one is due. It absorbs rounding and an event that fires a hair early.
constexpr double kBoundarySlack = 1e-6;

}  // namespace

AVPlayer::AVPlayer() {
    registry().insert(this);
}

AVPlayer::AVPlayer(std::shared_ptr<AVPlayerItem> item) : AVPlayer() {
    if (item)
        wire(item);
}

AVPlayer::AVPlayer(const Foundation::URL& url) : AVPlayer(std::make_shared<AVPlayerItem>(url)) {}

// The item observations capture a plain pointer to the player, so they go before the item is
// detached and the members are destroyed.
AVPlayer::~AVPlayer() {
    registry().erase(this);
    if (periodicEvent_)
        Foundation::RunLoop::main().cancel(periodicEvent_);
    itemObservations_.clear();
    if (currentItem_)
        currentItem_->detach(this);
}

std::vector<AVPlayer*> AVPlayer::livePlayers() {
    // A copy with non-owning pointers, in address order rather than order of creation.
    return {registry().begin(), registry().end()};
}

void AVPlayer::endAllPlayback() {
    for (auto* player : livePlayers()) {
        // Held here because the replacement drops the player's own reference, and loading is ended
        // only after the item has been detached.
        auto item = player->currentItem_;
        player->pause();
        player->replaceCurrentItem(nullptr);
        if (item)
            item->endLoading();
    }
}

// Makes the item current and subscribes to it, without reporting anything; replaceCurrentItem does
// the reporting. The constructor uses it directly.
void AVPlayer::wire(const std::shared_ptr<AVPlayerItem>& item) {
    currentItem_ = item;
    itemObservations_.clear();
    if (!item)
        return;
    // An item belongs to one player. The other player lets go first, since its detaching and its
    // turning off of pictures would otherwise undo the attachment made below.
    if (item->player_ && item->player_ != this) {
        AVPlayer* other = item->player_;
        other->replaceCurrentItem(nullptr);
    }
    item->attach(this);
    item->setPicturesWanted(showsPictures());
    for (const char* key : kItemKeys) {
        const std::string path = std::string("currentItem.") + key;
        itemObservations_.push_back(
            item->observe(key, NSKeyValueObservingOptionNew | NSKeyValueObservingOptionOld,
                          [this, path](const KeyValueChange& change) {
                              didChangeValue(path, change.oldValue.value_or(std::any{}),
                                             change.newValue.value_or(std::any{}));
                          }));
    }
}

void AVPlayer::replaceCurrentItem(std::shared_ptr<AVPlayerItem> item) {
    if (item == currentItem_)
        return;
    // Observers told of the change may release the last reference to the player, so it is held
    // until the end. It is null, harmlessly, for a player that no shared_ptr owns.
    auto keepAlive = weak_from_this().lock();
    auto old = currentItem_;
    if (old) {
        old->detach(this);
        old->setPicturesWanted(false);
    }
    // The last picture came from the old item, so it is dropped and the layers are asked to draw
    // again.
    picture_.reset();
    pictureTime_ = CoreMedia::kCMTimeInvalid;
    for (const auto& weak : layers_)
        if (auto layer = weak.lock())
            layer->setNeedsDisplay();
    wire(item);
    pushPlayback();
    // Reported once the new item is wired and has its playback settings, so an observer that reads
    // the player finds the finished state.
    didChangeValue("currentItem", old, item);
    for (const char* key : kItemKeys) {
        // Observers of a path through the item would otherwise miss the switch, as neither item
        // changed by itself. Going from an item to none reports its old value and an empty new
        // one.
        didChangeValue(std::string("currentItem.") + key, itemValue(old.get(), key),
                       itemValue(item.get(), key));
    }
    reschedulePeriodic();
}

void AVPlayer::pushPlayback() {
    if (!currentItem_)
        return;
    // The item gets its sink and volume before the rate that may start it playing.
    currentItem_->setOutput(audioSink(), volume_);
    currentItem_->setPlayback(rate_, waits_, immediately_);
}

void AVPlayer::setRateReported(float rate) {
    const float old = rate_;
    rate_ = rate;
    // Stopping ends the effect of playImmediately, so the flag does not carry over to a later
    // start.
    if (rate == 0)
        immediately_ = false;
    if (currentItem_)
        currentItem_->setPlayback(rate_, waits_, immediately_);
    // Comes after the item has the new rate, so observers see player and item agree.
    didChangeValue("rate", old, rate_);
}

void AVPlayer::setRate(float rate) {
    immediately_ = false;
    if (currentItem_)
        currentItem_->setOutput(audioSink(), volume_);
    setRateReported(rate);
}

void AVPlayer::playImmediately(float rate) {
    immediately_ = true;
    if (currentItem_)
        currentItem_->setOutput(audioSink(), volume_);
    setRateReported(rate);
}

void AVPlayer::setVolume(float volume) {
    // Out-of-range values are pulled to the nearest end: 1.5 becomes 1 and -0.2 becomes 0.
    volume_ = std::clamp(volume, 0.0f, 1.0f);
    // Without a sink the volume is only stored, so that setting it does not create the default
    // one; it reaches the item with the next setOutput.
    if (currentItem_ && sink_)
        currentItem_->setOutput(sink_, volume_);
}

void AVPlayer::setAutomaticallyWaitsToMinimizeStalling(bool value) {
    waits_ = value;
    if (currentItem_)
        currentItem_->setPlayback(rate_, waits_, immediately_);
}

CMTime AVPlayer::currentTime() const {
    return currentItem_ ? currentItem_->currentTime() : CoreMedia::kCMTimeZero;
}

void AVPlayer::seek(const CMTime& time, std::function<void(bool)> completion) {
    // Infinite tolerances let the item land wherever it likes around the requested time.
    seek(time, CoreMedia::kCMTimePositiveInfinity, CoreMedia::kCMTimePositiveInfinity, std::move(completion));
}

void AVPlayer::seek(const CMTime& time, const CMTime& toleranceBefore, const CMTime& toleranceAfter,
                    std::function<void(bool)> completion) {
    if (!currentItem_) {
        // With no item the seek fails, but the completion still arrives through the run loop, not
        // from inside this call.
        if (completion)
            Foundation::RunLoop::main().async([completion] { completion(false); });
        return;
    }
    currentItem_->seek(time, toleranceBefore, toleranceAfter, std::move(completion));
}

void AVPlayer::setAudioSink(std::shared_ptr<AudioSink> sink) {
    sink_ = std::move(sink);
    if (currentItem_)
        currentItem_->setOutput(sink_, volume_);
}

std::shared_ptr<AudioSink> AVPlayer::audioSink() {
    if (!sink_)
        sink_ = AudioSink::makeDefault();
    return sink_;
}

// ---- Layers

void AVPlayer::addLayer(const std::shared_ptr<AVPlayerLayer>& layer) {
    layers_.push_back(layer);
    if (currentItem_)
        currentItem_->setPicturesWanted(true);
}

void AVPlayer::removeLayer(const AVPlayerLayer* layer) {
    // A layer being destroyed has already expired.
    std::erase_if(layers_, [layer](const std::weak_ptr<AVPlayerLayer>& weak) {
        auto held = weak.lock();
        return !held || held.get() == layer;
    });
    if (currentItem_)
        currentItem_->setPicturesWanted(showsPictures());
}

void AVPlayer::itemDidRenderPicture(AVPlayerItem& item, std::shared_ptr<CoreGraphics::CGImage> picture,
                                    CMTime time) {
    // A late picture from a replaced item must not cover the current one, and without layers there
    // is nobody to show it to.
    if (&item != currentItem_.get() || !showsPictures())
        return;
    picture_ = std::move(picture);
    pictureTime_ = time;
    ++picturesShown_;
    // The layers showing the player draw its new picture.
    for (const auto& weak : layers_)
        if (auto layer = weak.lock())
            layer->setNeedsDisplay();
}

// ---- Items

void AVPlayer::itemDidBecomeReady(AVPlayerItem& item) {
    // Only the first ready item changes the status, which is why the old value is always unknown.
    // Replacing the item later does not take it back.
    if (&item != currentItem_.get() || status_ == AVPlayerStatus::readyToPlay)
        return;
    status_ = AVPlayerStatus::readyToPlay;
    didChangeValue("status", AVPlayerStatus::unknown, status_);
}

void AVPlayer::itemClockDidChange(AVPlayerItem& item) {
    if (&item == currentItem_.get())
        reschedulePeriodic();
}

void AVPlayer::itemWillPostEnd(AVPlayerItem& item) {
    if (&item != currentItem_.get())
        return;
    // Only the pause action clears the rate here; advance is handled after the end has been
    // posted, in didPlayItemToEnd.
    if (actionAtItemEnd_ == AVPlayerActionAtItemEnd::pause)
        setRateReported(0);
}

void AVPlayer::itemDidFailToPlayToEnd(AVPlayerItem& item) {
    if (&item == currentItem_.get())
        setRateReported(0);
}

void AVPlayer::itemDidPostEnd(AVPlayerItem& item) {
    if (&item == currentItem_.get())
        didPlayItemToEnd(item);
}

void AVPlayer::didPlayItemToEnd(AVPlayerItem&) {
    if (actionAtItemEnd_ == AVPlayerActionAtItemEnd::advance)
        replaceCurrentItem(nullptr);
}

// ---- Periodic observers

AVPlayerTimeObserverToken AVPlayer::addPeriodicTimeObserver(const CMTime& interval, Foundation::DispatchQueue,
                                                            std::function<void(CMTime)> block) {
    // The interval is later a divisor and a step, so it must be a positive number. Otherwise the
    // caller gets a null token and nothing is registered.
    if (!interval.isNumeric() || interval.value <= 0)
        return nullptr;
    auto token = std::make_shared<AVPlayerTimeObserver>(interval, std::move(block));
    timeObservers_.push_back(token);
    reschedulePeriodic();
    return token;
}

void AVPlayer::removeTimeObserver(const AVPlayerTimeObserverToken& token) {
    timeObservers_.erase(std::remove(timeObservers_.begin(), timeObservers_.end(), token),
                         timeObservers_.end());
    reschedulePeriodic();
}

// Cancels the pending event and works out a new one from the item's clock. It must run after
// anything that changes the item, its clock or the set of observers.
void AVPlayer::reschedulePeriodic() {
    auto& loop = Foundation::RunLoop::main();
    if (periodicEvent_) {
        loop.cancel(periodicEvent_);
        periodicEvent_ = 0;
    }
    if (!currentItem_)
        return;
    // A different item or clock epoch starts the count afresh, so multiples already reported can
    // be reported again.
    if (periodicItem_ != currentItem_.get() || periodicEpoch_ != currentItem_->clockEpoch()) {
        periodicItem_ = currentItem_.get();
        periodicEpoch_ = currentItem_->clockEpoch();
        for (auto& o : timeObservers_)
            o->lastBoundary = -1;
    }
    const double rate = currentItem_->clockRate();
    // A stopped clock reaches no multiple, so nothing is scheduled until the item reports a clock
    // change.
    if (rate <= 0 || timeObservers_.empty())
        return;
    const double position = currentItem_->positionNow();
    double next = INFINITY;
    for (auto& o : timeObservers_) {
        const double step = o->seconds();
        // At position 1.2 with a step of 0.5, floor(2.4) + 1 gives multiple 3, due at 1.5. The
        // second term keeps a multiple already reported from being chosen again.
        o->nextBoundary = std::max(static_cast<long long>(std::floor(position / step + kBoundarySlack)) + 1,
                                   o->lastBoundary + 1);
        next = std::min(next, o->nextBoundary * step);
    }
    // Turns media time into waiting time: 0.3 seconds of media at rate 2 take 0.15 seconds.
    const double delay = std::max(0.0, (next - position) / rate);
    std::weak_ptr<AVPlayer> weak = weak_from_this();
    periodicEvent_ = loop.asyncAfter(delay, [weak] {
        if (auto self = weak.lock()) {
            // The event has fired, so its id is cleared before rescheduling could try to cancel
            // it.
            self->periodicEvent_ = 0;
            self->periodicDue();
        }
    });
}

void AVPlayer::periodicDue() {
    if (!currentItem_)
        return;
    const double position = currentItem_->positionNow();
    auto observers = timeObservers_;  // blocks may add or remove observers
    for (auto& o : observers) {
        const double step = o->seconds();
        const long long k = o->nextBoundary;
        // The event is set for the earliest observer, so others may not be due yet. With a step of
        // 0.5, position 1.4999999 already counts as having reached 1.5.
        if (k <= o->lastBoundary || k * step > position + kBoundarySlack * step)
            continue;
        // Set before the block runs, because the block may cause a reschedule that reads it.
        o->lastBoundary = k;
        // A block called earlier in this loop may have removed this observer, which must then stay
        // silent.
        if (std::find(timeObservers_.begin(), timeObservers_.end(), o) == timeObservers_.end())
            continue;
        // Passes the exact multiple, not the measured position: the third multiple of 1/2 is 3/2.
        // If the event runs late, at 2.3, only 1.5 is reported and the next is 2.5.
        o->block(CoreMedia::CMTimeMake(o->interval.value * k, o->interval.timescale));
    }
    reschedulePeriodic();
}

}  // namespace AVFoundation
