#pragma once
// A screen's part in playback: the play-song flow (from a tapped song, album or artist to the shared
// player) and the hand-over of the one shared player and mini player between screens. Each full screen
// owns one; its screen calls it from its life cycle, its song rows and its mini-player slot.
//
// Follow a tap on a song row: the screen's playSong → ScreenPlayback::playSong → (for an online song,
// unless another song was asked for since, on this screen or any other) the listen-information reply in
// onPlaySongReply, which sets the player's queue → startSong, which records the history, asks the player
// to playCurrent and shows the mini player.

#include <memory>
#include <optional>
#include <string>

#include "service/ServiceHttpClient.h"
#include "service/model/SongEntity.h"
#include "shell/ListentType.h"
#include "tasks/Task.h"
#include "ui/Presenter.h"

namespace lvt {

class AudioSmallViewBase;
class BaseViewController;
class PlayerMp3ViewControllerBase;

class ScreenPlayback : public std::enable_shared_from_this<ScreenPlayback> {
  public:
    explicit ScreenPlayback(std::weak_ptr<BaseViewController> screen);

    // --- Process-wide state ---------------------------------------------------------------------------
    static std::shared_ptr<PlayerMp3ViewControllerBase> sharedPlayer();
    static std::shared_ptr<AudioSmallViewBase> sharedMiniPlayer();
    // Whether anything has been played since launch: the mini player shows from then on.
    static bool isPlaybackStarted();
    static void setPlaybackStarted(bool started);

    // --- Play-song flow -------------------------------------------------------------------------------
    // The one entry that starts audio playback: an album is expanded into its songs, a non-blank artist
    // key shows that artist's songs, an online song is played after its listen information arrives, a
    // downloaded or device song at once. The queue follows the play type.
    void playSong(const std::shared_ptr<SongEntity>& song, ListentType listentType,
                  const std::optional<SongList>& songList, bool presentPlayer, bool rebuildShuffle,
                  const std::optional<std::string>& artistKey);
    void onPlayAlbumReply(const Tasks::Task<std::string>& task, bool presentPlayer, bool rebuildShuffle);
    // `tapped` is the entry the listener chose (a row of `songList` or of the queue): where the song
    // stands more than once in the queue, its place is the one that plays.
    void onPlaySongReply(const Tasks::Task<std::string>& task, ListentType listentType,
                         const std::optional<SongList>& songList, bool presentPlayer, bool rebuildShuffle,
                         const std::shared_ptr<SongEntity>& tapped = nullptr);

    // --- Player and mini player -----------------------------------------------------------------------
    // Makes the shared player (its parent is this screen) and loads it hidden once a window is up.
    void preloadPlayer();
    static void createMiniPlayer();
    // Moves the mini player into the screen's slot, with this screen as the bar's delegate.
    void attachMiniPlayer();
    // The slot is shown, at the bar's height, while the player holds a song (loaded or on its way), else
    // closed.
    void updateMiniPlayerVisibility();
    void presentPlayer();
    // The song on its way: the entry whose listen information was asked for last, through any screen, and
    // has not been handled yet (none once a song played at once started). Every screen's playback and the
    // player's moves through its queue share it, so that only the song asked for last plays.
    static std::shared_ptr<SongEntity> songOnItsWay();
    // Makes `request` (none for a song played at once) and its `song` (an album or an artist whose songs
    // are asked for, or a song) the song on its way; the request it replaces is cancelled, and the loading
    // indicator shown for it goes. With `loadingOn`, that screen's navigation view shows the loading
    // indicator until the reply comes or the song is replaced.
    static void replaceSongOnItsWay(
        std::optional<ServiceHttpClient::Request> request, std::shared_ptr<SongEntity> song,
        const std::shared_ptr<const UIKit::UIViewController>& loadingOn = nullptr);
    // Whether `task` is the request of the song on its way, which then is on its way no more (its loading
    // indicator goes); false for the reply of a request replaced since, which must touch nothing. Once the
    // reply has been handled, and when it started no song and asked for nothing more, the play-on that the
    // end of a track held back for it goes on (PlayerMp3ViewControllerBase::playOnIfHeld).
    static bool takeSongOnItsWay(const Tasks::Task<std::string>& task);
    // The mini player's next: the player's own.
    void next();
    void previous();
    void playPause();

  private:
    static void hideLoadingOfSongOnItsWay();
    // The playback a reply of `weak` goes on through: its own while its screen is there, else that of the
    // screen shown, so that a song asked for on a screen closed before its reply still plays.
    static std::shared_ptr<ScreenPlayback> playbackFor(const std::weak_ptr<ScreenPlayback>& weak);
    // Points the player's playing index at `entry` itself where the queue holds it (the place it is at
    // stays when it stands there more than once).
    static void moveToEntry(PlayerMp3ViewControllerBase& player, const std::shared_ptr<SongEntity>& entry);
    // Plays the player's current song: marks it online or not, records it in the history, opens the slot.
    void startSong(bool online, bool presentPlayer, bool rebuildShuffle);

    std::weak_ptr<BaseViewController> screen_;
    // The full-screen player's presentation.
    const std::shared_ptr<Presenter> playerPresenter_;
};

}  // namespace lvt
