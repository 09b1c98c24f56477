#include "browse/SongTypeThreeTableViewCell.h"

namespace lvt {

void SongTypeThreeTableViewCell::configure(const std::shared_ptr<BaseViewController>& screen,
                                           const std::shared_ptr<SongEntity>& song) {
    if (auto position = lblPosition.lock(); position && song)
        position->setText(song->position);
    bind(screen, song, true);
}

void SongTypeThreeTableViewCell::registerInterfaceFile() {
    registerRow<SongTypeThreeTableViewCell>("SongTypeThreeTableViewCell", true, true);
}

}  // namespace lvt
