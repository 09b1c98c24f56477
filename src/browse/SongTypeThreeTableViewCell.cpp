/*
 * Registers a song row built with a position number and cover.
 */
#include "browse/SongTypeThreeTableViewCell.h"

namespace lvt {

void SongTypeThreeTableViewCell::registerInterfaceFile() {
    registerSongRow<SongTypeThreeTableViewCell>(true, true);
}

}  // namespace lvt
