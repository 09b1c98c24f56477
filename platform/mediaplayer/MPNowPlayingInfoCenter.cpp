/*
 * Keeps the latest now-playing dictionary and playback state, and forwards both together to the
 * desktop controls once these exist. The controls are started by the first call that sets
 * information, not by a state change; a state set earlier is stored and goes out with that first
 * update.
 */
#include "mediaplayer/MPNowPlayingInfoCenter.h"

#include "foundation/Log.h"
#include "foundation/ProcessReset.h"
#include "mediaplayer/DesktopMediaControls.h"
#include "sessionbus/SessionBusConnection.h"

namespace MediaPlayer {

MPNowPlayingInfoCenter& MPNowPlayingInfoCenter::defaultCenter() {
    static MPNowPlayingInfoCenter* center = [] {
        auto* created = new MPNowPlayingInfoCenter();
        Foundation::ProcessReset::add("MediaPlayer.MPNowPlayingInfoCenter",
                                      [created] { *created = MPNowPlayingInfoCenter(); });
        return created;
    }();
    return *center;
}

void MPNowPlayingInfoCenter::setNowPlayingInfo(std::optional<NowPlayingInfo> info) {
    info_ = std::move(info);
    ++updates_;
    // The flag is set whether or not the start succeeds, so a missing bus is tried and logged
    // once; a process reset clears it.
    if (!desktopTried_) {
        desktopTried_ = true;
        desktop_ = DesktopMediaControls::start(SessionBus::SessionBusConnection::sessionBusAddress());
        if (!desktop_)
            Foundation::Log::info("platform.mediaplayer", "No session bus: the media controls stay headless");
    }
    if (desktop_)
        desktop_->update(info_, state_);
}

void MPNowPlayingInfoCenter::setPlaybackState(MPNowPlayingPlaybackState state) {
    if (state == state_)
        return;
    state_ = state;
    if (desktop_)
        desktop_->update(info_, state_);
}

}  // namespace MediaPlayer
