#pragma once
// The now-playing information and the remote commands as a media player on the desktop's session bus,
// so that the desktop's media controls, media keys and sound menu show the song and control it. It
// owns the well-known name "org.mpris.MediaPlayer2.lyravontel" (".instance<pid>" added while another
// process holds it) and the object /org/mpris/MediaPlayer2 with the root and the player interfaces.
//
// What the desktop reads comes from the last now-playing dictionary and the playback state: the status
// from the state ("Stopped" for a stopped player, "Paused" for a paused or interrupted one, "Playing" for
// a playing one; from the rate while the state is unknown, and "Stopped" without a dictionary), the
// track's texts and length, the artwork written as a PNG to the caches folder and given as a file
// URL, and the position carried forward by the clock at the given rate while playing only. Every change is
// signalled (PropertiesChanged; Seeked when the position jumps). The desktop's commands reach the application
// on the main thread: through a remote command's targets when it has any, else as remote-control events
// (play, pause, next, previous and stop; play-pause is pause while playing and play otherwise). Seeking
// is not offered: Seek and SetPosition answer an error. Log category "platform.mediaplayer".

#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "mediaplayer/MPNowPlayingInfoCenter.h"

namespace SessionBus {
class SessionBusConnection;
}
namespace sdbus {
class IObject;
}

namespace MediaPlayer {

class DesktopMediaControls {
  public:
    static constexpr const char* kBusName = "org.mpris.MediaPlayer2.lyravontel";
    static constexpr const char* kObjectPath = "/org/mpris/MediaPlayer2";

    // What the bus reads; kept apart from the main thread's state behind a lock.
    struct Snapshot {
        std::string status = "Stopped";
        std::uint64_t trackNumber = 0;  // 0: no track
        std::string title, artist, album, artURL;
        std::optional<std::int64_t> lengthMicroseconds;
        double elapsed = 0;
        double rate = 0;
        double stamp = 0;  // the run loop's time of `elapsed`
        bool canPlay = false, canPause = false, canGoNext = false, canGoPrevious = false;
    };

    // Connects to the session bus at `address` in the background. Null when `address` is empty.
    static std::shared_ptr<DesktopMediaControls> start(const std::string& address);
    ~DesktopMediaControls();

    // Main thread: publishes the now-playing dictionary (none: nothing is playing) and the playback state.
    void update(const std::optional<NowPlayingInfo>& info,
                MPNowPlayingPlaybackState state = MPNowPlayingPlaybackState::unknown);
    // Main thread: whether the player is on the bus.
    bool isPublished() const;
    // Whether the bus was given up (it went away or refused the player); updates are ignored then.
    bool isHeadless() const { return headless_; }
    // The name owned on the bus, once published.
    const std::string& busName() const { return busName_; }

  private:
    struct Shared;
    DesktopMediaControls() = default;
    void command(const std::string& name);
    std::string writeArtwork(const std::shared_ptr<MPMediaItemArtwork>& artwork);
    void emitChanges(const Snapshot& before, const Snapshot& after);

    std::shared_ptr<Shared> shared_;
    std::shared_ptr<SessionBus::SessionBusConnection> bus_;
    std::unique_ptr<sdbus::IObject> object_;
    std::string busName_;
    bool headless_ = false;
    Snapshot current_;
    std::uint64_t tracks_ = 0;  // track ids are never reused
    bool playing_ = false;
    std::shared_ptr<MPMediaItemArtwork> artwork_;
    std::filesystem::path artworkFile_;
    std::uint64_t artworkCount_ = 0;
};

}  // namespace MediaPlayer
