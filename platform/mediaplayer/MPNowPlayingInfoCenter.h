#pragma once
// The now-playing information of the lock screen. Its dictionary is always replaced as a whole, so keys
// that a later dictionary leaves out are gone. The centre keeps the last dictionary for whoever reads it
// and, from the first one on, publishes it to the desktop's media controls when a session bus is there
// (see DesktopMediaControls); without one it says so once and stays headless.

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <variant>

#include "mediaplayer/MPMediaItemArtwork.h"

namespace MediaPlayer {

class DesktopMediaControls;

// Keys of the media item properties (also used by media item queries) and of the playback figures.
inline constexpr const char* MPMediaItemPropertyTitle = "title";
inline constexpr const char* MPMediaItemPropertyArtist = "artist";
inline constexpr const char* MPMediaItemPropertyAlbumTitle = "albumTitle";
inline constexpr const char* MPMediaItemPropertyAlbumTrackCount = "albumTrackCount";
inline constexpr const char* MPMediaItemPropertyAlbumTrackNumber = "albumTrackNumber";
inline constexpr const char* MPMediaItemPropertyArtwork = "artwork";
inline constexpr const char* MPMediaItemPropertyPlaybackDuration = "playbackDuration";
inline constexpr const char* MPNowPlayingInfoPropertyElapsedPlaybackTime = "elapsedPlaybackTime";
inline constexpr const char* MPNowPlayingInfoPropertyPlaybackRate = "playbackRate";

// What the application's player does, for the desktop's controls. Unknown: told by the rate alone.
enum class MPNowPlayingPlaybackState { unknown, playing, paused, stopped, interrupted };

// Texts, numbers (whole numbers, durations and times as double, the rate as float) and artwork.
using NowPlayingValue =
    std::variant<std::string, std::int64_t, double, float, std::shared_ptr<MPMediaItemArtwork>>;
using NowPlayingInfo = std::map<std::string, NowPlayingValue>;

class MPNowPlayingInfoCenter {
  public:
    static MPNowPlayingInfoCenter& defaultCenter();

    // None until set, and after it is set to none.
    const std::optional<NowPlayingInfo>& nowPlayingInfo() const { return info_; }
    void setNowPlayingInfo(std::optional<NowPlayingInfo> info);

    // Unknown until set. Set it before the information that goes with it: each is published at once.
    MPNowPlayingPlaybackState playbackState() const { return state_; }
    void setPlaybackState(MPNowPlayingPlaybackState state);

    // How many times the information was set since the start (or the last reset).
    std::size_t updateCount() const { return updates_; }
    // The desktop's media controls, once the first information was set with a session bus there.
    std::shared_ptr<DesktopMediaControls> desktopControls() const { return desktop_; }

    // The value under `key` when it holds a T, else null.
    template <class T>
    const T* value(const std::string& key) const {
        if (!info_)
            return nullptr;
        auto it = info_->find(key);
        return it == info_->end() ? nullptr : std::get_if<T>(&it->second);
    }

  private:
    MPNowPlayingInfoCenter() = default;
    std::optional<NowPlayingInfo> info_;
    MPNowPlayingPlaybackState state_ = MPNowPlayingPlaybackState::unknown;
    std::size_t updates_ = 0;
    std::shared_ptr<DesktopMediaControls> desktop_;
    bool desktopTried_ = false;
};

}  // namespace MediaPlayer
