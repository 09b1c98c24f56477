#include "browse/SongTypeTwoTableViewCell.h"

namespace lvt {

void SongTypeTwoTableViewCell::configure(const std::shared_ptr<BaseViewController>& screen,
                                         const std::shared_ptr<SongEntity>& song) {
    bind(screen, song, true);
}

void SongTypeTwoTableViewCell::registerInterfaceFile() {
    registerRow<SongTypeTwoTableViewCell>("SongTypeTwoTableViewCell", false, true);
}

}  // namespace lvt
