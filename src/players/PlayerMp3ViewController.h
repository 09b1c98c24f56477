#pragma once
// The one full-screen audio player. It owns the play queue (track_list), the playing index, the shuffle
// order and the playback engine, to which it always hands a queue of exactly one item. It plays the
// current song of its listen information at the preferred bitrate (or from its local file), mirrors the
// engine into its buttons, time labels and the mini player, and moves through the queue by its own
// shuffle and repeat settings: every track change goes through the parent screen's play-song flow.
// It also switches the playing song's bitrate at the same position, likes the song, answers the four
// remote-control notifications, pages between its queue, cover and lyric pages, seeks with its time
// slider, shows an artist's songs, and brings a pre-roll ad over itself when a signed-out listener's
// song starts.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/AudioPlayer.h"
#include "engine/AudioPlayerDelegate.h"
#include "foundation/NotificationCenter.h"
#include "players/OnChangeDataFinishProtocol.h"
#include "players/PrerollAds.h"
#include "service/model/MusicBitrateEntity.h"
#include "shell/ParentTabViewController.h"
#include "shell/PlayerMp3ViewControllerBase.h"
#include "ui/ProcessView.h"
#include "uikit/UIActivityIndicatorView.h"
#include "uikit/UIButton.h"
#include "uikit/UIImageView.h"
#include "uikit/UILabel.h"
#include "uikit/UINib.h"
#include "uikit/UIPageControl.h"
#include "uikit/UISlider.h"
#include "uikit/UITableView.h"

namespace lvt {

class TabInfoMp3ViewController;
class TabLyricMp3ViewController;
class TabPlaylistMp3ViewController;

class PlayerMp3ViewController : public PlayerMp3ViewControllerBase,
                                public AudioPlayerDelegate,
                                public UIKit::UITableViewDataSource,
                                public UIKit::UITableViewDelegate,
                                public TabChangeProtocol {
  public:
    // Quality indexes of the bitrate setting, with their list labels.
    static constexpr int kQualityCount = 4;
    static const char* qualityLabel(int index);

    static constexpr const char* kNoSongMessage = "Không thể phát được file nhạc";
    static constexpr const char* kBadFileMessage =
        "File nhạc không tồn tại hoặc bị hư, Không thể phát được bài hát này.";
    static constexpr const char* kNotSignedInMessage = "Bạn chưa đăng nhập";

    explicit PlayerMp3ViewController(const std::shared_ptr<BaseViewController>& parent = nullptr);

    // --- State ----------------------------------------------------------------------------------------
    const std::shared_ptr<AudioPlayer> playerAudio;
    std::shared_ptr<AudioItem> playerItem;
    // The shuffle order (queue positions).
    std::vector<int> listRandomNow;
    int musicBitrate = 0;
    std::vector<std::shared_ptr<MusicBitrateEntity>> musicBitrateArrayEntity;
    bool isSliderMoving = false;
    // The pre-roll ads shown over this screen while a signed-out listener's song starts.
    const std::shared_ptr<PrerollAds> prerollAds;

    // --- Pager: queue (0), cover (1), lyric (2) ---------------------------------------------------------
    static constexpr int kPageCount = 3;
    static constexpr int kInfoPage = 1;
    static constexpr int kLyricPage = 2;
    std::vector<std::shared_ptr<UIKit::UIViewController>> tabViewController;
    std::shared_ptr<ParentTabViewController> parentTabViewController;
    std::shared_ptr<TabPlaylistMp3ViewController> tabPlaylistViewController;
    std::shared_ptr<TabInfoMp3ViewController> tabInfoViewController;
    std::shared_ptr<TabLyricMp3ViewController> tabLyricViewController;
    // The pages that hear each time the player has come on screen, in the order they were made.
    std::vector<std::weak_ptr<OnChangeDataFinishProtocol>> listOnChangeDataFinishProtocol;

    // --- Outlets --------------------------------------------------------------------------------------
    std::weak_ptr<UIKit::UIButton> btnClosePlayerMp3TouchUpInside;
    std::weak_ptr<UIKit::UIPageControl> pageControl;
    std::weak_ptr<UIKit::UISlider> sliderTime;
    std::weak_ptr<UIKit::UILabel> lblCurrentTime;
    std::weak_ptr<UIKit::UILabel> lblEntime;
    std::weak_ptr<UIKit::UIButton> btnPrev;
    std::weak_ptr<UIKit::UIButton> btnPlayPause;
    // In the play button's place while the song's bytes have not come.
    std::weak_ptr<UIKit::UIActivityIndicatorView> processLoading;
    std::weak_ptr<UIKit::UIButton> btnNext;
    std::weak_ptr<UIKit::UIButton> btnLike;
    std::weak_ptr<UIKit::UIButton> btnDownload;
    std::weak_ptr<UIKit::UIButton> btnSub;
    std::weak_ptr<UIKit::UILabel> lblSongName;
    std::weak_ptr<UIKit::UILabel> lblSingerName;
    std::weak_ptr<UIKit::UITableView> tableViewMusicBitrate;

    // --- Life cycle -----------------------------------------------------------------------------------
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void viewDidDisappear(bool animated) override;
    static void registerInterfaceFile();
    void pagerTabs();
    void setupSliderThumb();
    void onTabChanged(int fromIndex, int toIndex) override;

    // --- Queue ----------------------------------------------------------------------------------------
    void setTrackList(const std::vector<std::shared_ptr<SongEntity>>& list, ListentType type) override;
    void loadSuggestionQueue() override;
    void markPlayingTrack() override;
    void refreshPlayingTrack() override { markPlayingTrack(); }
    bool checkPlayable(const std::shared_ptr<SongEntity>& song, const std::string& message) override;
    void buildShuffleOrder() override;
    // The next place, the first after the last. In a queue of suggestions it passes over the song started
    // before the current one, and the current one, while the queue holds another: two songs that suggest
    // each other first are then not played in turn for ever.
    int placeToPlayOn() const;
    void playNextShuffled();
    void replayCurrent();
    void playPrevious() override;
    // A press of next (the player's, the mini player's, a remote control's): the next place, unless the
    // end of the song moved on already and the song it moved to is still on its way, the player still
    // showing the song that ended; the press then goes to that song, so that none is passed over unplayed.
    void playNext() override;
    // Shows the artist's songs on the queue page; without a song (or with the artist itself) the queue
    // becomes the artist's songs and the first of them plays, else that song plays.
    void loadArtistSongs(const std::string& artistKey, const std::shared_ptr<SongEntity>& song) override;
    // A song with an id that is not one of the shown artist's songs hides the queue page's artist header
    // and forgets its artist.
    void resetArtistProfile(const std::string& key) override;
    void playOnIfHeld() override;

    // --- Playback -------------------------------------------------------------------------------------
    void playCurrent() override;
    void togglePlayPause() override;
    void playItem();
    // The current song again from its start once it has stopped or failed (the play buttons' and the lock
    // screen's play then); nothing otherwise.
    void replayStopped();
    void remotePause() override;
    void remotePlay() override;
    void stopPlayback() override;
    bool holdsSong() const override { return playerItem != nullptr; }
    void refreshShuffleRepeat();
    void refreshLikeButton();
    // "00:00", "mm:ss" or "hh:mm:ss" of whole seconds; "00:00" for a time that is not a 32-bit count.
    static std::string timeText(double seconds);
    // Shows a playing time: its text on `label` and, when it is finite, the `slider`'s value.
    static void showTime(const std::weak_ptr<UIKit::UILabel>& label,
                         const std::weak_ptr<UIKit::UISlider>& slider, double time, bool animated);
    // The stored repeat mode, 0 for anything outside 0 to 2.
    static int repeatMode();
    // A tap on a like button, the video overlay's too. Signed out, `say` is told that; else `song` is
    // liked, or unliked when it is liked, through the favourites' holder, its mark flips at once, and
    // `answered` hears whether the service took it. False when nothing was sent (signed out, no song, no
    // holder).
    static bool toggleLike(const std::shared_ptr<SongEntity>& song,
                           const std::function<void(const std::string&)>& say,
                           std::function<void(bool)> answered);

    // --- Stream choice --------------------------------------------------------------------------------
    // The file to stream for an online song ("" for none); sets musicBitrate to the quality chosen.
    std::string streamUrl(const SongEntity& song);
    // The same file, musicBitrate left as it is.
    static std::string streamFile(const SongEntity& song);
    // The file URL text of a downloaded song under Documents (one taken back into the library without
    // the service's id too), or the asset URL of a device song; ""
    // when the file is not there or the path would leave Documents.
    static std::string localFileUrl(const SongEntity& song);
    void bitrateList();
    void selectBitrate(std::size_t row);

    // --- Actions --------------------------------------------------------------------------------------
    void btnPrevTouchUpInside(UIKit::UIButton& sender);
    void btnPlayPauseTouchUpInside(UIKit::UIButton& sender);
    void btnNextTouchUpInside(UIKit::UIButton& sender);
    void btnRandomSongTouchUpInside(UIKit::UIButton& sender);
    void btnJustOneSongTouchUpInside(UIKit::UIButton& sender);
    void btnLikeTouchUpInside(UIKit::UIButton& sender);
    void btnShowListMusicBitrate(UIKit::UIButton& sender);
    void btnClosePlayerMp3(UIKit::UIButton& sender);
    void btnDownloadTouchUpInside(UIKit::UIButton& sender);
    void btnShareTouchUpInside(UIKit::UIButton& sender);
    void btnAddPlaylistTouchUpInside(UIKit::UIButton& sender);
    // Lyric mode: on the lyric page the next mode, elsewhere a move to the lyric page.
    void btnSubTouchUpInside(UIKit::UIButton& sender);
    void pageControlValueChange(UIKit::UIPageControl&) {}
    // The slider's touches: a drag shows its time, a release seeks and plays on, a cancel seeks nothing.
    void sliderTimerValueChange(UIKit::UISlider& sender, const UIKit::UIEvent* event);
    // The end of every touch on the slider, which moved its thumb or not: the reports move the time again.
    void sliderTimerTouchUp(UIKit::UISlider& sender);
    void actionPlayMediaCenter();
    void actionPauseMediaCenter();
    void actionNextMediaCenter();
    void actionPrevMediaCenter();
    void actionStopMediaCenter();

    // --- Engine ---------------------------------------------------------------------------------------
    void didChangeState(AudioPlayer& player, const AudioPlayerState& from,
                        const AudioPlayerState& to) override;
    void didUpdateProgression(AudioPlayer& player, double time, float percentageRead) override;
    void didFindDuration(AudioPlayer& player, double duration,
                         const std::shared_ptr<AudioItem>& item) override;

    // --- Quality table --------------------------------------------------------------------------------
    long numberOfRowsInSection(UIKit::UITableView& table, long section) override;
    std::shared_ptr<UIKit::UITableViewCell> cellForRowAt(UIKit::UITableView& table,
                                                         const UIKit::IndexPath& indexPath) override;
    void didSelectRowAt(UIKit::UITableView& table, const UIKit::IndexPath& indexPath) override;

  private:
    // The builder of the interface file: its root view.
    static std::shared_ptr<UIKit::UIView> interfaceView(
        const std::shared_ptr<PlayerMp3ViewController>& screen);

    std::shared_ptr<SongEntity> currentSong() const;
    // Whether `queued` is the current song (the same id).
    bool isCurrentSong(const SongEntity& queued) const;
    // How the queue came to be what it is when the playing index is placed in it.
    enum class QueueChange {
        // A queue started afresh (a list, an album, a single song's suggestions).
        started,
        // The queue kept, or replaced by the suggestions of a song the listener moved to through it.
        movedThrough,
    };
    // Points indexPlaying at the current song in the queue. The place it holds stays when the song is
    // there. In a queue started afresh the song's first place is taken, else the index goes before the
    // first song. Otherwise the song's place is taken, where it stands more than once the one nearest the
    // place the listener moved to (the later of two as near), so that playing on goes on after the song
    // itself; a queue without the song keeps the place moved to, or an index outside the queue goes
    // before the first song. Then marks the one playing entry.
    void placePlayingIndex(QueueChange change);
    // Marks the entry at indexPlaying as playing (when it is the current song) and no other.
    void markPlayingEntry();

    // playCurrent's steps: the URL to play the song from (none when there is no file or stream; with
    // `choose`, musicBitrate becomes the quality streamed), the controls back to the start of a song, and
    // the song shown on the player and the mini player.
    std::optional<Foundation::URL> playbackUrl(const SongEntity& song, bool choose = true);
    // Shows `text` on the player when it is up (or on its way), else on the screen the listener sees.
    void tellListener(const std::string& text);
    void resetControls();
    void bindOnlineSong(SongEntity& song);
    void bindLocalSong(SongEntity& song);
    // Plays the queued song at indexPlaying through the parent's play-song flow; false when there is no
    // such song or no parent.
    bool playQueuedSong();
    // Plays on from the song that ended by the play modes, unless a song asked for is on its way (the
    // listener moved on, or chose a song on any screen, before the end): that song follows, and the play-on
    // is held back until it is known whether it plays.
    void endOfTrack();
    // The next song by shuffle and repeat, the song that ended shown stopped.
    void playOn();
    // The play button, the slider and the mini player as at the end of a song.
    void showEnded();
    // The engine could not play the song: the reason goes to the log, the listener hears it cannot be
    // played, and the controls stay usable.
    void songFailed(const AudioPlayerState& state);
    void showMiniPlayImage(bool showPlay);
    // The play (with `showPlay`) or pause image, then the loading state as the engine is.
    void setPlayPauseImage(bool showPlay);
    // While the engine waits for the song's bytes (buffering, or waiting for a connection) the spinner
    // stands in the play button's place, here and on the mini player; otherwise the button shows.
    void refreshLoading();
    // Whether the engine holds a song that plays or is on its way: one never given a song, stopped or
    // failed has nothing to pause or resume.
    bool hasLoadedSong() const;
    // The playing entry's row shows a still wave (paused, or failed), the others none.
    void markStillEntry();
    void setArtwork(const std::shared_ptr<AudioItem>& item, const std::string& cover);
    void sendPlayEvent(const SongEntity& song);
    // A new medium-quality item of `url` played from the start.
    void playUrl(const Foundation::URL& url);
    void setTimeLabels(const std::string& current, const std::string& end);

    void onArtistListenReply(const Tasks::Task<std::string>& task);
    void reloadQueueTable();
    // The like button's toasts (sign-in needed, a like that did not go through), 2 seconds.
    void showLikeMessage(const std::string& text);

    Foundation::ObserverBag remoteObservers_;
    // The one overlay the like button's toasts use.
    std::shared_ptr<ProcessView> likeOverlay_;

    // The place of the current song in the shuffle order.
    int indexRandom = 0;
    // The entry the end of the last song moved to, while it may be on its way.
    std::weak_ptr<SongEntity> endMovedTo_;
    // Whether the end of the last song waits for a song asked for meanwhile, its play-on held back.
    bool playOnHeld_ = false;
    // Whether the engine stops because the listener asked it to (the desktop's stop), not at a song's end.
    bool stopHeard_ = false;
    // Whether the queue is the suggestion list of a song the listener moved to through the queue.
    bool queueOfSuggestions_ = false;
    // The ids of the song started last and of the one started before it.
    std::string startedId_;
    std::string startedBeforeId_;
    std::vector<std::shared_ptr<TabEntity>> tabList;
    std::weak_ptr<UIKit::UIView> viewPager;
    std::weak_ptr<UIKit::UIButton> btnRandom;
    std::weak_ptr<UIKit::UIButton> btnJustOneSong;
    std::weak_ptr<UIKit::UIImageView> imgBackgroundBlurFull;
};

}  // namespace lvt
