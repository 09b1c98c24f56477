#include "browse/VideoTypeThreeTableViewCell.h"

namespace lvt {

void VideoTypeThreeTableViewCell::configure(const std::shared_ptr<BaseViewController>& screen,
                                            const std::shared_ptr<SongEntity>& video) {
    bind(screen, video, Binding::online);
}

void VideoTypeThreeTableViewCell::registerInterfaceFile() {
    // The search suggestions' rows are 60 points high.
    registerRow<VideoTypeThreeTableViewCell>("VideoTypeThreeTableViewCell", false, 60);
}

}  // namespace lvt
