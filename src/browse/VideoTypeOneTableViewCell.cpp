/*
 * Supplies the numbered row's interface by passing its own class to registerVideoRow.
 */
#include "browse/VideoTypeOneTableViewCell.h"

namespace lvt {

void VideoTypeOneTableViewCell::registerInterfaceFile() {
    registerVideoRow<VideoTypeOneTableViewCell>(true);
}

}  // namespace lvt
