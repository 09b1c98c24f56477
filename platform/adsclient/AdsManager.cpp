/*
 * Plays one ad's media file over the content and tells the delegate when to pause and resume the
 * content. After start(), the player's reports drive everything: ready gives STARTED, the end
 * leads to finish(), an error to fail(). The ended_ flag is shared by finish(), fail() and
 * destroy(), and whichever sets it first decides the outcome. The manager must be owned by a
 * shared_ptr, since its callbacks hold it weakly.
 */
#include "adsclient/AdsManager.h"

#include "adsclient/AdsCallRecord.h"
#include "avfoundation/AVPlayerItem.h"
#include "foundation/RunLoop.h"
#include "foundation/URL.h"

namespace AdsClient {

AdsManager::AdsManager(std::string mediaUrl, std::shared_ptr<AdDisplayContainer> container)
    : mediaUrl_(std::move(mediaUrl)), container_(std::move(container)) {}

// Takes down only the view and the player, with no event and no delegate call. After tearDown()
// both pointers are null and this does nothing.
AdsManager::~AdsManager() {
    stopShowing();
}

void AdsManager::initialize(const std::optional<AdsRenderingSettings>&) {
    AdsCallRecord::add("AdsManager.initialize");
    // LOADED comes on a later turn, so the caller has returned from initialize() first, and not at
    // all if the manager is gone by then.
    Foundation::RunLoop::main().async([weak = weak_from_this()] {
        if (auto self = weak.lock())
            self->report(AdEventType::LOADED);
    });
}

void AdsManager::start() {
    AdsCallRecord::add("AdsManager.start");
    // An ad runs once: a second start(), or one after destroy(), leaves only its line in the
    // record.
    if (started_ || ended_)
        return;
    started_ = true;
    auto container = container_ ? container_->adContainer() : nullptr;
    adView_ = UIKit::make<AdView>();
    if (container) {
        adView_->setFrame(container->bounds());
        container->addSubview(adView_);
    }
    AdsCallRecord::add("contentPause");
    if (auto delegate = this->delegate())
        delegate->adsManagerDidRequestContentPause(*this);
    // The delegate may call destroy() while it pauses the content. That resets adView_, which is
    // used just below, and no player should start after it.
    if (ended_)
        return;

    auto url = Foundation::URL::fromString(mediaUrl_);
    if (!url)
        return fail("The ad's media URL cannot be read.");
    player_ = std::make_shared<AVFoundation::AVPlayer>(*url);
    adView_->setPlayer(player_);
    auto item = player_->currentItem();
    // The player keeps these callbacks and the manager keeps the player, so a strong pointer in
    // them would form a cycle and the manager would never be freed.
    const std::weak_ptr<AdsManager> weak = weak_from_this();
    timeObserver_ =
        player_->addPeriodicTimeObserver(CoreMedia::CMTimeMakeWithSeconds(kProgressInterval, 600),
                                         Foundation::DispatchQueue::main(), [weak](CoreMedia::CMTime) {
                                             if (auto self = weak.lock())
                                                 self->showTime();
                                         });
    observations_.push_back(player_->observe(
        "currentItem.status", AVFoundation::NSKeyValueObservingOptionNew, [weak](const auto& change) {
            auto self = weak.lock();
            const auto* status = change.template newAs<AVFoundation::AVPlayerItemStatus>();
            if (!self || self->ended_ || status == nullptr)
                return;
            // The status can be reported more than once; reportedStart_ keeps STARTED to a single
            // event.
            if (*status == AVFoundation::AVPlayerItemStatus::readyToPlay && !self->reportedStart_) {
                self->reportedStart_ = true;
                self->report(AdEventType::STARTED);
            } else if (*status == AVFoundation::AVPlayerItemStatus::failed) {
                const auto& item = self->player_ ? self->player_->currentItem() : nullptr;
                const auto& error = item ? item->error() : std::nullopt;
                self->fail(error ? error->localizedDescription : "The ad's media cannot be played.");
            }
        }));
    auto& center = Foundation::NotificationCenter::defaultCenter();
    notifications_.add(center.addObserver(
        AVFoundation::AVPlayerItemDidPlayToEndTimeNotification, item.get(),
        [weak](const Foundation::Notification&) {
            if (auto self = weak.lock())
                self->finish();
        }));
    notifications_.add(center.addObserver(AVFoundation::AVPlayerItemFailedToPlayToEndTimeNotification,
                                          item.get(), [weak](const Foundation::Notification&) {
                                              if (auto self = weak.lock())
                                                  self->fail("The ad's media stopped before its end.");
                                          }));
    player_->play();
}

void AdsManager::destroy() {
    AdsCallRecord::add("AdsManager.destroy");
    // Set before the teardown, so a late report from the player finds the ad ended. The delegate
    // hears nothing of a destroy, not even a request to resume the content.
    ended_ = true;
    tearDown();
}

void AdsManager::showTime() {
    if (!adView_ || !player_)
        return;
    const auto& item = player_->currentItem();
    const auto length = item ? item->duration() : CoreMedia::CMTime();
    // A length that is not numeric yet goes on as 0, for which the view shows the badge without a
    // countdown and an empty bar.
    adView_->setTime(CoreMedia::CMTimeGetSeconds(player_->currentTime()),
                     length.isNumeric() ? CoreMedia::CMTimeGetSeconds(length) : 0);
}

void AdsManager::report(AdEventType type) {
    AdsCallRecord::add("event " + adEventTypeName(type));
    if (auto delegate = this->delegate())
        delegate->adsManagerDidReceiveAdEvent(*this, AdEvent(type));
}

void AdsManager::finish() {
    if (ended_)
        return;
    // Set before the first report, so that a second end notice or a failure arriving during the
    // delegate's calls returns at once.
    ended_ = true;
    report(AdEventType::COMPLETE);
    // The ad's view is gone before the content is asked to resume, and ALL_ADS_COMPLETED comes
    // last.
    tearDown();
    AdsCallRecord::add("contentResume");
    if (auto delegate = this->delegate())
        delegate->adsManagerDidRequestContentResume(*this);
    report(AdEventType::ALL_ADS_COMPLETED);
}

void AdsManager::fail(const std::string& message) {
    if (ended_)
        return;
    ended_ = true;
    // Unlike finish(), nothing is reported before the teardown: the delegate gets the error, then
    // the request to resume, both with the ad's view already removed.
    tearDown();
    AdsCallRecord::add("error " + message);
    if (auto delegate = this->delegate())
        delegate->adsManagerDidReceiveAdError(*this, AdError(AdErrorType::adPlayingFailed, message));
    AdsCallRecord::add("contentResume");
    if (auto delegate = this->delegate())
        delegate->adsManagerDidRequestContentResume(*this);
}

void AdsManager::stopShowing() {
    if (adView_) {
        adView_->setPlayer(nullptr);
        adView_->removeFromSuperview();
    }
    if (player_) {
        player_->pause();
        // The observer has to be removed through the player that issued it, hence before player_
        // is let go.
        if (timeObserver_)
            player_->removeTimeObserver(timeObserver_);
    }
    timeObserver_.reset();
}

// The view goes now; the player and the observations go on a later turn, as this may run inside one of
// the player's own reports.
void AdsManager::tearDown() {
    stopShowing();
    adView_.reset();
    struct Leftovers {
        std::shared_ptr<AVFoundation::AVPlayer> player;
        std::vector<AVFoundation::KeyValueObservation> observations;
        Foundation::ObserverBag notifications;
    };
    // Moving the members into a shared holder keeps them alive until the queued task has run, even
    // if the manager is destroyed before that.
    auto leftovers = std::make_shared<Leftovers>(
        Leftovers{std::move(player_), std::move(observations_), std::move(notifications_)});
    // Observers go first and the player last, so letting the player go reports to none of them.
    Foundation::RunLoop::main().async([leftovers] {
        leftovers->notifications.removeAll();
        leftovers->observations.clear();
        leftovers->player.reset();
    });
    // Moved-from members are put back to a known empty state; showTime() and stopShowing() rely on
    // player_ being null from here on.
    notifications_ = {};
    player_.reset();
    observations_.clear();
}

}  // namespace AdsClient
