/*
 * Publishes an item's details with the playback figures, and tells URLs that need the network from
 * those that don't.
 */
#include "engine/NowPlayingInfo.h"

namespace lvt {

void updateNowPlayingInfo(MediaPlayer::MPNowPlayingInfoCenter& center, const AudioItem& item,
                          std::optional<double> duration, std::optional<double> elapsedTime, float rate) {
    using namespace MediaPlayer;
    // Starts empty, so a track without an album cannot show the album of the one before.
    NowPlayingInfo info;
    if (item.title())
        info[MPMediaItemPropertyTitle] = *item.title();
    if (item.artist())
        info[MPMediaItemPropertyArtist] = *item.artist();
    if (item.album())
        info[MPMediaItemPropertyAlbumTitle] = *item.album();
    if (item.trackCount())
        info[MPMediaItemPropertyAlbumTrackCount] = *item.trackCount();
    if (item.trackNumber())
        info[MPMediaItemPropertyAlbumTrackNumber] = *item.trackNumber();
    if (item.artwork())
        info[MPMediaItemPropertyArtwork] = item.artwork();
    if (duration)
        info[MPMediaItemPropertyPlaybackDuration] = *duration;
    if (elapsedTime)
        info[MPNowPlayingInfoPropertyElapsedPlaybackTime] = *elapsedTime;
    // Set even when it is 0: the system advances the elapsed time by this rate between updates, so
    // a paused item must say so.
    info[MPNowPlayingInfoPropertyPlaybackRate] = rate;
    center.setNowPlayingInfo(std::move(info));
}

bool isOfflineURL(const Foundation::URL& url) {
    if (url.isFileURL())
        return true;
    if (url.scheme() == "ipod-library")
        return true;
    return url.host() == "localhost" || url.host() == "127.0.0.1";
}

}  // namespace lvt
