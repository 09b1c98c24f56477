#include "browse/SongTypeFourTableViewCell.h"

namespace lvt {

void SongTypeFourTableViewCell::configure(const std::shared_ptr<BaseViewController>& screen,
                                          const std::shared_ptr<SongEntity>& song) {
    bind(screen, song, true);
}

void SongTypeFourTableViewCell::registerInterfaceFile() {
    registerRow<SongTypeFourTableViewCell>("SongTypeFourTableViewCell", false, false);
}

}  // namespace lvt
