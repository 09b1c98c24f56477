#pragma once
// The shell's view of the one full-screen audio player: what the base screen, the play-song flow, the
// application delegate and the mini player's buttons call on it.

#include <memory>
#include <string>
#include <vector>

#include "service/model/SongEntity.h"
#include "service/model/SongListenEntity.h"
#include "shell/BaseViewController.h"
#include "shell/ListentType.h"

namespace lvt {

class PlayerMp3ViewControllerBase : public BaseViewController {
  public:
    using BaseViewController::BaseViewController;

    std::vector<std::shared_ptr<SongEntity>> track_list;
    int indexPlaying = 0;
    // The song being played with its listen information.
    std::shared_ptr<SongListenEntity> songListenEntity;
    // The play type of the last start.
    ListentType listentType = ListentType::clickItemSingle;
    // The screen through which the player plays songs; given when it is made.
    std::shared_ptr<BaseViewController> parenViewController;
    // On screen from will-appear to will-disappear, and from did-appear to did-disappear.
    bool isShowPlayer = false;
    bool isShowPlayerMp3 = false;

    virtual void remotePause() = 0;
    virtual void remotePlay() = 0;
    // Pauses a song that plays, resumes a paused one, and plays a song that stopped or failed again from
    // its start.
    virtual void togglePlayPause() = 0;
    virtual void playPrevious() = 0;
    // A press of next: the queue's next place, the first after the last.
    virtual void playNext() = 0;
    // Stops the song and lets go of it (the queue has nothing left to play).
    virtual void stopPlayback() = 0;
    // Whether a song is loaded or on its way (one the engine could not play too, which its play button
    // tries again); none before the first song starts or once the player let go of it. The mini player
    // shows only while one is.
    virtual bool holdsSong() const = 0;

    // Replaces the queue; the play type decides what happens to shuffle and repeat.
    virtual void setTrackList(const std::vector<std::shared_ptr<SongEntity>>& list, ListentType type) = 0;
    // Marks the queued entry of the current song and makes it the playing index.
    virtual void markPlayingTrack() = 0;
    virtual void refreshPlayingTrack() = 0;
    // Builds the queue of a single song from the current reply's suggestions.
    virtual void loadSuggestionQueue() = 0;
    // Plays songListenEntity's song, whatever the queue holds.
    virtual void playCurrent() = 0;
    // Whether `song` has a file or stream the player can play. When it has none (or there is no song)
    // the listener is told: `message` when it is not blank, else the player's text for a song that
    // cannot be played. Nothing of what plays changes.
    virtual bool checkPlayable(const std::shared_ptr<SongEntity>& song, const std::string& message) = 0;
    virtual void buildShuffleOrder() = 0;
    // Shows this artist's songs instead of playing a song.
    virtual void loadArtistSongs(const std::string& artistKey, const std::shared_ptr<SongEntity>& song) = 0;
    virtual void resetArtistProfile(const std::string& key) = 0;
    // The end of a track waits for a song asked for meanwhile; when that song does not play after all,
    // the play-on the end held back goes on, as it would have without it. Nothing when no end waits.
    virtual void playOnIfHeld() {}
};

}  // namespace lvt
