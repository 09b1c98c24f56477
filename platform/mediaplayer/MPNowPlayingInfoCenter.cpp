#include "mediaplayer/MPNowPlayingInfoCenter.h"

#include "foundation/ProcessReset.h"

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
}

}  // namespace MediaPlayer
