/*
 * Chooses the binding that a video row is filled with.
 */
#include "browse/VideoTypeTwoTableViewCell.h"

namespace lvt {

void VideoTypeTwoTableViewCell::configure(const std::shared_ptr<BaseViewController>& screen,
                                          const std::shared_ptr<SongEntity>& video, bool markPlaying) {
    // markPlaying is ignored for a stored video; a null video takes the else branch and still
    // reaches bind.
    if (video && !video->isOnline)
        bind(screen, video, Binding::storedVideo);
    else
        bind(screen, video, markPlaying ? Binding::playingVideo : Binding::video);
}

void VideoTypeTwoTableViewCell::registerInterfaceFile() {
    registerVideoRow<VideoTypeTwoTableViewCell>(false);
}

}  // namespace lvt
