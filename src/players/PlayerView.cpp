#include "players/PlayerView.h"

#include "foundation/Log.h"
#include "foundation/RunLoop.h"

namespace lvt {

using namespace AVFoundation;

namespace {
constexpr const char* kViewLog = "players";
const std::vector<std::string> kItemKeys = {"loadedTimeRanges", "duration", "status"};
}  // namespace

PlayerView::~PlayerView() {
    delegate.reset();
    stop();
}

std::shared_ptr<QuartzCore::CALayer> PlayerView::makeLayer() const {
    return AVPlayerLayer::playerLayer();
}

std::shared_ptr<AVPlayerLayer> PlayerView::playerLayer() const {
    return std::dynamic_pointer_cast<AVPlayerLayer>(layer());
}

std::shared_ptr<AVQueuePlayer> PlayerView::player() const {
    auto layer = playerLayer();
    return layer ? std::dynamic_pointer_cast<AVQueuePlayer>(layer->player()) : nullptr;
}

double PlayerView::currentTime() const {
    auto p = player();
    return p ? CoreMedia::CMTimeGetSeconds(p->currentTime()) : 0;
}

float PlayerView::rate() const {
    auto p = player();
    return p ? p->rate() : 0;
}

std::shared_ptr<PlayerViewDelegate> PlayerView::liveDelegate() const {
    return delegate.lock();
}

void PlayerView::setUrl(const std::optional<Foundation::URL>& url) {
    Foundation::Log::debug(kViewLog, "willSet urls");
    stop();
    url_ = url;
    if (!url) {
        urls_.reset();
        return;
    }
    auto item = std::make_shared<AVPlayerItem>(*url);
    auto queue = std::make_shared<AVQueuePlayer>(std::vector<std::shared_ptr<AVPlayerItem>>{item});
    queue->setActionAtItemEnd(AVPlayerActionAtItemEnd::pause);
    if (auto layer = playerLayer())
        layer->setPlayer(queue);

    Foundation::Log::debug(kViewLog, "adding observers");
    auto self = selfAs<PlayerView>();
    queue->addObserver(self, "status", NSKeyValueObservingOptionNew, &statusContext);
    queue->addObserver(self, "rate", NSKeyValueObservingOptionNew, &rateContext);
    queue->addObserver(self, "currentItem", NSKeyValueObservingOptionOld | NSKeyValueObservingOptionNew,
                       &playerItemContext);
    observedPlayer_ = queue;
    observeItem(item);
    urls_ = std::vector<Foundation::URL>{*url};
}

void PlayerView::observeItem(const std::shared_ptr<AVPlayerItem>& item) {
    if (!item)
        return;
    auto self = selfAs<PlayerView>();
    item->addObserver(self, "loadedTimeRanges", 0, &loadedContext);
    item->addObserver(self, "duration", 0, &durationContext);
    item->addObserver(self, "status", 0, &statusItemContext);
    std::weak_ptr<PlayerView> weak = self;
    endObserver_ = Foundation::NotificationCenter::defaultCenter().addObserver(
        AVPlayerItemDidPlayToEndTimeNotification, item.get(), [weak](const Foundation::Notification& n) {
            if (auto view = weak.lock())
                view->playerItemDidPlayToEndTime(n);
        });
    observedItem_ = item;
}

void PlayerView::stopObservingItem() {
    if (!observedItem_)
        return;
    observedItem_->removeObserver(this, "loadedTimeRanges", &loadedContext);
    observedItem_->removeObserver(this, "duration", &durationContext);
    observedItem_->removeObserver(this, "status", &statusItemContext);
    endObserver_.reset();
    observedItem_.reset();
}

void PlayerView::setRate(float newRate) {
    auto p = player();
    if (newRate != 0 && (!p || p->rate() == 0))
        installTimeObserver();
    if (newRate == 0)
        removeTimeObserver();
    if (p)
        p->setRate(newRate);
}

void PlayerView::removeTimeObserver() {
    if (timeObserverToken_) {
        if (auto last = lastPlayerTimeObserve_.lock())
            last->removeTimeObserver(timeObserverToken_);
    }
    timeObserverToken_.reset();
}

void PlayerView::installTimeObserver() {
    removeTimeObserver();
    auto p = player();
    lastPlayerTimeObserve_ = p;
    if (!p) {
        timeObserverToken_.reset();
        return;
    }
    std::weak_ptr<PlayerView> weak = selfAs<PlayerView>();
    timeObserverToken_ =
        p->addPeriodicTimeObserver(interval, Foundation::DispatchQueue::main(), [weak](CoreMedia::CMTime) {
            auto view = weak.lock();
            auto receiver = view ? view->liveDelegate() : nullptr;
            if (receiver)
                receiver->currentTimeDidChange(*view, view->currentTime());
        });
}

CoreMedia::CMTime PlayerView::seekTime(double seconds, CoreMedia::CMTimeScale durationTimescale) {
    return CoreMedia::CMTimeMakeWithSeconds(seconds,
                                            durationTimescale > 0 ? durationTimescale : kFallbackTimescale);
}

void PlayerView::setCurrentTime(double seconds) {
    auto p = player();
    if (!p || !p->currentItem())
        return;
    p->seek(seekTime(seconds, p->currentItem()->duration().timescale), CoreMedia::kCMTimeZero,
            CoreMedia::kCMTimeZero);
}

void PlayerView::stop() {
    auto p = player();
    if (!p)
        return;
    p->pause();
    if (observedPlayer_) {
        observedPlayer_->removeObserver(this, "status", &statusContext);
        observedPlayer_->removeObserver(this, "rate", &rateContext);
        observedPlayer_->removeObserver(this, "currentItem", &playerItemContext);
        observedPlayer_.reset();
    }
    if (timeObserverToken_)
        p->removeTimeObserver(timeObserverToken_);
    timeObserverToken_.reset();
    stopObservingItem();
    if (auto layer = playerLayer())
        layer->setPlayer(nullptr);
}

void PlayerView::observeValue(const std::string&, const KeyValueObservable*, const KeyValueChange& change,
                              void* context) {
    auto receiver = liveDelegate();
    auto p = player();
    auto item = p ? p->currentItem() : nullptr;
    if (context == &rateContext) {
        const float* value = change.newAs<float>();
        if (!value)
            return;
        if (*value != 0)
            installTimeObserver();
        else
            removeTimeObserver();
        if (receiver)
            receiver->rateDidChange(*this, *value);
    } else if (context == &playerItemContext) {
        if (!change.oldValue)
            return;
        stopObservingItem();
        if (const auto* next = change.newAs<std::shared_ptr<AVPlayerItem>>(); next && *next)
            observeItem(*next);
    } else if (context == &loadedContext) {
        if (receiver && item)
            receiver->loadedTimeRangesDidChange(*this, item->loadedTimeRanges());
    } else if (context == &durationContext) {
        if (receiver && item)
            receiver->durationDidChange(*this, CoreMedia::CMTimeGetSeconds(item->duration()));
    } else if (context == &statusItemContext) {
        if (receiver && item)
            receiver->playerItemStatusDidChange(*this, item->status(), item->error());
    }
}

void PlayerView::playerItemDidPlayToEndTime(const Foundation::Notification&) {
    if (auto receiver = liveDelegate())
        receiver->playerItemDidPlayToEnd(*this);
}

}  // namespace lvt
