#pragma once
// One loaded ad. initialize() reports LOADED; start() puts the ad's view (AdView) over the whole display
// container, asks for the content to pause, plays the ad's media through the media player, showing its
// pictures and its time left in the view, and reports STARTED; at the media's end it reports COMPLETE and
// ALL_ADS_COMPLETED, asks for the content to resume and removes its view. Media that cannot play reports
// an error instead and removes the view. Every call and report is added to the call record.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "adsclient/AdDisplayContainer.h"
#include "adsclient/AdView.h"
#include "adsclient/AdsManagerDelegate.h"
#include "avfoundation/AVPlayer.h"
#include "avfoundation/KeyValueObservable.h"
#include "foundation/NotificationCenter.h"
#include "uikit/UIView.h"

namespace AdsClient {

// Settings of the ad's rendering; none of them is read here.
struct AdsRenderingSettings {};

class AdsManager : public std::enable_shared_from_this<AdsManager> {
  public:
    AdsManager(std::string mediaUrl, std::shared_ptr<AdDisplayContainer> container);
    ~AdsManager();
    AdsManager(const AdsManager&) = delete;
    AdsManager& operator=(const AdsManager&) = delete;

    std::shared_ptr<AdsManagerDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<AdsManagerDelegate> delegate) { delegate_ = std::move(delegate); }

    void initialize(const std::optional<AdsRenderingSettings>& settings = std::nullopt);
    void start();
    // Stops the ad and removes its view; nothing more is reported.
    void destroy();

    // The ad's view while it shows (over the container), else none.
    const std::shared_ptr<AdView>& adView() const { return adView_; }
    // The player of the ad's media while it plays.
    const std::shared_ptr<AVFoundation::AVPlayer>& adPlayer() const { return player_; }
    // The URL of the media the ad plays.
    const std::string& mediaUrl() const { return mediaUrl_; }

  private:
    void report(AdEventType type);
    void fail(const std::string& message);
    void finish();
    void tearDown();
    // Takes the view off the container, lets go of its pictures and pauses the ad.
    void stopShowing();
    // The view's time left and progress, from the player's time and its item's length.
    void showTime();

    std::string mediaUrl_;
    std::shared_ptr<AdDisplayContainer> container_;
    std::weak_ptr<AdsManagerDelegate> delegate_;
    // How often the view's time left and progress move.
    static constexpr double kProgressInterval = 0.25;

    std::shared_ptr<AdView> adView_;
    std::shared_ptr<AVFoundation::AVPlayer> player_;
    std::vector<AVFoundation::KeyValueObservation> observations_;
    AVFoundation::AVPlayerTimeObserverToken timeObserver_;
    Foundation::ObserverBag notifications_;
    bool started_ = false;
    bool reportedStart_ = false;
    bool ended_ = false;
};

}  // namespace AdsClient
