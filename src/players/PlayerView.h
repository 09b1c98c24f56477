#pragma once
// The view that shows and plays a music video: its layer is a player layer, and assigning a URL loads it
// into a queue player of one item that pauses at its end. It starts, pauses, seeks and stops that player,
// observes the player ("status", "rate", "currentItem") and its current item ("loadedTimeRanges",
// "duration", "status") and the item's end, and reports to one weakly held delegate. A periodic time
// observer (1/60 s) exists only while the rate is not 0; there is never more than one.
//
//   view->delegate = overlay;
//   view->setUrl(url);      // stops what played before
//   view->setRate(1.0f);    // plays; 0 pauses
//   view->setCurrentTime(12.5);

#include <memory>
#include <optional>
#include <vector>

#include "avfoundation/AVPlayerLayer.h"
#include "avfoundation/AVQueuePlayer.h"
#include "avfoundation/KeyValueObservable.h"
#include "foundation/NotificationCenter.h"
#include "foundation/URL.h"
#include "players/PlayerViewDelegate.h"
#include "shell/PlayerViewBase.h"

namespace lvt {

enum class PlayerViewFillMode { resizeAspect, resizeAspectFill, resize };

class PlayerView : public PlayerViewBase, public AVFoundation::KeyValueObserver {
  public:
    // The seek timescale while the item's duration is not known yet.
    static constexpr CoreMedia::CMTimeScale kFallbackTimescale = 600;

    using PlayerViewBase::PlayerViewBase;
    ~PlayerView() override;
    std::shared_ptr<QuartzCore::CALayer> makeLayer() const override;

    std::weak_ptr<PlayerViewDelegate> delegate;

    const std::optional<Foundation::URL>& url() const { return url_; }
    // Stops what played, then loads `url` (none: stays empty).
    void setUrl(const std::optional<Foundation::URL>& url);
    const std::optional<std::vector<Foundation::URL>>& urls() const { return urls_; }

    std::shared_ptr<AVFoundation::AVPlayerLayer> playerLayer() const;
    // The layer's player when it is a queue player.
    std::shared_ptr<AVFoundation::AVQueuePlayer> player() const;
    // Seconds; 0 without a player.
    double currentTime() const;
    void setCurrentTime(double seconds);
    // The exact time of a seek to `seconds` on an item whose duration has `durationTimescale` (600 while
    // it is not known).
    static CoreMedia::CMTime seekTime(double seconds, CoreMedia::CMTimeScale durationTimescale);
    float rate() const;
    void setRate(float rate) override;
    // Pauses, removes every observation and the time observer, and lets the player go.
    void stop();

    bool hasTimeObserver() const { return timeObserverToken_ != nullptr; }

    void observeValue(const std::string& keyPath, const AVFoundation::KeyValueObservable* object,
                      const AVFoundation::KeyValueChange& change, void* context) override;
    void playerItemDidPlayToEndTime(const Foundation::Notification& notification);

  private:
    void installTimeObserver();
    void removeTimeObserver();
    void observeItem(const std::shared_ptr<AVFoundation::AVPlayerItem>& item);
    void stopObservingItem();
    std::shared_ptr<PlayerViewDelegate> liveDelegate() const;

    std::optional<Foundation::URL> url_;
    std::optional<std::vector<Foundation::URL>> urls_;
    AVFoundation::AVPlayerTimeObserverToken timeObserverToken_;
    std::weak_ptr<AVFoundation::AVPlayer> lastPlayerTimeObserve_;
    // The player and the item whose observations are installed.
    std::shared_ptr<AVFoundation::AVQueuePlayer> observedPlayer_;
    std::shared_ptr<AVFoundation::AVPlayerItem> observedItem_;
    std::optional<Foundation::NotificationCenter::Observer> endObserver_;

    bool statusContext = true;
    bool rateContext = true;
    bool playerItemContext = true;
    bool loadedContext = true;
    bool durationContext = true;
    bool statusItemContext = true;

    std::optional<PlayerViewFillMode> fillMode = PlayerViewFillMode::resizeAspect;
    const CoreMedia::CMTime interval{1, 60};
};

}  // namespace lvt
