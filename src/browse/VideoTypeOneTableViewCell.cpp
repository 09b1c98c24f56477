#include "browse/VideoTypeOneTableViewCell.h"

namespace lvt {

void VideoTypeOneTableViewCell::configure(const std::shared_ptr<BaseViewController>& screen,
                                          const std::shared_ptr<SongEntity>& video) {
    if (auto position = lblPosition.lock(); position && video)
        position->setText(video->position);
    bind(screen, video, Binding::online);
}

void VideoTypeOneTableViewCell::registerInterfaceFile() {
    registerRow<VideoTypeOneTableViewCell>("VideoTypeOneTableViewCell", true);
}

}  // namespace lvt
