#include "browse/VideoTypeThreeTableViewCell.h"

namespace lvt {

void VideoTypeThreeTableViewCell::registerInterfaceFile() {
    // The search suggestions' rows are 60 points high.
    registerVideoRow<VideoTypeThreeTableViewCell>(false, 60);
}

}  // namespace lvt
