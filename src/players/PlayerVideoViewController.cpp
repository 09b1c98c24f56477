/*
 * Drives one video from choice to picture. Playback requests here go through playVideo, which
 * plays a downloaded video at once and sends an online one to the service, to be finished in
 * onPlayVideoResponse. Both routes leave the current video in songListenEntity, which sharing,
 * downloading and playNextVideo read later. The tabs are built at load, while the overlay that
 * does the playing is made in viewDidAppear, so it must exist before playVideo runs there.
 * trackList and indexPlaying carry the position in the list, and isFullscreen gates closing and
 * relayout.
 */
#include "players/PlayerVideoViewController.h"

#include <cmath>
#include <cstdlib>
#include <numbers>

#include "foundation/BuildSettings.h"
#include "foundation/Log.h"
#include "players/PlayerMp3ViewController.h"
#include "players/TabLyricVideoViewController.h"
#include "players/TabPlaylistVideoViewController.h"
#include "players/TabTogetherKindVideoViewController.h"
#include "players/TabTogetherSingerVideoViewController.h"
#include "service/ConstantsJson.h"
#include "service/JsonMapper.h"
#include "service/StringUtils.h"
#include "shell/AppDelegate.h"
#include "shell/InterfaceFiles.h"
#include "shell/Libs.h"
#include "shell/SwipeNavigationController.h"
#include "shell/UIViewControllerExtension.h"
#include "uikit/UIApplication.h"
#include "uikit/UIScreen.h"

namespace lvt {

using namespace UIKit;

namespace {

constexpr const char* kLog = "players";

// A count that reads wholly as a finite decimal number, formatted; none otherwise.
std::optional<std::string> formattedCount(const std::string& text) {
    const std::string trimmed(StringUtils::trimmed(text));
    // Needed before the parse: on empty text strtod reads nothing and leaves end at the start,
    // which is also the end of the text, so it would pass as the number 0.
    if (trimmed.empty())
        return std::nullopt;
    char* end = nullptr;
    const double value = std::strtod(trimmed.c_str(), &end);
    // The whole text must be used up: "12abc" stops at the "a" and gives none. The finite test
    // turns away "inf" and "nan", which strtod accepts, and values too large for a double.
    if (end != trimmed.c_str() + trimmed.size() || !std::isfinite(value))
        return std::nullopt;
    return Libs::formatCount(value);
}

}  // namespace

// The body reads the member songEntity because the parameter song has already been moved from.
// With no song and no usable list, trackList stays empty, a case playNextVideo checks for.
PlayerVideoViewController::PlayerVideoViewController(std::shared_ptr<SongEntity> song, ListentType type,
                                                     const std::optional<SongList>& list)
    : songEntity(std::move(song)), listentType(type) {
    if (type == ListentType::clickItemVideoHavePlaylist && list && !list->empty())
        trackList = *list;
    else if (songEntity)
        trackList = {songEntity};
    InterfaceFiles::registerMissing<PlayerVideoViewController>();
}

// --- Life cycle -----------------------------------------------------------------------------------------

void PlayerVideoViewController::viewDidLoad() {
    BaseViewController::viewDidLoad();
    // Draws the video area above its sibling views, so that they do not cover it when
    // enterFullScreen spreads it over the screen.
    if (auto container = videoViewContainer.lock())
        view()->bringSubviewToFront(container);
    pauseAudioPlayer();
    buildTabs();
    if (auto navigation = navigationController())
        navigation->navigationBar()->barStyle = UIBarStyle::defaultStyle;
    sendScreenView(kScreenName);
    setupAds();
}

void PlayerVideoViewController::pauseAudioPlayer() {
    // The cast gives null both when there is no shared player and when it is of another type; in
    // either case nothing is paused.
    auto player = std::dynamic_pointer_cast<PlayerMp3ViewController>(sharedPlayerMp3());
    if (!player)
        return;
    // Paused as by its own button while it plays: both play buttons show it. A song on its way is paused
    // before it sounds; a stopped or failed one, or none, is left as it is, so that nothing shows as
    // paused that could then be resumed.
    const auto& state = player->playerAudio->state();
    if (state.is(AudioPlayerState::Kind::playing))
        player->remotePause();
    else if (state.is(AudioPlayerState::Kind::buffering) ||
             state.is(AudioPlayerState::Kind::waitingForConnection))
        player->playerAudio->pause();
}

// Without a shared AppDelegate the answer is false, and the screen then behaves as on a device
// without a notch: the status bar is hidden for the whole stay.
bool PlayerVideoViewController::hasNotch() const {
    auto registry = AppDelegate::shared();
    return registry && registry->isHaveBunnyEar;
}

// Sets the root controller's flag and the application's own state together, so that the two agree.
void PlayerVideoViewController::setStatusBarHidden(bool hidden) {
    if (auto registry = AppDelegate::shared(); registry && registry->rootViewController)
        registry->rootViewController->isHiddenStatusBar = hidden;
    UIApplication::shared().setStatusBarHidden(hidden);
}

// With a notch the status bar goes only in full screen; without one it is hidden in both layouts.
bool PlayerVideoViewController::prefersStatusBarHidden() const {
    return !hasNotch() || isFullscreen;
}

void PlayerVideoViewController::viewWillAppear(bool animated) {
    BaseViewController::viewWillAppear(animated);
    if (!hasNotch())
        setStatusBarHidden(true);
    if (auto navigation = navigationController())
        navigation->setNavigationBarHidden(true, false);
}

// Undoes viewWillAppear for the screen that comes next: the navigation bar returns, and so does
// the status bar where there is no notch. With a notch, the status bar is handled by
// enterFullScreen and exitFullScreen instead.
void PlayerVideoViewController::viewWillDisappear(bool animated) {
    BaseViewController::viewWillDisappear(animated);
    if (!hasNotch())
        setStatusBarHidden(false);
    if (auto navigation = navigationController()) {
        navigation->setNavigationBarHidden(false, false);
        navigation->navigationBar()->barStyle = UIBarStyle::blackTranslucent;
    }
}

// The order matters: the overlay comes first because playVideo plays through it, and the tabs are
// visited before playVideo hands data to their pages. This runs at each appearance, so coming back
// to the screen starts songEntity again, whichever video was playing before.
void PlayerVideoViewController::viewDidAppear(bool animated) {
    BaseViewController::viewDidAppear(animated);
    addControlOverlay();
    if (parentTabViewController) {
        // Visits each page once without animation and then returns to the first: four pages give
        // the moves 0, 1, 2, 3, 0.
        for (int index = 0; index < static_cast<int>(tabViewController.size()); ++index)
            parentTabViewController->moveToViewController(index, false);
        parentTabViewController->moveToViewController(0, false);
    }
    playVideo(songEntity, true);
    // For an online video this fills the labels from what is already known while the reply is on
    // its way; onPlayVideoResponse then writes them again from the reply.
    showVideoInfo(songEntity);
    updateDownloadButton();
}

void PlayerVideoViewController::viewDidDisappear(bool animated) {
    BaseViewController::viewDidDisappear(animated);
    if (playerControlView && playerControlView->playerVideo)
        playerControlView->playerVideo->stop();
}

// --- Parts of the screen --------------------------------------------------------------------------------

void PlayerVideoViewController::buildTabs() {
    // The order here is a contract: tellPage is called with these positions (0 playlist, 1 lyric,
    // 2 singer, 3 kind), and onTabChanged picks its texts by them.
    tabList = {std::make_shared<TabEntity>("Playlist", "Playlist", 0, "", ""),
               std::make_shared<TabEntity>("Lyric", "Lyric", 1, "", ""),
               std::make_shared<TabEntity>("Cùng ca sĩ", "singer", 2, "", ""),
               std::make_shared<TabEntity>("Cùng thể loại", "kind", 3, "", "")};
    auto self = selfAs<PlayerVideoViewController>();
    auto playlist = make<TabPlaylistVideoViewController>(self, tabList[0]);
    auto lyric = make<TabLyricVideoViewController>(self, tabList[1]);
    auto singer = make<TabTogetherSingerVideoViewController>(self, tabList[2]);
    auto kind = make<TabTogetherKindVideoViewController>(self, tabList[3]);
    tabViewController = {playlist, lyric};
    // The last two pages are filled only from a listen-information reply, which a downloaded video
    // never asks for, so they join the pager only for an online one.
    if (songEntity && songEntity->isOnline) {
        tabViewController.push_back(singer);
        tabViewController.push_back(kind);
    }
    parentTabViewController = make<ParentTabViewController>(tabList, tabViewController, false);
    parentTabViewController->parenViewController = self;
    parentTabViewController->tabChangeProtocol = std::static_pointer_cast<TabChangeProtocol>(self);
    // UIKit containment order: addChild before the child's view is inserted, didMoveToParent after
    // it.
    addChild(parentTabViewController);
    if (auto main = viewMain.lock()) {
        CGRect frame = main->frame();
        // The frame of viewMain is in its parent's coordinates. The pager's view goes inside
        // viewMain, so only the size is kept and the origin becomes zero.
        frame.origin = {0, 0};
        parentTabViewController->view()->setFrame(frame);
        parentTabViewController->view()->setAutoresizingMask(UIViewAutoresizingFlexibleWidth |
                                                             UIViewAutoresizingFlexibleHeight);
        main->addSubview(parentTabViewController->view());
    }
    parentTabViewController->didMoveToParent(self);
}

// If the container is gone, playerControlView stays null after the cleanup, which is why its users
// check it before playing or resizing.
void PlayerVideoViewController::addControlOverlay() {
    // The overlay of an earlier appearance goes first: its video stopped, its timer ended.
    if (playerControlView) {
        if (playerControlView->playerVideo)
            playerControlView->playerVideo->stop();
        if (playerControlView->timer)
            playerControlView->timer->invalidate();
        playerControlView->removeFromSuperview();
        playerControlView.reset();
    }
    auto container = videoViewContainer.lock();
    if (!container)
        return;
    const CGFloat width = UIScreen::main().bounds().size.width;
    playerControlView = make<PlayerControlView>(CGRect{0, 0, width, container->frame().size.height});
    playerControlView->playBackPlayerVideoProtocol =
        std::static_pointer_cast<PlayBackPlayerVideoProtocol>(selfAs<PlayerVideoViewController>());
    // Lets the frames set by hand in enterFullScreen and exitFullScreen stand, as the view's
    // autoresizing mask is turned into constraints that follow its frame.
    container->setTranslatesAutoresizingMaskIntoConstraints(true);
    container->addSubview(playerControlView);
}

// Goes by songEntity, the video the screen was opened with, not by the one now playing. The
// constraint decides the width at the next layout, and the frame applies it at once: 38 when
// online, 0 otherwise.
void PlayerVideoViewController::updateDownloadButton() {
    const bool online = songEntity && songEntity->isOnline;
    const CGFloat width = online ? kDownloadWidth : 0;
    if (auto constraint = widthConstraintButtonDownload.lock())
        constraint->setConstant(width);
    if (auto button = btnDownload.lock()) {
        button->setHidden(!online);
        CGRect frame = button->frame();
        frame.size.width = width;
        button->setFrame(frame);
    }
}

std::string PlayerVideoViewController::countText(const SongEntity& video) {
    const auto listens = formattedCount(video.musicListen);
    const auto downloads = formattedCount(video.musicDownloads);
    std::string text = listens ? *listens + " Lượt nghe" : std::string();
    // The separator depends on the first part: listens "abc" with downloads "7" gives the
    // downloads part alone with no " - " before it, and two unreadable counts give an empty
    // string.
    if (downloads)
        text += (listens ? " - " : "") + *downloads + " Lượt tải";
    return text;
}

void PlayerVideoViewController::showVideoInfo(const std::shared_ptr<SongEntity>& video) {
    if (!video)
        return;
    if (auto title = lblSongName.lock())
        title->setText(video->musicTitle);
    if (auto singer = lblSingerName.lock())
        singer->setText(video->musicArtist);
    if (auto counts = lblQuanlity.lock())
        counts->setText(countText(*video));
}

// --- Playing --------------------------------------------------------------------------------------------

std::string PlayerVideoViewController::consoleUrl(const std::string& url) {
    // With P for the prefix and J for the join, "aP123J9" has start 1, sidStart 2 and end 5, and
    // becomes "aP***J9". If no join follows, all text after the prefix is dropped, so the id is
    // still not printed. A URL without the prefix comes back unchanged.
    const std::string prefix = ConstantsJson::listenInfoSidPrefix;
    const std::string join = ConstantsJson::listenInfoMusicIdJoin;
    const auto start = url.find(prefix);
    if (start == std::string::npos)
        return url;
    const auto sidStart = start + prefix.size();
    // The search begins after the prefix, so a join text earlier in the URL cannot be taken for
    // the end of the id.
    const auto end = url.find(join, sidStart);
    return url.substr(0, sidStart) + "***" + (end == std::string::npos ? "" : url.substr(end));
}

// An index with no registered page, or a page that no longer exists, is passed over silently, so
// callers need not check which tabs are present. The type of the value selects the
// onloadDataFinish overload. The template is defined in this source file, so it can be used only
// from here.
template <class Data>
void PlayerVideoViewController::tellPage(std::size_t index, const Data& value) {
    if (index >= listOnloadDataFinishProtocol.size())
        return;
    if (auto page = listOnloadDataFinishProtocol[index].lock())
        page->onloadDataFinish(value);
}

void PlayerVideoViewController::playVideo(const std::shared_ptr<SongEntity>& video, bool reloadRelated) {
    if (!video)
        return;
    if (!video->isOnline) {
        // Wraps the downloaded video in the same shape as a service reply, so that shareVideo,
        // downloadVideo and playNextVideo find it in the same place for both kinds.
        songListenEntity = std::make_shared<SongListenEntity>();
        songListenEntity->data->music = video;
        if (playerControlView)
            playerControlView->play(video);
        showVideoInfo(video);
        // Set before the playlist page is told, so that the list it receives already carries the
        // mark.
        video->isPlay = true;
        tellPage(0, trackList);
        tellPage(1, video);
        return;
    }
    // Cancelling comes before the new post, so that a late reply for an earlier video does not
    // replace the one just chosen.
    ServiceHttpClient::cancelAll();
    const std::string url = ConstantsJson::listenInfoUrl(video->keyId(), "video");
    Foundation::Log::info(kLog, consoleUrl(url));
    auto request = ServiceHttpClient::post(url);
    // The callback captures only the flag and receives the screen as an argument, so the lambda
    // itself holds no owning pointer to it.
    request.deliverTo(selfAs<PlayerVideoViewController>(),
                      [reloadRelated](PlayerVideoViewController& self, const Tasks::Task<std::string>& task) {
                          self.onPlayVideoResponse(task, reloadRelated);
                      });
    requestVideo_ = request;
}

void PlayerVideoViewController::onPlayVideoResponse(const Tasks::Task<std::string>& task,
                                                    bool reloadRelated) {
    // The toast is dealt with before the success test, so a failed request clears it too. It is
    // left alone while the shared audio player is marked as shown.
    auto player = sharedPlayerMp3();
    if (!player || !player->isShowPlayer)
        UIViewControllerExtension::hideLoadingToast(*this);
    // A failed request changes nothing else: the video, labels and marks stay, and task.result()
    // is not read.
    if (!task.isSucceeded())
        return;
    auto reply = JsonMapper::map<SongListenEntity>(task.result());
    // A reply without its video leaves the screen as it was.
    if (!reply || !reply->data || !reply->data->music)
        return;
    songListenEntity = reply;
    const auto music = reply->data->music;
    if (playerControlView)
        playerControlView->play(music);
    showVideoInfo(music);

    if (listentType == ListentType::clickItemVideoHavePlaylist) {
        // Moves the mark and indexPlaying to the entry the reply is about, so playNextVideo goes
        // on from there even when the video was not reached by stepping. With ids 5, 7, 9 and a
        // reply for 7, the marks become false, true, false and indexPlaying is 1. Without a match,
        // indexPlaying keeps its value.
        for (std::size_t i = 0; i < trackList.size(); ++i) {
            if (!trackList[i])
                continue;
            const bool playing = trackList[i]->musicId == music->musicId;
            trackList[i]->isPlay = playing;
            if (playing)
                indexPlaying = static_cast<int>(i);
        }
    } else if (!trackList.empty() && trackList.front()) {
        trackList.front()->isPlay = true;
    }
    // Told after the loop above, because the playlist page should receive the list with its new
    // marks.
    tellPage(0, trackList);
    tellPage(1, music);
    // False when playNextVideo steps on, so the singer and kind pages then keep their content. The
    // kind page is also left as it is when the reply has no suggestions.
    if (reloadRelated) {
        tellPage(2, music);
        if (reply->data->_sugessgion)
            tellPage(3, *reply->data->_sugessgion);
    }
}

void PlayerVideoViewController::playNextVideo() {
    // Also guards the remainder below, which would divide by zero for an empty list.
    if (trackList.empty())
        return;
    // With three entries, index 2 gives (2 + 1) % 3 = 0; with one entry the index stays 0. The
    // step is taken before any reply and is not taken back on failure, so the next call tries the
    // entry after the failed one.
    indexPlaying = (indexPlaying + 1) % static_cast<int>(trackList.size());
    const auto& next = trackList[static_cast<std::size_t>(indexPlaying)];
    // The video on show again (a single video, a list of one): it starts again from what the screen
    // has, without asking the service for it or fetching its file again.
    const auto shown = songListenEntity && songListenEntity->data ? songListenEntity->data->music : nullptr;
    // playAgain stands last so that it is called only when the next entry is the video on show and
    // an overlay exists. If it returns false, control falls through to the normal playVideo route.
    if (next && shown && next->keyId() == shown->keyId() && playerControlView &&
        playerControlView->playAgain())
        return;
    playVideo(next, false);
}

// --- Full screen and leaving ----------------------------------------------------------------------------

void PlayerVideoViewController::toggleFullScreen() {
    // The animation blocks hold the screen weakly, so a running animation does not keep it alive
    // after it has been closed.
    std::weak_ptr<PlayerVideoViewController> weak = selfAs<PlayerVideoViewController>();
    if (isFullscreen) {
        // The flag drops before the way back starts, but rises only once the way in has finished.
        // It is therefore false during both animations, and layoutForScreen leaves the moving
        // container alone.
        isFullscreen = false;
        UIView::animate(
            kFullScreenDuration, 0, UIViewAnimationOptionNone,
            [weak] {
                if (auto self = weak.lock())
                    self->exitFullScreen();
            },
            [weak](bool) {
                auto self = weak.lock();
                auto button =
                    self && self->playerControlView ? self->playerControlView->btnFullScreen.lock() : nullptr;
                if (button)
                    button->setImage(UIImage::named("img_fullscreen"), UIControlStateNormal);
            });
    } else {
        UIView::animate(
            kFullScreenDuration, 0, UIViewAnimationOptionNone,
            [weak] {
                if (auto self = weak.lock())
                    self->enterFullScreen();
            },
            [weak](bool) {
                if (auto self = weak.lock())
                    self->isFullscreen = true;
            });
    }
}

void PlayerVideoViewController::enterFullScreen() {
    auto container = videoViewContainer.lock();
    if (!container)
        return;
    const CGRect screen = UIScreen::main().bounds();
    // The rotation goes first so that the frame set next describes the box as it appears after
    // turning. In the other order, a 400 by 800 container would end up 800 wide and 400 high.
    container->setTransform(CGAffineTransform::makeRotation(std::numbers::pi / 2));
    container->setFrame(screen);
    if (playerControlView) {
        CGRect frame = playerControlView->frame();
        // The overlay lies in the container's own, turned coordinates, so its sides are swapped:
        // on a 400 by 800 screen it becomes 800 wide and 400 high.
        frame.size = {screen.size.height, container->frame().size.width};
        playerControlView->setFrame(frame);
    }
    // Without a notch the bar has been hidden since viewWillAppear, so there is nothing to do.
    if (hasNotch())
        setStatusBarHidden(true);
}

void PlayerVideoViewController::exitFullScreen() {
    auto container = videoViewContainer.lock();
    if (!container)
        return;
    // The width comes from the root view because the container still has its full-screen size. The
    // height follows at 16:9: a width of 400 gives 400 * 9 / 16 = 225.
    const CGFloat w = view()->bounds().size.width;
    const CGFloat h = w * 9 / 16;
    // The rotation is cleared before the frame is set, so that the frame applies to an upright
    // view.
    container->setTransform(CGAffineTransform{});
    container->setFrame(CGRect{0, 0, w, h});
    if (hasNotch()) {
        CGRect frame = container->frame();
        // Moves the video area down by kNotchTop on a notched device. The overlay below keeps
        // origin zero because it is placed relative to the container and moves with it.
        frame.origin.y = kNotchTop;
        container->setFrame(frame);
        container->setTranslatesAutoresizingMaskIntoConstraints(true);
        setStatusBarHidden(false);
    }
    if (playerControlView)
        playerControlView->setFrame(CGRect{0, 0, w, h});
}

void PlayerVideoViewController::layoutForScreen() {
    if (!isFullscreen)
        return;
    auto container = videoViewContainer.lock();
    // A negative origin shows that the container has lost its full-screen place. For instance, an
    // 800 by 400 box centred on a 400 by 800 screen starts at x = 200 - 400 = -200. Putting the
    // screen bounds back covers the screen again.
    if (container && (container->frame().origin.x < 0 || container->frame().origin.y < 0))
        container->setFrame(UIScreen::main().bounds());
}

// With ignoreInFullScreen set, a call in full screen does nothing. Otherwise the root controller's
// flag is cleared before the pop; where there is no notch, viewWillDisappear then also shows the
// bar through the application.
void PlayerVideoViewController::close(bool ignoreInFullScreen) {
    if (isFullscreen && ignoreInFullScreen)
        return;
    if (auto registry = AppDelegate::shared(); registry && registry->rootViewController)
        registry->rootViewController->isHiddenStatusBar = false;
    if (auto navigation = navigationController())
        navigation->popViewController(true);
}

// --- Share, download, tabs ------------------------------------------------------------------------------

void PlayerVideoViewController::shareVideo() {
    // Uses the video last played through playVideo, not songEntity. Until the first reply for an
    // online video arrives there is none, and the call does nothing.
    if (songListenEntity && songListenEntity->data && songListenEntity->data->music)
        shareSong(songListenEntity->data->music->fullUrl);
}

void PlayerVideoViewController::downloadVideo() {
    // Follows the same rule as shareVideo: no current video, no popup.
    if (songListenEntity && songListenEntity->data && songListenEntity->data->music)
        showPopupDownload(songListenEntity->data->music);
}

void PlayerVideoViewController::btnShareTouchUpInside(UIButton&) {
    shareVideo();
}

void PlayerVideoViewController::btnDownloadTouchUpInside(UIButton&) {
    downloadVideo();
}

void PlayerVideoViewController::onTabChanged(int, int toIndex) {
    static const char* const actions[] = {"User đã chuyển qua tab Playlist", "User đã chuyển qua tab Lyric",
                                          "User đã chuyển qua tab Cùng ca sĩ",
                                          "User đã chuyển qua tab Cùng thể loại"};
    // Keeps the index inside the four texts above; any other index sends no event.
    if (toIndex >= 0 && toIndex < 4)
        sendEvent(kEventCategory, actions[toIndex]);
}

// --- Ads ------------------------------------------------------------------------------------------------

void PlayerVideoViewController::setupAds() {
    auto self = selfAs<PlayerVideoViewController>();
    adsLoader = std::make_shared<AdsClient::AdsLoader>();
    adsLoader->setDelegate(std::static_pointer_cast<AdsClient::AdsLoaderDelegate>(self));
    // The content player is never started, so its stream is never fetched.
    auto url = Foundation::URL::fromString(Foundation::BuildSettings::shared().get("video_ads_content_url"));
    // A content address that does not parse still gives a player, only one without an item, so the
    // objects below can be built either way. adsPlayer and contentPlayhead share this one player.
    auto player =
        url ? std::make_shared<AVFoundation::AVPlayer>(*url) : std::make_shared<AVFoundation::AVPlayer>();
    adsPlayer = make<AVKit::AVPlayerViewController>();
    adsPlayer->setPlayer(player);
    addChild(adsPlayer);
    adsPlayer->view()->setFrame(view()->frame());
    adsPlayer->didMoveToParent(self);
    contentPlayhead = std::make_shared<AdsClient::AVPlayerContentPlayhead>(player);
}

void PlayerVideoViewController::adsLoaderAdsLoaded(AdsClient::AdsLoader&,
                                                   const std::shared_ptr<AdsClient::AdsManager>& manager) {
    // Kept in a member so that the manager outlives this callback. The delegate is set before
    // initialize so that the LOADED event can reach adsManagerDidReceiveAdEvent, which starts the
    // manager.
    adsManager = manager;
    adsManager->setDelegate(
        std::static_pointer_cast<AdsClient::AdsManagerDelegate>(selfAs<PlayerVideoViewController>()));
    adsManager->initialize();
}

void PlayerVideoViewController::adsLoaderFailedWithError(AdsClient::AdsLoader&,
                                                         const AdsClient::AdError& error) {
    Foundation::Log::info(kLog, "Error loading ads: " + error.message());
}

void PlayerVideoViewController::adsManagerDidReceiveAdEvent(AdsClient::AdsManager& manager,
                                                            const AdsClient::AdEvent& event) {
    // Starting waits for LOADED; other events are ignored here.
    if (event.type() == AdsClient::AdEventType::LOADED)
        manager.start();
}

}  // namespace lvt
