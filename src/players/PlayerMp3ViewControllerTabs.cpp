// The audio player's pager of three pages (queue, cover, lyric), its time slider, its lyric-mode button
// and the artist's songs that the queue page shows when playback started from an artist.

#include "foundation/Log.h"
#include "players/PlayerMp3ViewController.h"
#include "players/TabInfoMp3ViewController.h"
#include "players/TabLyricMp3ViewController.h"
#include "players/TabPlaylistMp3ViewController.h"
#include "service/ConstantsJson.h"
#include "service/GlobalEntity.h"
#include "service/JsonMapper.h"
#include "service/ServiceHttpClient.h"
#include "service/model/ArtistProfileEntity.h"
#include "shell/AppDelegate.h"
#include "shell/Libs.h"
#include "shell/ScreenPlayback.h"
#include "uikit/UIGraphics.h"
#include "uikit/UIGraphicsImageRenderer.h"
#include "uikit/UIImage.h"
#include "uikit/UINavigationController.h"

namespace lvt {

using namespace UIKit;

namespace {

// Redraws the image into a square of the given side, stretching it if it is not square. A missing
// image gives null.
std::shared_ptr<UIImage> drawnAtSize(const std::shared_ptr<UIImage>& image, CGFloat side) {
    if (!image)
        return nullptr;
    return UIGraphicsImageRenderer({side, side}).image([&](CoreGraphics::CGContext& context) {
        // The image draws into UIKit's current context, so the renderer's context is made current
        // for the draw and taken off again afterwards.
        UIGraphicsPushContext(&context);
        image->draw({0, 0, side, side});
        UIGraphicsPopContext();
    });
}

}  // namespace

void PlayerMp3ViewController::setupSliderThumb() {
    auto slider = sliderTime.lock();
    if (!slider)
        return;
    auto thumb = UIImage::named("img_thumb_tint_slider_timer");
    // The thumb is 20 points at rest and 25 while held, so it grows under the finger.
    slider->setThumbImage(drawnAtSize(thumb, 20), UIControlStateNormal);
    slider->setThumbImage(drawnAtSize(thumb, 25), UIControlStateHighlighted);
    auto self = selfAs<PlayerMp3ViewController>();
    // Touch down, value changes and cancel share one handler, which tells them apart by the
    // touch's phase. Lifting the finger goes to a second handler that just clears the moving flag.
    slider->addTarget(self, &PlayerMp3ViewController::sliderTimerValueChange,
                      UIControlEventTouchDown | UIControlEventValueChanged | UIControlEventTouchCancel);
    slider->addTarget(self, &PlayerMp3ViewController::sliderTimerTouchUp,
                      UIControlEventTouchUpInside | UIControlEventTouchUpOutside);
}

// Creates the three pages and puts their container into viewPager. The position in tabList and
// tabViewController is the page index used by the dots, onTabChanged and kLyricPage, so both lists
// must keep the same order.
void PlayerMp3ViewController::pagerTabs() {
    auto self = selfAs<PlayerMp3ViewController>();
    tabList = {std::make_shared<TabEntity>("home", "home", 0, "", ""),
               std::make_shared<TabEntity>("topic", "topic", 1, "", ""),
               std::make_shared<TabEntity>("album", "album", 2, "", "")};
    tabPlaylistViewController = make<TabPlaylistMp3ViewController>(parenViewController, self, tabList[0]);
    tabInfoViewController = make<TabInfoMp3ViewController>(parenViewController, self, tabList[1]);
    tabLyricViewController = make<TabLyricMp3ViewController>(parenViewController, self, tabList[2]);
    tabViewController = {tabPlaylistViewController, tabInfoViewController, tabLyricViewController};
    parentTabViewController = make<ParentTabViewController>(tabList, tabViewController, true);
    // Makes this screen the receiver of onTabChanged.
    parentTabViewController->tabChangeProtocol = std::static_pointer_cast<TabChangeProtocol>(self);
    parentTabViewController->parenViewController = parenViewController;
    // UIKit's order for a child controller: addChild first, then its view goes into the host, then
    // didMoveToParent.
    addChild(parentTabViewController);
    if (auto host = viewPager.lock()) {
        // Keeps the view's own origin and takes the host's size; from then on the mask makes it
        // follow the host.
        const CGRect frame = parentTabViewController->view()->frame();
        host->addSubview(parentTabViewController->view());
        parentTabViewController->view()->setFrame(
            {frame.origin.x, frame.origin.y, host->frame().size.width, host->frame().size.height});
        parentTabViewController->view()->setAutoresizingMask(UIViewAutoresizingFlexibleWidth |
                                                             UIViewAutoresizingFlexibleHeight);
    }
    parentTabViewController->didMoveToParent(self);
}

// Moves the dot and reports the page by name. The range test guards the array lookup, so an index
// outside the pages sends no event.
void PlayerMp3ViewController::onTabChanged(int, int toIndex) {
    if (auto dots = pageControl.lock())
        dots->setCurrentPage(toIndex);
    static const char* const actions[kPageCount] = {"User đã chuyển qua tab Playlist/Artist",
                                                    "User đã chuyển qua tab Detail",
                                                    "User đã chuyển qua tab Lyric"};
    if (toIndex >= 0 && toIndex < kPageCount)
        sendEvent("Hành động chuyển tab trong player mp3", actions[toIndex]);
}

// Follows one drag by the phase of its first touch: began raises isSliderMoving, moved previews
// the time, ended seeks. A call without an event or touch changes nothing.
void PlayerMp3ViewController::sliderTimerValueChange(UISlider& slider, const UIEvent* event) {
    if (!event || event->allTouches().empty() || !event->allTouches().front())
        return;
    switch (event->allTouches().front()->phase()) {
        case UITouchPhase::began:
            isSliderMoving = true;
            break;
        case UITouchPhase::moved:
            // While dragging, just the time label follows the thumb; the audio stays where it is
            // until the touch ends.
            if (auto label = lblCurrentTime.lock())
                label->setText(timeText(slider.value()));
            break;
        case UITouchPhase::ended:
            playerAudio->seek(slider.value());
            playerAudio->refreshNowPlayingInfo();
            // Playback goes on after a seek, also when it was paused.
            playerAudio->pause();
            playerAudio->resume();
            isSliderMoving = false;
            // No line has index -1, so the line remembered from before the jump is dropped.
            if (tabLyricViewController)
                tabLyricViewController->lastIndex = -1;
            break;
        case UITouchPhase::cancelled:
            isSliderMoving = false;
            break;
        case UITouchPhase::stationary:
            break;
    }
}

// Clears the flag on release, also when the value handler received no ended phase.
void PlayerMp3ViewController::sliderTimerTouchUp(UISlider&) {
    isSliderMoving = false;
}

// From another page the first tap just brings up the lyric page. Tapping again once there steps to
// the next lyric mode.
void PlayerMp3ViewController::btnSubTouchUpInside(UIButton&) {
    if (!parentTabViewController)
        return;
    if (parentTabViewController->currentIndex() != kLyricPage) {
        parentTabViewController->moveToViewController(kLyricPage, true);
        return;
    }
    if (!tabLyricViewController)
        return;
    tabLyricViewController->showNextMode();
}

// --- The artist's songs ---------------------------------------------------------------------------------

void PlayerMp3ViewController::loadArtistSongs(const std::string& artistKey,
                                              const std::shared_ptr<SongEntity>& song) {
    // Works in two requests: the artist's profile fills the queue page, then a listen request
    // fetches the song to play, whose reply goes to onArtistListenReply.
    if (Libs::isEmpty(artistKey))
        return;
    std::string sid;
    // Without a signed-in user sid stays empty and the request is sent all the same.
    if (auto user = GlobalEntity::currentUser()) {
        user->refreshProfileIfNeeded();
        sid = user->sid();
    }
    // The replies hold the screen weakly, so a request still under way does not keep a closed
    // player alive.
    std::weak_ptr<PlayerMp3ViewController> weak = selfAs<PlayerMp3ViewController>();
    // The artist's songs, then the one to play, are on their way as a tapped song is: a song asked for
    // later, on any screen, plays instead.
    auto profile = ServiceHttpClient::post(ConstantsJson::artistProfileUrl(artistKey, sid));
    profile.task.continueWith([weak, song](const Tasks::Task<std::string>& task) {
        auto self = weak.lock();
        // takeSongOnItsWay stands first so that it runs for every reply, even when the screen is
        // gone or the request failed. Moved behind the other tests, it would be skipped in those
        // cases.
        if (!ScreenPlayback::takeSongOnItsWay(task) || !self || !task.isSucceeded())
            return;
        auto reply = JsonMapper::map<ArtistProfileEntity>(task.result());
        if (!reply || !reply->data || !reply->data->profile)
            return;
        // The queue page gets the artist before a song is chosen, so its header and songs do not
        // depend on the second request.
        if (self->tabPlaylistViewController)
            self->tabPlaylistViewController->setUp(*reply);
        auto onListen = [weak](const Tasks::Task<std::string>& listen) {
            if (auto player = weak.lock())
                player->onArtistListenReply(listen);
        };
        // With no song, or an entry that is the artist itself, the artist's first song is
        // requested and the whole list becomes the shared player's track list. A given song is
        // requested by its own key and the track list is left alone here.
        if (!song || song->isArtist) {
            const auto& songs = reply->data->playlist ? reply->data->playlist->data : std::nullopt;
            if (!songs || songs->empty() || !songs->front())
                return;
            auto listen =
                ServiceHttpClient::post(ConstantsJson::listenInfoUrl(songs->front()->keyId(), "music"));
            listen.task.continueWith(onListen);
            // The listen request takes the profile request's place as the song on its way, which
            // is what onArtistListenReply checks when its reply arrives.
            ScreenPlayback::replaceSongOnItsWay(listen, songs->front());
            if (auto shared = BaseViewController::sharedPlayerMp3())
                shared->setTrackList(*songs, ListentType::clickItemSingle);
        } else {
            auto listen = ServiceHttpClient::post(ConstantsJson::listenInfoUrl(song->keyId(), "music"));
            listen.task.continueWith(onListen);
            ScreenPlayback::replaceSongOnItsWay(listen, song);
        }
    });
    // Registers the profile request as the song on its way. When no song was given, an empty
    // entity goes with it, since the one to play is known only after the reply.
    ScreenPlayback::replaceSongOnItsWay(profile, song ? song : std::make_shared<SongEntity>());
}

// Second half of loadArtistSongs. A reply that is no longer the song on its way, that failed or
// that carries no music leaves the current playback untouched.
void PlayerMp3ViewController::onArtistListenReply(const Tasks::Task<std::string>& task) {
    if (!ScreenPlayback::takeSongOnItsWay(task) || !task.isSucceeded())
        return;
    auto reply = JsonMapper::map<SongListenEntity>(task.result());
    if (!reply || !reply->data || !reply->data->music)
        return;
    auto shared = BaseViewController::sharedPlayerMp3();
    if (!shared)
        return;
    // The reply and the player share the same music object, so marking it online here is visible
    // through songListenEntity. Both steps come before playCurrent, and bitrateList also branches
    // on isOnline.
    shared->songListenEntity = reply;
    reply->data->music->isOnline = true;
    shared->playCurrent();
}

// Removes the artist header from the queue page, given the key of a song. An empty key or a queue
// page not yet created leaves things as they are.
void PlayerMp3ViewController::resetArtistProfile(const std::string& key) {
    if (Libs::isEmpty(key) || !tabPlaylistViewController)
        return;
    // The artist's own songs keep the header: it goes when a song from elsewhere plays.
    if (tabPlaylistViewController->isArtistSong(key))
        return;
    // The header group is a view of the page's interface, so the view must be loaded before the
    // group can be found and hidden.
    tabPlaylistViewController->loadViewIfNeeded();
    if (auto group = tabPlaylistViewController->artistProfileViewGroup.lock())
        group->setHidden(true);
    // The stored artist goes together with the header, so the page does not keep an id for an
    // artist it no longer shows.
    tabPlaylistViewController->artistId.reset();
}

}  // namespace lvt
