#include "browse/SongTypeOneTableViewCell.h"

namespace lvt {

void SongTypeOneTableViewCell::configure(const std::shared_ptr<BaseViewController>& screen,
                                         const std::shared_ptr<SongEntity>& song, int kind) {
    bind(screen, song, kind != 0);
}

void SongTypeOneTableViewCell::registerInterfaceFile() {
    registerRow<SongTypeOneTableViewCell>("SongTypeOneTableViewCell", false, true);
}

}  // namespace lvt
