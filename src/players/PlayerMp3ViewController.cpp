/*
 * Runs the audio player screen: it keeps the queue, gives the engine one item at a time and shows
 * the engine's reports on its own buttons, the mini player and the pager's pages. A move in the
 * queue goes out through the parent's playSong; playCurrent takes the song in songListenEntity,
 * finds its address, starts it and fills the screen. The engine answers through didChangeState,
 * where the end of a track leads to the next choice by shuffle and repeat. The queue, indexPlaying
 * and the songs' isPlay and isPause marks are shared state, which placePlayingIndex brings back in
 * step after a change.
 */
#include "players/PlayerMp3ViewController.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <random>
#include <utility>

#include "avfoundation/AVAudioSession.h"
#include "foundation/FileManager.h"
#include "foundation/Log.h"
#include "foundation/URLEncoding.h"
#include "imageloader/RemoteImageLoader.h"
#include "players/AudioSmallView.h"
#include "players/TabInfoMp3ViewController.h"
#include "players/TabLyricMp3ViewController.h"
#include "players/TabPlaylistMp3ViewController.h"
#include "service/GlobalEntity.h"
#include "service/StringUtils.h"
#include "shell/AppDelegate.h"
#include "shell/ConstantsColor.h"
#include "shell/Libs.h"
#include "shell/ScreenPlayback.h"
#include "shell/Service.h"
#include "shell/ShellFactory.h"
#include "shell/SongLikeServiceBase.h"
#include "ui/ViewExtensions.h"
#include "uikit/UIAccessibility.h"
#include "uikit/UIImage.h"

namespace lvt {

using namespace UIKit;

namespace {

constexpr const char* kPlayImage = "img_play_mp3_another";
constexpr const char* kPauseImage = "img_pause_white_mp3_another";
constexpr const char* kDefaultArtwork = "img_default_song_album";

bool isWebAddress(const std::string& text) {
    auto url = Foundation::URL::fromString(text);
    if (!url)
        return false;
    std::string scheme = url->scheme().value_or("");
    std::transform(scheme.begin(), scheme.end(), scheme.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return scheme == "http" || scheme == "https";
}

// A song downloaded from the service (its id is neither blank nor "0"), as opposed to a device song.
bool isDownloadedSong(const SongEntity& song) {
    // Trimmed first, so that an id of spaces counts as blank and " 0 " as "0".
    auto id = StringUtils::trimmed(song.musicId);
    return !id.empty() && id != "0";
}

// A toggle's picture in the accent colour when it is on, white when off; on, the button is selected.
void showToggle(UIButton& button, const char* name, bool on) {
    button.setImage(tinted(UIImage::named(name), on ? ConstantsColor::primary() : UIColor::white()),
                    UIControlStateNormal);
    button.setSelected(on);
}

}  // namespace

// The engine and the ads belong to the controller and not to its view, so they exist before the
// view is loaded.
PlayerMp3ViewController::PlayerMp3ViewController(const std::shared_ptr<BaseViewController>& parent)
    : playerAudio(AudioPlayer::make()), prerollAds(PrerollAds::make()) {
    parenViewController = parent;
    // Presented over the screens: it takes no header and does not preload itself.
    isPopup = true;
}

// The indexes do not follow the rates: 3 is the lowest, 32kbps. An index outside the table gives
// "" instead of reading past it.
const char* PlayerMp3ViewController::qualityLabel(int index) {
    static const char* const labels[kQualityCount] = {"128kbps", "320kbps", "500kbps", "32kbps"};
    return index >= 0 && index < kQualityCount ? labels[index] : "";
}

// Null when there is no reply, no data in it or no song in the data; callers have to test for it.
std::shared_ptr<SongEntity> PlayerMp3ViewController::currentSong() const {
    if (!songListenEntity || !songListenEntity->data)
        return nullptr;
    return songListenEntity->data->music;
}

// --- Life cycle -----------------------------------------------------------------------------------------

void PlayerMp3ViewController::viewDidLoad() {
    PlayerMp3ViewControllerBase::viewDidLoad();
    setupSliderThumb();
    pagerTabs();
    refreshShuffleRepeat();
    // The observers hold the player weakly: a strong link would keep it alive as long as they are
    // registered.
    std::weak_ptr<PlayerMp3ViewController> weak = selfAs<PlayerMp3ViewController>();
    auto& center = Foundation::NotificationCenter::defaultCenter();
    // Turns a notification name and a member without arguments into an observer. Its token goes to
    // remoteObservers_, and a notification that comes after the player is gone does nothing.
    auto observe = [&](const char* name, void (PlayerMp3ViewController::*handler)()) {
        remoteObservers_.add(center.addObserver(name, nullptr, [weak, handler](const auto&) {
            if (auto self = weak.lock())
                ((*self).*handler)();
        }));
    };
    observe("actionPlayMediaCenter", &PlayerMp3ViewController::actionPlayMediaCenter);
    observe("actionPauseMediaCenter", &PlayerMp3ViewController::actionPauseMediaCenter);
    observe("actionNextMediaCenter", &PlayerMp3ViewController::actionNextMediaCenter);
    observe("actionPrevMediaCenter", &PlayerMp3ViewController::actionPrevMediaCenter);
    observe("actionStopMediaCenter", &PlayerMp3ViewController::actionStopMediaCenter);
    prerollAds->setupAds(selfAs<PlayerMp3ViewController>());
}

void PlayerMp3ViewController::viewWillAppear(bool animated) {
    PlayerMp3ViewControllerBase::viewWillAppear(animated);
    // True from the start of appearing to the start of disappearing, whereas isShowPlayerMp3 is
    // true only between the ends of the two transitions.
    isShowPlayer = true;
    if (parentTabViewController)
        parentTabViewController->moveToViewController(kInfoPage, false);
    // A quality list left open last time would otherwise still cover the screen.
    if (auto table = tableViewMusicBitrate.lock())
        table->setHidden(true);
}

void PlayerMp3ViewController::viewDidAppear(bool animated) {
    PlayerMp3ViewControllerBase::viewDidAppear(animated);
    // Each page in turn hears that the player is on screen; the cover page is shown last.
    if (parentTabViewController) {
        // A listener's place in the list doubles as its page number, so pages have to join in the
        // pager's order. The loop goes by index and reads the size again each time, so a listener
        // joining during the call does not break it.
        for (std::size_t i = 0; i < listOnChangeDataFinishProtocol.size(); ++i) {
            parentTabViewController->moveToViewController(static_cast<int>(i), false);
            if (auto listener = listOnChangeDataFinishProtocol[i].lock())
                listener->onChangeDataFinish();
        }
        parentTabViewController->moveToViewController(kInfoPage, false);
    }
    isShowPlayerMp3 = true;
}

void PlayerMp3ViewController::viewWillDisappear(bool animated) {
    PlayerMp3ViewControllerBase::viewWillDisappear(animated);
    isShowPlayer = false;
}

void PlayerMp3ViewController::viewDidDisappear(bool animated) {
    PlayerMp3ViewControllerBase::viewDidDisappear(animated);
    isShowPlayerMp3 = false;
}

// --- Queue ----------------------------------------------------------------------------------------------

void PlayerMp3ViewController::setTrackList(const std::vector<std::shared_ptr<SongEntity>>& list,
                                           ListentType type) {
    // The list is copied, but the songs are shared with the caller, so the isPlay and isPause
    // marks set here show on its objects too.
    track_list = list;
    queueOfSuggestions_ = type == ListentType::clickItemPlaylist;
    // A list that comes with clickItemPlaylist, the type playQueuedSong itself sends, keeps the
    // place the listener moved to; with another type the place is sought from the top.
    placePlayingIndex(type == ListentType::clickItemPlaylist ? QueueChange::movedThrough
                                                             : QueueChange::started);
    if (list.empty())
        return;
    // Counts the songs of the group "Playlist", on which the modes for a single pick depend.
    auto grouped = std::count_if(list.begin(), list.end(),
                                 [](const auto& song) { return song && song->songGroup == "Playlist"; });
    // A single pick with no grouped song leaves shuffle and repeat as the listener set them.
    // Otherwise shuffle goes off, and one grouped song sets repeat to 2, that song over and over,
    // while several set it to 0.
    if (type == ListentType::clickItemSingle) {
        if (grouped == 0) {
            refreshShuffleRepeat();
            return;
        }
        GlobalEntity::setMusicRandom(false);
        GlobalEntity::setMusicRepeat(grouped == 1 ? 2 : 0);
    } else if (type == ListentType::clickItemHavePlaylist) {
        GlobalEntity::setMusicRandom(false);
        GlobalEntity::setMusicRepeat(0);
    }
    refreshShuffleRepeat();
}

// Rebuilds the queue from the suggestions that came with the current song. An empty suggestion
// list gives a queue of that song alone, while a missing one leaves the queue empty.
void PlayerMp3ViewController::loadSuggestionQueue() {
    track_list.clear();
    queueOfSuggestions_ = false;
    auto song = currentSong();
    // Without a reply or a suggestion list the queue stays empty.
    if (!song || !songListenEntity->data->_sugessgion) {
        placePlayingIndex(QueueChange::started);
        return;
    }
    const auto& suggestions = *songListenEntity->data->_sugessgion;
    if (suggestions.empty()) {
        track_list.push_back(song);
    } else {
        for (const auto& suggestion : suggestions)
            if (suggestion)
                track_list.push_back(suggestion);
        // Takes out the songs of category "1", which sendPlayEvent reports as "Video". Null
        // entries were left out just above, so the test can read each song; the queue may end up
        // empty.
        std::erase_if(track_list, [](const auto& s) { return s->catId == "1"; });
    }
    placePlayingIndex(QueueChange::started);
}

// Finds the song's place again before the table reloads, because the rows are drawn from the marks
// and the scroll follows them.
void PlayerMp3ViewController::markPlayingTrack() {
    placePlayingIndex(QueueChange::movedThrough);
    if (tabPlaylistViewController)
        tabPlaylistViewController->reloadAndScrollToCurrent();
}

// Equal ids are needed but do not always suffice: two device songs may both have the id "0", and
// then only the same localUrl makes them one song. For an online or downloaded song the id
// decides.
bool PlayerMp3ViewController::isCurrentSong(const SongEntity& queued) const {
    auto song = currentSong();
    if (!song || queued.musicId != song->musicId)
        return false;
    // Device songs share the id of none: their files tell them apart.
    return song->isOnline || isDownloadedSong(*song) || queued.localUrl == song->localUrl;
}

// Points indexPlaying at the current song and renews the marks. An index already on the song
// stays. In a queue A B C B with B playing, a start afresh gives 1, while moving through from
// index 2 finds 1 and 3 equally near and takes 3. If the song is not in the queue, moving through
// keeps an index inside it, so that next goes on from there; otherwise the index becomes -1.
void PlayerMp3ViewController::placePlayingIndex(QueueChange change) {
    const int count = static_cast<int>(track_list.size());
    const bool inside = indexPlaying >= 0 && indexPlaying < count;
    const auto holdsSong = [&](int i) {
        const auto& queued = track_list[static_cast<std::size_t>(i)];
        return queued && isCurrentSong(*queued);
    };
    if (!inside || !holdsSong(indexPlaying)) {
        // The song's place nearest the one to keep (the later of two as near): from the start of a queue
        // started afresh, else from the place the listener moved to.
        const int from = change == QueueChange::started ? 0 : indexPlaying;
        std::optional<int> own;
        for (int i = 0; i < count; ++i)
            if (holdsSong(i) && (!own || std::abs(i - from) <= std::abs(*own - from)))
                own = i;
        if (own)
            indexPlaying = *own;
        else if (change == QueueChange::started || !inside)
            indexPlaying = -1;
    }
    markPlayingEntry();
}

// Place and song must both match: a song queued twice is marked once, and an index left on another
// song marks nothing.
void PlayerMp3ViewController::markPlayingEntry() {
    for (std::size_t i = 0; i < track_list.size(); ++i)
        if (auto& queued = track_list[i])
            queued->isPlay = static_cast<int>(i) == indexPlaying && isCurrentSong(*queued);
}

// Makes a random order of queue indexes with the playing one in front: with five songs and index 2
// playing, 2 comes first and 0, 1, 3 and 4 follow shuffled. indexRandom starts at 0, on the
// playing song, so the first step leads to a different one.
void PlayerMp3ViewController::buildShuffleOrder() {
    listRandomNow.clear();
    indexRandom = 0;
    const int count = static_cast<int>(track_list.size());
    if (count == 0)
        return;
    int lead = -1;
    for (int i = 0; i < count; ++i)
        if (track_list[static_cast<std::size_t>(i)]->isPlay)
            lead = i;
    // Nothing marked: the playing index leads (the first song when it lies outside the queue).
    if (lead < 0)
        lead = indexPlaying >= 0 && indexPlaying < count ? indexPlaying : 0;
    for (int i = 0; i < count; ++i)
        if (i != lead)
            listRandomNow.push_back(i);
    // Static, so it is seeded once and later shuffles carry on its sequence.
    static std::mt19937 generator{std::random_device{}()};
    std::shuffle(listRandomNow.begin(), listRandomNow.end(), generator);
    listRandomNow.insert(listRandomNow.begin(), lead);
}

// Asks the parent for the song at indexPlaying. True means that the request was made, not that the
// song plays; false means that the index lies outside the queue or there is no parent, and callers
// then leave the buttons alone.
bool PlayerMp3ViewController::playQueuedSong() {
    if (indexPlaying < 0 || indexPlaying >= static_cast<int>(track_list.size()) || !parenViewController)
        return false;
    parenViewController->playSong(track_list[static_cast<std::size_t>(indexPlaying)],
                                  ListentType::clickItemPlaylist, std::nullopt, false, false);
    return true;
}

// The order is built when its length differs from the queue's, which covers the first use. After
// its last entry it starts again from the front in the same order. With a single song the step
// wraps to 0 and that song plays again.
void PlayerMp3ViewController::playNextShuffled() {
    if (listRandomNow.size() != track_list.size())
        buildShuffleOrder();
    if (listRandomNow.empty())
        return;
    indexRandom = indexRandom + 1 < static_cast<int>(listRandomNow.size()) ? indexRandom + 1 : 0;
    indexPlaying = listRandomNow[static_cast<std::size_t>(indexRandom)];
    playQueuedSong();
}

// The index is tried first, so of a song queued twice the same entry plays again.
void PlayerMp3ViewController::replayCurrent() {
    if (playQueuedSong())
        return;
    // The current song is no longer in the queue: it is asked for again by itself.
    if (auto song = currentSong(); song && parenViewController)
        parenViewController->playSong(song, ListentType::clickItemPlaylist, std::nullopt, false, false);
}

// Steps back and wraps round: with four songs, 2 gives 1, while 0, -1 and 9 all give 3. An empty
// queue gives -1, which playQueuedSong refuses.
void PlayerMp3ViewController::playPrevious() {
    const int count = static_cast<int>(track_list.size());
    indexPlaying = indexPlaying <= 0 || count == 0 || indexPlaying > count ? count - 1 : indexPlaying - 1;
    if (playQueuedSong())
        showMiniPlayImage(true);
}

// The plain next place is one further, or 0 after the last or from outside the queue. With
// queueOfSuggestions_ set, the current song and the one started before it are passed over: in A B
// C with A playing after B, index 1 is skipped and 2 is taken. The ids "" and "0" do not count as
// the song before, as many device songs share them.
int PlayerMp3ViewController::placeToPlayOn() const {
    const int count = static_cast<int>(track_list.size());
    const auto after = [count](int place) { return place >= 0 && place < count - 1 ? place + 1 : 0; };
    const int next = after(indexPlaying);
    if (!queueOfSuggestions_ || count == 0)
        return next;
    const auto passedOver = [&](int place) {
        const auto& queued = track_list[static_cast<std::size_t>(place)];
        return !queued || isCurrentSong(*queued) ||
               (!startedBeforeId_.empty() && startedBeforeId_ != "0" && queued->musicId == startedBeforeId_);
    };
    int place = next;
    // Looks at each place once at most, so the search ends even when all of them are passed over;
    // the plain next place is then used.
    for (int tried = 1; tried < count && passedOver(place); ++tried)
        place = after(place);
    return passedOver(place) ? next : place;
}

// When a track has just ended and playOn has already asked for the next song, a press while that
// song is on its way means the same move, and a second step would jump over it. The exchange
// clears the note, so another press does move on.
void PlayerMp3ViewController::playNext() {
    if (auto moved = std::exchange(endMovedTo_, {}).lock(); moved && moved == ScreenPlayback::songOnItsWay())
        return;
    indexPlaying = placeToPlayOn();
    if (playQueuedSong())
        showMiniPlayImage(true);
}

// 0 is off, 1 the whole queue and 2 the one song; a stored value outside these counts as off.
int PlayerMp3ViewController::repeatMode() {
    auto mode = GlobalEntity::musicRepeat();
    return mode >= 0 && mode <= 2 ? static_cast<int>(mode) : 0;
}

void PlayerMp3ViewController::endOfTrack() {
    if (ScreenPlayback::songOnItsWay()) {
        // Next, previous or a row on any screen was pressed as the song ended: the song asked for follows,
        // or, should it not play, the play-on held back here.
        playOnHeld_ = true;
        // The controls show the end at once, though nothing has been chosen to follow yet.
        showEnded();
        return;
    }
    playOn();
}

// The exchange clears the flag whether or not anything plays, so one held end plays on once at
// most.
void PlayerMp3ViewController::playOnIfHeld() {
    // Whatever the engine was given since (a song started, the song played again) took the end's place.
    if (std::exchange(playOnHeld_, false) && playerItem)
        playOn();
}

// Chooses what follows a finished track; shuffle comes before repeat. The song asked for is kept
// in endMovedTo_, so that playNext can tell a press that came just as the track ended. A replay
// notes nothing, and next then moves on as usual.
void PlayerMp3ViewController::playOn() {
    const int repeat = repeatMode();
    if (GlobalEntity::musicRandom()) {
        playNextShuffled();
        endMovedTo_ = ScreenPlayback::songOnItsWay();
    } else if (repeat == 2) {
        replayCurrent();
    } else {
        // Repeat off or the whole queue: the next song, the first after the last (or after a place outside
        // the queue, where a queue that changed under the song leaves it).
        indexPlaying = placeToPlayOn();
        if (playQueuedSong() && repeat == 0)
            showMiniPlayImage(true);
        endMovedTo_ = ScreenPlayback::songOnItsWay();
    }
    showEnded();
}

// Shows the stopped look on the player and the mini player; the pause picture comes back when the
// engine reports playing.
void PlayerMp3ViewController::showEnded() {
    setPlayPauseImage(true);
    if (auto slider = sliderTime.lock())
        slider->setValue(0, false);
    showMiniPlayImage(true);
}

// --- Playback -------------------------------------------------------------------------------------------

void PlayerMp3ViewController::reloadQueueTable() {
    if (tabPlaylistViewController)
        tabPlaylistViewController->reloadRows();
}

void PlayerMp3ViewController::showMiniPlayImage(bool showPlay) {
    if (!parenViewController)
        return;
    if (auto bar = BaseViewController::sharedAudioSmallView())
        bar->updatePlayPause(showPlay);
}

// The picture, the spoken label and the spinner change together, so that a screen reader names
// what the button will do.
void PlayerMp3ViewController::setPlayPauseImage(bool showPlay) {
    if (auto button = btnPlayPause.lock()) {
        button->setImage(UIImage::named(showPlay ? kPlayImage : kPauseImage), UIControlStateNormal);
        setAccessibilityLabel(*button, showPlay ? "Phát" : "Tạm dừng");
    }
    refreshLoading();
}

// The spinner shows in the play button's place while an item is buffering or waiting for a
// connection. Without playerItem it stays away whatever the engine's state is. The mini player
// gets the same answer.
void PlayerMp3ViewController::refreshLoading() {
    const auto& state = playerAudio->state();
    const bool loading = playerItem && (state.is(AudioPlayerState::Kind::buffering) ||
                                        state.is(AudioPlayerState::Kind::waitingForConnection));
    showSpinnerInPlace(processLoading.lock(), btnPlayPause.lock(), loading);
    if (!parenViewController)
        return;
    if (auto bar = std::dynamic_pointer_cast<AudioSmallView>(BaseViewController::sharedAudioSmallView()))
        bar->showLoading(loading);
}

// Playing, paused, buffering and waiting count as loaded. Stopped and failed do not: there is
// nothing to resume, and replayStopped has to start the item again.
bool PlayerMp3ViewController::hasLoadedSong() const {
    const auto& state = playerAudio->state();
    return playerItem && playerAudio->currentItem() && !state.is(AudioPlayerState::Kind::stopped) &&
           !state.is(AudioPlayerState::Kind::failed);
}

void PlayerMp3ViewController::setTimeLabels(const std::string& current, const std::string& end) {
    if (auto label = lblCurrentTime.lock())
        label->setText(current);
    if (auto label = lblEntime.lock())
        label->setText(end);
}

// The delegate is set before the item is given, so that the first state change is already heard
// here. A new item also cancels a play-on held back from the last track's end.
void PlayerMp3ViewController::playUrl(const Foundation::URL& url) {
    playerAudio->setDelegate(std::weak_ptr<AudioPlayerDelegate>(selfAs<PlayerMp3ViewController>()));
    playerItem = AudioItem::make(std::nullopt, url, std::nullopt);
    playOnHeld_ = false;
    playerAudio->playItems({playerItem}, 0);
    // A new item while the one before was still loading changes no state: the spinner goes on.
    refreshLoading();
}

// Starts the song in songListenEntity. Its address is found before the index, the controls or the
// engine are touched, so a missing song or file brings a message and returns while the engine
// keeps what it has.
void PlayerMp3ViewController::playCurrent() {
    // The ad is asked for first; playback does not wait for it.
    prerollAds->loadPrerollAds();
    if (auto error = AVFoundation::AVAudioSession::sharedInstance().setCategory(
            AVFoundation::AVAudioSessionCategoryPlayback,
            AVFoundation::AVAudioSessionCategoryOptionDefaultToSpeaker))
        Foundation::Log::info(
            "players", "The audio session refused the playback category: " + error->localizedDescription);
    auto self = selfAs<PlayerMp3ViewController>();
    auto song = currentSong();
    if (!song) {
        Libs::showMessage(self, kNoSongMessage);
        return;
    }
    auto url = playbackUrl(*song);
    if (!url) {
        Libs::showMessage(self, kBadFileMessage);
        return;
    }
    // The index and marks have to be right before resetControls, which reloads the playlist and
    // scrolls to the current row.
    placePlayingIndex(QueueChange::movedThrough);
    endMovedTo_.reset();
    // Keeps the ids of the last two different songs: after A and then B, startedId_ is B and
    // startedBeforeId_ is A. Playing B again changes neither, so placeToPlayOn still knows about
    // A.
    if (song->musicId != startedId_)
        startedBeforeId_ = std::exchange(startedId_, song->musicId);
    resetControls();
    playUrl(*url);
    // Only after playUrl, which replaces playerItem; set earlier, the texts would go to the item
    // before.
    playerItem->setArtist(song->musicArtist);
    playerItem->setAlbum(song->musicAlbum);
    playerItem->setTitle(song->musicTitle);
    if (song->isOnline)
        bindOnlineSong(*song);
    else
        bindLocalSong(*song);
    refreshLikeButton();
    bitrateList();
    sendPlayEvent(*song);
}

// Gives the address to play, or nothing when the song has no file. Online songs are asked through
// streamUrl or, with choose false, through streamFile, as checkPlayable does. A downloaded file is
// looked up in the documents folder and becomes a file URL.
std::optional<Foundation::URL> PlayerMp3ViewController::playbackUrl(const SongEntity& song, bool choose) {
    if (song.isOnline) {
        std::string text = choose ? streamUrl(song) : streamFile(song);
        if (Libs::isEmpty(text))
            return std::nullopt;
        // Encoded first, because spaces or accented letters in the address could keep it from
        // parsing as a URL.
        return Foundation::URL::fromString(
            Foundation::percentEncodeKeepingEscapes(text, Foundation::CharacterSet::urlQueryAllowed()));
    }
    if (Libs::isEmpty(localFileUrl(song)))
        return std::nullopt;
    // A downloaded file plays from its path; a device song from its asset URL.
    if (!isDownloadedSong(song) && Libs::isDeviceLibrarySong(song.localUrl))
        return Foundation::URL::fromString(Foundation::percentEncodeKeepingEscapes(
            song.localUrl, Foundation::CharacterSet::urlQueryAllowed()));
    auto path = Foundation::FileManager::defaultManager().resolveInDocuments(song.localUrl);
    if (!path)
        return std::nullopt;
    return Foundation::URL::fileURLWithPath(path->string());
}

void PlayerMp3ViewController::resetControls() {
    if (tabPlaylistViewController)
        tabPlaylistViewController->reloadAndScrollToCurrent();
    setTimeLabels("00:00", "00:00");
    if (auto slider = sliderTime.lock()) {
        slider->setValue(0, false);
        slider->setMinimumValue(0);
    }
    // The play picture stands until the engine reports playing, which may take a while on a slow
    // connection.
    setPlayPauseImage(true);
    // With fewer than two songs, previous and next have no other song to go to.
    bool several = track_list.size() >= 2;
    for (const auto& weak : {btnPrev, btnNext})
        if (auto button = weak.lock())
            button->setEnabled(several);
}

void PlayerMp3ViewController::bindOnlineSong(SongEntity& song) {
    if (auto button = btnDownload.lock())
        button->setEnabled(true);
    Service::bindSongHeader(song, lblSongName.lock(), lblSingerName.lock(), imgBackgroundBlurFull.lock());
    if (tabInfoViewController)
        tabInfoViewController->showSong();
    if (tabLyricViewController)
        tabLyricViewController->showLyricsForPreferredMode();
    if (auto bar = std::dynamic_pointer_cast<AudioSmallView>(BaseViewController::sharedAudioSmallView()))
        bar->update();
    setArtwork(playerItem, Service::songImageUrl(song));
    song.isPlay = true;
    // songListenEntity and its data are not tested again, as playCurrent found the song through
    // them. A song suggested twice gets two marks here, which markPlayingEntry then cuts to one in
    // the queue.
    if (songListenEntity->data->_sugessgion)
        for (const auto& suggestion : *songListenEntity->data->_sugessgion)
            suggestion->isPlay = suggestion->musicId == song.musicId;
    // Where the queue holds these suggestions, only the playing place keeps its mark.
    markPlayingEntry();
}

void PlayerMp3ViewController::bindLocalSong(SongEntity& song) {
    if (auto button = btnDownload.lock())
        button->setEnabled(false);
    Service::bindSongWithLocalImage(song, lblSongName.lock(), lblSingerName.lock(),
                                    imgBackgroundBlurFull.lock());
    if (tabInfoViewController)
        tabInfoViewController->showLocalSong();
    if (tabLyricViewController)
        tabLyricViewController->showLyric();
    if (auto bar = std::dynamic_pointer_cast<AudioSmallView>(BaseViewController::sharedAudioSmallView()))
        bar->updateState();
    // The lock screen's artwork: the local cover at the size it shows, decoded on the image loader's work
    // queue; the default artwork meanwhile, so that the file's own artwork is not decoded whole here.
    std::weak_ptr<PlayerMp3ViewController> weakSelf = selfAs<PlayerMp3ViewController>();
    std::weak_ptr<AudioItem> weakItem = playerItem;
    // Tells whether the cover came during the call itself; the default set below must not replace
    // it then. It is shared because the callback may run after this method has returned.
    auto delivered = std::make_shared<bool>(false);
    Service::loadLocalCover(
        song, AudioItem::coverPixels,
        [weakSelf, weakItem, delivered, url = Service::songImageUrl(song)](std::shared_ptr<UIImage> cover) {
            *delivered = true;
            auto self = weakSelf.lock();
            // The callback keeps the item it was made for, so a cover that comes late is never put
            // on the next song.
            auto item = weakItem.lock();
            if (!self || !item)
                return;
            if (cover)
                item->setCoverImage(std::move(cover));
            else
                self->setArtwork(item, url);
        });
    if (!*delivered)
        playerItem->setCoverImage(UIImage::named(kDefaultArtwork));
}

// Gives the item its cover, fetched when the address is a web one. The fetch holds the item
// weakly, so a picture for an item already gone is dropped; a failed fetch or an empty result
// gives the default artwork.
void PlayerMp3ViewController::setArtwork(const std::shared_ptr<AudioItem>& item, const std::string& cover) {
    // Only a web address is fetched; anything else gets the default artwork at once.
    auto url =
        !Libs::isEmpty(cover) && isWebAddress(cover) ? Foundation::URL::fromString(cover) : std::nullopt;
    if (!url) {
        item->setCoverImage(UIImage::named(kDefaultArtwork));
        return;
    }
    std::weak_ptr<AudioItem> weakItem = item;
    ImageLoader::RemoteImageLoader::shared()->fetch(*url).continueWith(
        [weakItem](const Tasks::Task<std::shared_ptr<UIImage>>& task) {
            auto target = weakItem.lock();
            if (!target)
                return;
            auto image = task.isSucceeded() ? task.result() : nullptr;
            target->setCoverImage(image ? image : UIImage::named(kDefaultArtwork));
        });
}

// The text reads like "Title - Artist - 320kbps(Mp3 online)". With no active quality that part is
// empty, and should several be active, the last one is named.
void PlayerMp3ViewController::sendPlayEvent(const SongEntity& song) {
    std::string active;
    for (const auto& entry : musicBitrateArrayEntity)
        if (entry->isActive.value_or(false))
            active = entry->musicBitrateName;
    std::string kind = song.catId == "1" ? "Video" : "Mp3";
    sendEvent("Hành động play mp3", song.musicTitle + " - " + song.musicArtist + " - " + active + "(" + kind +
                                        (song.isOnline ? " online)" : " offline)"));
}

// Pauses what plays, resumes what is paused and otherwise leaves it to replayStopped, which starts
// a stopped or failed song again but ignores a press while one is buffering.
void PlayerMp3ViewController::togglePlayPause() {
    const auto& state = playerAudio->state();
    if (state.is(AudioPlayerState::Kind::playing))
        remotePause();
    else if (state.is(AudioPlayerState::Kind::paused))
        remotePlay();
    else
        replayStopped();
}

void PlayerMp3ViewController::replayStopped() {
    // The current song again from its start, wherever it stands in the queue, once it has stopped or
    // failed; one on its way (buffering, waiting for a connection) is left to come.
    const auto& state = playerAudio->state();
    if (state.is(AudioPlayerState::Kind::stopped) || state.is(AudioPlayerState::Kind::failed))
        playItem();
}

// Gives the engine the same item again, with its texts and cover, so no address is looked up.
// Clearing playOnHeld_ keeps an earlier end of track from moving away from the song now restarted.
void PlayerMp3ViewController::playItem() {
    if (!playerItem)
        return;
    playOnHeld_ = false;
    playerAudio->playItems({playerItem}, 0);
    setPlayPauseImage(false);
}

void PlayerMp3ViewController::remotePause() {
    // Nothing loaded: nothing to pause, and the buttons stay as they are.
    if (!hasLoadedSong())
        return;
    playerAudio->pause();
    setPlayPauseImage(true);
    showMiniPlayImage(true);
}

void PlayerMp3ViewController::remotePlay() {
    // Nothing loaded: nothing to resume, and the play button never says "Tạm dừng".
    if (!hasLoadedSong())
        return;
    playerAudio->resume();
    setPlayPauseImage(false);
    showMiniPlayImage(false);
}

void PlayerMp3ViewController::stopPlayback() {
    playerAudio->stop();
    // Without playerItem, hasLoadedSong is false and playItem returns at once, so play has nothing
    // to start until playUrl makes a new item.
    playerItem.reset();
    setPlayPauseImage(true);
    showMiniPlayImage(true);
    // Nothing left for the mini player to show: it closes.
    if (auto shown = BaseViewController::currentBaseViewController())
        shown->playback()->updateMiniPlayerVisibility();
}

void PlayerMp3ViewController::actionPlayMediaCenter() {
    if (playerAudio->state().is(AudioPlayerState::Kind::paused))
        remotePlay();
    else
        replayStopped();
}

// Tested for playing, where remotePause would also accept a song still buffering.
void PlayerMp3ViewController::actionPauseMediaCenter() {
    if (playerAudio->state().is(AudioPlayerState::Kind::playing))
        remotePause();
}

void PlayerMp3ViewController::actionStopMediaCenter() {
    // The song stays on show, stopped: play starts it again from its start, and nothing plays on.
    if (!hasLoadedSong())
        return;
    // The flag is up only during the call, so that didChangeState takes the stop it reports as one
    // asked for and not as the end of the track, which would start the next song.
    stopHeard_ = true;
    playerAudio->stop();
    stopHeard_ = false;
    setPlayPauseImage(true);
    showMiniPlayImage(true);
    markStillEntry();
}

void PlayerMp3ViewController::actionNextMediaCenter() {
    playNext();
}

void PlayerMp3ViewController::actionPrevMediaCenter() {
    playPrevious();
}

// Draws both toggles from the stored settings and keeps them apart: shuffle on sets the stored
// repeat to 0. Turning shuffle off again therefore leaves repeat off.
void PlayerMp3ViewController::refreshShuffleRepeat() {
    auto random = btnRandom.lock();
    auto repeat = btnJustOneSong.lock();
    if (GlobalEntity::musicRandom()) {
        GlobalEntity::setMusicRepeat(0);
        if (random)
            showToggle(*random, "img_random_white", true);
        if (repeat)
            showToggle(*repeat, "img_repeat_mp3_white", false);
        return;
    }
    if (random)
        showToggle(*random, "img_random_white", false);
    if (!repeat)
        return;
    switch (repeatMode()) {
        case 1:
            showToggle(*repeat, "img_repeat_mp3_white", true);
            break;
        case 2:
            showToggle(*repeat, "img_just_one_white", true);
            break;
        default:
            showToggle(*repeat, "img_repeat_mp3_white", false);
            break;
    }
}

// The list of liked songs decides, not the flag the song came with; without the service the song
// counts as not liked.
void PlayerMp3ViewController::refreshLikeButton() {
    auto song = currentSong();
    if (!song)
        return;
    auto favourites = ShellFactory::shared().makeSongLikeService();
    song->isLike = favourites && favourites->isLiked(song->keyId());
    if (auto button = btnLike.lock())
        showToggle(*button, song->isLike ? "img_like_white_active" : "img_like_white", song->isLike);
}

// Anything that does not fit a 32-bit count of seconds gives "00:00": NaN, infinity, negative
// times and 2147483648 or more. The test comes before the cast, which would be undefined for such
// values. Fractions are cut off, so 75.9 counts as 75 seconds.
std::string PlayerMp3ViewController::timeText(double seconds) {
    if (!std::isfinite(seconds) || seconds < 0 ||
        seconds >= static_cast<double>(std::numeric_limits<int32_t>::max()) + 1)
        return "00:00";
    return Libs::formatDuration(static_cast<int32_t>(seconds));
}

// A time that is not finite still sets the label, to "00:00", but leaves the slider where it is.
void PlayerMp3ViewController::showTime(const std::weak_ptr<UILabel>& label,
                                       const std::weak_ptr<UISlider>& slider, double time, bool animated) {
    if (auto l = label.lock())
        l->setText(timeText(time));
    if (auto s = slider.lock(); s && std::isfinite(time))
        s->setValue(static_cast<float>(time), animated);
}

// --- Actions --------------------------------------------------------------------------------------------

void PlayerMp3ViewController::btnPrevTouchUpInside(UIButton&) {
    playPrevious();
}

void PlayerMp3ViewController::btnNextTouchUpInside(UIButton&) {
    playNext();
}

void PlayerMp3ViewController::btnPlayPauseTouchUpInside(UIButton&) {
    togglePlayPause();
}

void PlayerMp3ViewController::btnRandomSongTouchUpInside(UIButton&) {
    GlobalEntity::setMusicRandom(!GlobalEntity::musicRandom());
    refreshShuffleRepeat();
}

// Goes from off to the whole queue, to one song and back to off, that is 0, 1, 2, 0; another
// stored value goes to 0. Shuffle has to go off first, or refreshShuffleRepeat would set the mode
// back to 0.
void PlayerMp3ViewController::btnJustOneSongTouchUpInside(UIButton&) {
    GlobalEntity::setMusicRandom(false);
    int mode = static_cast<int>(GlobalEntity::musicRepeat());
    GlobalEntity::setMusicRepeat(mode == 0 ? 1 : mode == 1 ? 2 : 0);
    refreshShuffleRepeat();
}

// Likes or unlikes a song for a signed-in listener. True means that the request was sent and
// answered will be called with its outcome; on false answered is not called, and only a missing
// sign-in is told through say.
bool PlayerMp3ViewController::toggleLike(const std::shared_ptr<SongEntity>& song,
                                         const std::function<void(const std::string&)>& say,
                                         std::function<void(bool)> answered) {
    auto user = GlobalEntity::currentUser();
    if (user)
        user->refreshProfileIfNeeded();
    if (!user || Libs::isEmpty(user->sid())) {
        say(kNotSignedInMessage);
        return false;
    }
    if (!song)
        return false;
    auto service = ShellFactory::shared().makeSongLikeService();
    if (!service)
        return false;
    // The old flag chooses between like and unlike, so it may be turned over only after this line.
    // It is turned before the reply, and a caller has to put it right if the request fails.
    auto task = song->isLike ? service->unlike(song->keyId(), song->kindText()) : service->like(*song);
    song->isLike = !song->isLike;
    task.continueWith([answered = std::move(answered)](const auto& done) { answered(done.isSucceeded()); });
    return true;
}

void PlayerMp3ViewController::btnLikeTouchUpInside(UIButton&) {
    auto song = currentSong();
    std::weak_ptr<PlayerMp3ViewController> weak = selfAs<PlayerMp3ViewController>();
    // The message callback is used only during the call and can hold this; the reply may come
    // after the player is gone and so holds it weakly.
    const bool sent = toggleLike(
        song, [this](const std::string& text) { showLikeMessage(text); },
        [weak](bool taken) {
            auto self = weak.lock();
            if (!self)
                return;
            self->refreshLikeButton();
            if (!taken)
                self->showLikeMessage(SongLikeServiceBase::kFailedText);
        });
    if (!sent)
        return;
    // The heart follows the flag at once; the reply redraws it from the list.
    if (auto button = btnLike.lock())
        showToggle(*button, song->isLike ? "img_like_white_active" : "img_like_white", song->isLike);
}

// The overlay is made on first use, since it needs the view, and then used again.
void PlayerMp3ViewController::showLikeMessage(const std::string& text) {
    if (!likeOverlay_)
        likeOverlay_ = std::make_shared<ProcessView>(view());
    likeOverlay_->showMessage(text, false, 0, 2);
}

void PlayerMp3ViewController::btnClosePlayerMp3(UIButton&) {
    if (parenViewController)
        dismiss(true);
}

void PlayerMp3ViewController::btnDownloadTouchUpInside(UIButton&) {
    if (auto song = currentSong(); song && parenViewController)
        parenViewController->showPopupDownload(song);
}

void PlayerMp3ViewController::btnShareTouchUpInside(UIButton&) {
    // A song without an address to share, such as a file from the device, does nothing here.
    if (auto song = currentSong(); song && parenViewController && !Libs::isEmpty(song->fullUrl))
        parenViewController->shareSong(song->fullUrl);
}

void PlayerMp3ViewController::btnAddPlaylistTouchUpInside(UIButton&) {
    if (auto song = currentSong(); song && parenViewController)
        parenViewController->showAddToPlaylist(song);
}

// --- Engine ---------------------------------------------------------------------------------------------

void PlayerMp3ViewController::didChangeState(AudioPlayer&, const AudioPlayerState& from,
                                             const AudioPlayerState& to) {
    // Turns the engine's states into what the listener sees. Only a stop that follows a state
    // other than buffering, and that was not asked for, counts as the end of a track and moves the
    // queue on.
    switch (to.kind()) {
        case AudioPlayerState::Kind::stopped:
            // A start that never got going is no end of a track, nor is a stop asked for.
            if (stopHeard_)
                refreshLoading();
            else if (!from.is(AudioPlayerState::Kind::buffering))
                endOfTrack();
            else
                refreshLoading();
            break;
        case AudioPlayerState::Kind::paused:
            showMiniPlayImage(true);
            markStillEntry();
            refreshLoading();
            break;
        case AudioPlayerState::Kind::failed:
            songFailed(to);
            break;
        case AudioPlayerState::Kind::playing:
            setPlayPauseImage(false);
            showMiniPlayImage(false);
            // Sound is running again, so no row may keep its paused look.
            for (const auto& song : track_list)
                song->isPause = false;
            reloadQueueTable();
            break;
        case AudioPlayerState::Kind::buffering:
        case AudioPlayerState::Kind::waitingForConnection:
            refreshLoading();
            break;
    }
}

// Clears the mark on all rows before setting one, so that at most the row at indexPlaying stands
// still; with the index outside the queue none does.
void PlayerMp3ViewController::markStillEntry() {
    for (const auto& song : track_list)
        song->isPause = false;
    if (indexPlaying >= 0 && indexPlaying < static_cast<int>(track_list.size()))
        track_list[static_cast<std::size_t>(indexPlaying)]->isPause = true;
    reloadQueueTable();
}

// Reports a song that could not be played and stays on it. The log gets the system error with its
// domain and code if there is one, else the count of retries, else a general phrase.
void PlayerMp3ViewController::songFailed(const AudioPlayerState& state) {
    auto song = currentSong();
    std::string why = "the player gave up";
    if (const auto& error = state.error()) {
        if (error->error)
            why = error->error->localizedDescription + " (" + error->error->domain + " " +
                  std::to_string(error->error->code) + ")";
        else if (error->kind == AudioPlayerError::Kind::maximumRetryCountHit)
            why = "no data came after every retry";
    }
    Foundation::Log::warning(
        "players", "The song " + (song ? song->musicId : std::string("?")) + " cannot be played: " + why);
    // The listener is told, and the player waits: the play button tries the song again, next, previous
    // and the queue's rows move on. Its row's wave stands still.
    setPlayPauseImage(true);
    showMiniPlayImage(true);
    markStillEntry();
    tellListener(kBadFileMessage);
}

void PlayerMp3ViewController::tellListener(const std::string& text) {
    // On the player when it is up (or on its way), else on the screen the listener sees.
    auto screen = BaseViewController::currentBaseViewController();
    // A presenting controller means that the player is up or being presented. The player is also
    // used when no current screen is known, so that the message has somewhere to go.
    if (presentingViewController() || !screen)
        Libs::showMessage(selfAs<PlayerMp3ViewController>(), text);
    else
        Libs::showMessage(screen, text);
}

// Tests a song for an address without giving the engine anything, so the playing song goes on when
// the answer is false. An empty message is replaced by the one about a bad file.
bool PlayerMp3ViewController::checkPlayable(const std::shared_ptr<SongEntity>& song,
                                            const std::string& message) {
    if (song && playbackUrl(*song, false))
        return true;
    Foundation::Log::warning("players", "The song " + (song ? song->musicId : std::string("?")) +
                                            " has no file that can be played; what plays is kept");
    tellListener(Libs::isEmpty(message) ? std::string(kBadFileMessage) : message);
    return false;
}

void PlayerMp3ViewController::didUpdateProgression(AudioPlayer&, double time, float) {
    // While the listener drags the slider, the engine's time must not pull it from under the
    // finger; the time label and the lyrics wait as well.
    if (isSliderMoving)
        return;
    showTime(lblCurrentTime, sliderTime, time, true);
    if (tabLyricViewController)
        tabLyricViewController->updateKaraoke(time);
}

// The slider's maximum is the length in seconds, so its value is a time and needs no conversion. A
// length that is not finite shows as "00:00" and leaves the maximum alone.
void PlayerMp3ViewController::didFindDuration(AudioPlayer&, double duration,
                                              const std::shared_ptr<AudioItem>&) {
    if (auto label = lblEntime.lock())
        label->setText(timeText(duration));
    if (auto slider = sliderTime.lock(); slider && std::isfinite(duration))
        slider->setMaximumValue(static_cast<float>(duration));
}

}  // namespace lvt
