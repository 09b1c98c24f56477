#include "shell/ScreenPlayback.h"

#include <algorithm>
#include <utility>

#include "database/SongHistoryService.h"
#include "foundation/Log.h"
#include "foundation/ProcessReset.h"
#include "foundation/RunLoop.h"
#include "service/ConstantsJson.h"
#include "service/GlobalEntity.h"
#include "service/JsonMapper.h"
#include "service/model/PlaylistDetailEntity.h"
#include "service/model/SongListenEntity.h"
#include "shell/AudioSmallViewBase.h"
#include "shell/BaseViewController.h"
#include "shell/Libs.h"
#include "shell/PlayerMp3ViewControllerBase.h"
#include "shell/ShellFactory.h"
#include "shell/UIViewControllerExtension.h"
#include "uikit/NSLayoutConstraint.h"
#include "uikit/UIApplication.h"
#include "uikit/UIScreen.h"
#include "uikit/UIWindow.h"

namespace lvt {

using namespace UIKit;

namespace {

constexpr const char* kSameSingerGroup = "Cùng ca sĩ";

struct SharedState {
    std::shared_ptr<PlayerMp3ViewControllerBase> player;
    std::shared_ptr<AudioSmallViewBase> miniPlayer;
    bool playbackStarted = false;
    // The latest listen-information request of any screen, and the entry it asks for.
    std::optional<ServiceHttpClient::Request> requestPlaySong;
    std::shared_ptr<SongEntity> songOnItsWay;
    // The screen whose navigation view shows the loading indicator for the song on its way, if any.
    std::weak_ptr<const UIViewController> loadingOn;
};

SharedState& shared() {
    return Foundation::ProcessReset::state<SharedState>("shell.ScreenPlayback");
}

CGFloat miniPlayerHeight() {
    return BaseViewController::currentScreenHasNotch() ? BaseViewController::kMiniPlayerNotchHeight
                                                       : BaseViewController::kMiniPlayerHeight;
}

}  // namespace

ScreenPlayback::ScreenPlayback(std::weak_ptr<BaseViewController> screen)
    : screen_(std::move(screen)),
      playerPresenter_(BaseViewController::fullScreenPresenter(UIColor::black(), 0.5f)) {}

std::shared_ptr<PlayerMp3ViewControllerBase> ScreenPlayback::sharedPlayer() {
    return shared().player;
}

std::shared_ptr<AudioSmallViewBase> ScreenPlayback::sharedMiniPlayer() {
    return shared().miniPlayer;
}

bool ScreenPlayback::isPlaybackStarted() {
    return shared().playbackStarted;
}

void ScreenPlayback::setPlaybackStarted(bool started) {
    shared().playbackStarted = started;
}

std::shared_ptr<SongEntity> ScreenPlayback::songOnItsWay() {
    return shared().songOnItsWay;
}

void ScreenPlayback::replaceSongOnItsWay(std::optional<ServiceHttpClient::Request> request,
                                         std::shared_ptr<SongEntity> song,
                                         const std::shared_ptr<const UIViewController>& loadingOn) {
    auto& state = shared();
    auto replaced = std::exchange(state.requestPlaySong, std::move(request));
    state.songOnItsWay = std::move(song);
    // The indicator shown for the song replaced goes now; the replaced reply touches nothing on screen.
    hideLoadingOfSongOnItsWay();
    state.loadingOn = loadingOn;
    if (loadingOn)
        UIViewControllerExtension::showLoadingToast(*loadingOn);
    if (replaced)
        replaced->cancel();
}

void ScreenPlayback::hideLoadingOfSongOnItsWay() {
    if (auto screen = std::exchange(shared().loadingOn, {}).lock())
        UIViewControllerExtension::hideLoadingToastOfLeaving(*screen);
}

bool ScreenPlayback::takeSongOnItsWay(const Tasks::Task<std::string>& task) {
    auto& state = shared();
    if (!state.requestPlaySong || state.requestPlaySong->task != task)
        return false;
    state.requestPlaySong.reset();
    state.songOnItsWay.reset();
    hideLoadingOfSongOnItsWay();
    // Once the reply has been handled: when it started nothing and asked for nothing more (no file, no
    // playlist, no profile, a refusal), the play-on an end of track held back for it goes on.
    Foundation::RunLoop::main().async([] {
        if (songOnItsWay())
            return;
        if (auto player = sharedPlayer())
            player->playOnIfHeld();
    });
    return true;
}

std::shared_ptr<ScreenPlayback> ScreenPlayback::playbackFor(const std::weak_ptr<ScreenPlayback>& weak) {
    if (auto self = weak.lock(); self && self->screen_.lock())
        return self;
    auto shown = BaseViewController::currentBaseViewController();
    return shown ? shown->playback() : nullptr;
}

// --- Play-song flow -------------------------------------------------------------------------------------

void ScreenPlayback::playSong(const std::shared_ptr<SongEntity>& song, ListentType listentType,
                              const std::optional<SongList>& songList, bool presentPlayer,
                              bool rebuildShuffle, const std::optional<std::string>& artistKey) {
    setPlaybackStarted(true);
    auto screen = screen_.lock();
    if (!song || !screen)
        return;
    std::weak_ptr<ScreenPlayback> weak = weak_from_this();
    auto player = sharedPlayer();

    if (song->isAlbum) {
        // The album's songs are on their way as a song is: a song asked for later, on any screen, plays
        // instead, and the end of the track leaves the album to follow.
        auto request = ServiceHttpClient::post(ConstantsJson::albumSongsUrl(song->coverId));
        request.task.continueWith(
            [weak, presentPlayer, rebuildShuffle](const Tasks::Task<std::string>& task) {
                if (!takeSongOnItsWay(task))
                    return;
                if (auto playback = playbackFor(weak))
                    playback->onPlayAlbumReply(task, presentPlayer, rebuildShuffle);
            });
        replaceSongOnItsWay(request, song);
        return;
    }

    if (!Libs::isEmpty(artistKey)) {
        if (!player)
            return;
        player->loadArtistSongs(*artistKey, song);
        if (!player->isShowPlayerMp3)
            this->presentPlayer();
        return;
    }

    if (song->isOnline) {
        auto request = ServiceHttpClient::post(ConstantsJson::listenInfoUrl(song->musicId, "music"));
        request.task.continueWith([weak, listentType, songList, presentPlayer, rebuildShuffle,
                                   song](const Tasks::Task<std::string>& task) {
            // A reply to a request replaced since (through this screen or another) plays nothing and
            // touches nothing on screen: only the song asked for last plays. One whose screen has closed
            // meanwhile plays through the screen shown.
            if (!takeSongOnItsWay(task))
                return;
            if (auto playback = playbackFor(weak))
                playback->onPlaySongReply(task, listentType, songList, presentPlayer, rebuildShuffle, song);
        });
        // The loading indicator shows unless the player is up.
        replaceSongOnItsWay(request, song, !player || !player->isShowPlayer ? screen : nullptr);
        return;
    }

    // A downloaded or device song whose file is gone is told; what plays stays.
    if (!player || !player->checkPlayable(song, ""))
        return;
    replaceSongOnItsWay(std::nullopt, nullptr);
    auto local = std::make_shared<SongListenEntity>();
    local->data->music = song;
    player->songListenEntity = local;
    if (songList) {
        player->setTrackList(*songList, ListentType::clickItemHavePlaylist);
        moveToEntry(*player, song);
    }
    startSong(false, presentPlayer, rebuildShuffle);
}

void ScreenPlayback::onPlayAlbumReply(const Tasks::Task<std::string>& task, bool presentPlayer,
                                      bool rebuildShuffle) {
    auto reply = JsonMapper::mapReply<PlaylistDetailEntity>(task);
    if (!reply || !reply->data || !reply->data->music || !reply->data->playlist)
        return;
    playSong(reply->data->music, ListentType::clickItemHavePlaylist, reply->data->playlist, presentPlayer,
             rebuildShuffle, std::nullopt);
}

void ScreenPlayback::onPlaySongReply(const Tasks::Task<std::string>& task, ListentType listentType,
                                     const std::optional<SongList>& songList, bool presentPlayer,
                                     bool rebuildShuffle, const std::shared_ptr<SongEntity>& tapped) {
    auto screen = screen_.lock();
    if (!screen)
        return;
    if (!task.isSucceeded()) {
        // A cancellation (a newer play, the action sheet) or another transport failure.
        if (auto error = task.error(); error && BaseViewController::isNoConnectionError(*error))
            UIViewControllerExtension::showNoInternetToast(*screen);
        return;
    }
    auto reply = JsonMapper::map<SongListenEntity>(task.result());
    auto player = sharedPlayer();
    if (!reply || !player)
        return;
    // A reply without a song, or whose song has no file to play, is told, and the player keeps what it
    // plays: its song, its queue and the place in it.
    auto song = reply->data ? reply->data->music : nullptr;
    if (song)
        song->isOnline = true;
    if (!player->checkPlayable(song, song ? std::string() : reply->message))
        return;
    const auto& data = *reply->data;
    player->resetArtistProfile(data.music->keyId());
    player->songListenEntity = reply;

    switch (listentType) {
        case ListentType::clickItemHavePlaylist:
            if (songList)
                player->setTrackList(*songList, ListentType::clickItemHavePlaylist);
            moveToEntry(*player, tapped);
            player->markPlayingTrack();
            break;
        case ListentType::clickItemPlaylist:
            moveToEntry(*player, tapped);
            player->refreshPlayingTrack();
            // An empty list would leave nothing to play on to: the queue stays.
            if (data._sugessgion && !data._sugessgion->empty())
                player->setTrackList(*data._sugessgion, ListentType::clickItemPlaylist);
            break;
        case ListentType::clickItemSingle: {
            player->loadSuggestionQueue();
            SongList queue = player->track_list;
            if (queue.size() <= 1 && data._sugessgion) {
                for (const auto& suggestion : *data._sugessgion) {
                    suggestion->songGroup = kSameSingerGroup;
                    queue.push_back(suggestion);
                }
            }
            player->setTrackList(queue, ListentType::clickItemSingle);
            break;
        }
        default:
            break;
    }
    player->listentType = listentType;
    startSong(true, presentPlayer, rebuildShuffle);
}

void ScreenPlayback::moveToEntry(PlayerMp3ViewControllerBase& player,
                                 const std::shared_ptr<SongEntity>& entry) {
    const auto& queue = player.track_list;
    const auto at = [&](int i) { return queue[static_cast<std::size_t>(i)]; };
    const int count = static_cast<int>(queue.size());
    if (!entry ||
        (player.indexPlaying >= 0 && player.indexPlaying < count && at(player.indexPlaying) == entry))
        return;
    for (int i = 0; i < count; ++i) {
        if (at(i) == entry) {
            player.indexPlaying = i;
            return;
        }
    }
}

void ScreenPlayback::startSong(bool online, bool presentPlayer, bool rebuildShuffle) {
    auto player = sharedPlayer();
    if (!player || !player->songListenEntity || !player->songListenEntity->data ||
        !player->songListenEntity->data->music)
        return;
    auto song = player->songListenEntity->data->music;
    song->isOnline = online;
    if (GlobalEntity::isCheckSaveHistory())
        SongHistoryService::shared()->insert(*song);
    player->playCurrent();
    updateMiniPlayerVisibility();
    if (presentPlayer)
        this->presentPlayer();
    if (rebuildShuffle)
        player->buildShuffleOrder();
}

// --- Player and mini player -----------------------------------------------------------------------------

void ScreenPlayback::preloadPlayer() {
    auto screen = screen_.lock();
    if (!screen)
        return;
    auto& state = shared();
    if (!state.player)
        state.player = ShellFactory::shared().makePlayerMp3(screen);
    auto player = state.player;
    if (!player)
        return;
    if (player->presentingViewController()) {
        // Presenting it again would take it from the screen showing it.
        Foundation::Log::debug("shell", "The player is on screen; it is not preloaded again");
        return;
    }
    if (!screen->view()->window() && !UIApplication::shared().keyWindow()) {
        // Nothing is on screen yet (the first screen loads while the app builds its window): the player
        // is preloaded once the window is up.
        std::weak_ptr<ScreenPlayback> weak = weak_from_this();
        Foundation::RunLoop::main().async([weak] {
            auto self = weak.lock();
            auto screen = self ? self->screen_.lock() : nullptr;
            if (screen && (screen->view()->window() || UIApplication::shared().keyWindow()))
                self->preloadPlayer();
        });
        return;
    }
    screen->presenterPlayerMp3Hidden->presentViewController(screen, player, false);
    if (!player->presentingViewController())
        return;
    player->view()->setHidden(true);
    std::weak_ptr<PlayerMp3ViewControllerBase> weak = player;
    player->dismiss(false, [weak] {
        if (auto p = weak.lock())
            p->view()->setHidden(false);
    });
}

void ScreenPlayback::createMiniPlayer() {
    auto& state = shared();
    if (state.miniPlayer)
        return;
    state.miniPlayer = ShellFactory::shared().makeAudioSmallView(
        {0, 0, UIScreen::main().bounds().size.width, miniPlayerHeight()});
}

void ScreenPlayback::attachMiniPlayer() {
    auto screen = screen_.lock();
    auto slot = screen ? screen->viewPlayMp3BottomParent.lock() : nullptr;
    if (!slot)
        return;
    auto bar = sharedMiniPlayer();
    if (bar) {
        bar->onPlaybackAutoSmallProtocol = std::static_pointer_cast<OnPlaybackAutoSmallProtocol>(screen);
        slot->addSubview(bar);
    }
    // One tap recogniser per slot: each appearance would otherwise add another.
    bool hasTap = std::any_of(
        slot->gestureRecognizers().begin(), slot->gestureRecognizers().end(),
        [](const auto& g) { return std::dynamic_pointer_cast<UITapGestureRecognizer>(g) != nullptr; });
    if (!hasTap) {
        auto tap = std::make_shared<UITapGestureRecognizer>();
        tap->numberOfTapsRequired = 1;
        tap->addTarget(screen, &BaseViewController::actionShowPopupMp3Player);
        slot->addGestureRecognizer(tap);
    }
    slot->setUserInteractionEnabled(true);
    if (bar)
        bar->update();
}

void ScreenPlayback::updateMiniPlayerVisibility() {
    auto screen = screen_.lock();
    auto slot = screen ? screen->viewPlayMp3BottomParent.lock() : nullptr;
    if (!slot)
        return;
    auto constraint = slot->constraintWithIdentifier(BaseViewController::kMiniPlayerHeightConstraint);
    auto player = sharedPlayer();
    if (!isPlaybackStarted() || !player || !player->holdsSong()) {
        if (constraint)
            constraint->setConstant(0);
        slot->setHidden(true);
        return;
    }
    if (constraint)
        constraint->setConstant(miniPlayerHeight());
    slot->setHidden(false);
}

void ScreenPlayback::presentPlayer() {
    auto screen = screen_.lock();
    auto player = sharedPlayer();
    if (!screen || !player)
        return;
    if (player->presentingViewController()) {
        Foundation::Log::info("shell", "The player is already on screen");
        return;
    }
    playerPresenter_->presentViewController(screen, player, true);
}

void ScreenPlayback::next() {
    if (auto player = sharedPlayer())
        player->playNext();
}

void ScreenPlayback::previous() {
    if (auto player = sharedPlayer())
        player->playPrevious();
}

void ScreenPlayback::playPause() {
    if (auto player = sharedPlayer())
        player->togglePlayPause();
}

}  // namespace lvt
