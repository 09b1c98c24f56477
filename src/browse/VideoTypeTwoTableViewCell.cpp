#include "browse/VideoTypeTwoTableViewCell.h"

namespace lvt {

void VideoTypeTwoTableViewCell::configure(const std::shared_ptr<BaseViewController>& screen,
                                          const std::shared_ptr<SongEntity>& video, bool markPlaying) {
    if (video && !video->isOnline)
        bind(screen, video, Binding::stored);
    else
        bind(screen, video, markPlaying ? Binding::playing : Binding::online);
}

void VideoTypeTwoTableViewCell::registerInterfaceFile() {
    registerRow<VideoTypeTwoTableViewCell>("VideoTypeTwoTableViewCell", false);
}

}  // namespace lvt
