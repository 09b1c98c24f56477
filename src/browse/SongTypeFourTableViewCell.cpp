/*
 * Registers a song row built without a position number or cover.
 */
#include "browse/SongTypeFourTableViewCell.h"

namespace lvt {

void SongTypeFourTableViewCell::registerInterfaceFile() {
    registerSongRow<SongTypeFourTableViewCell>(false, false);
}

}  // namespace lvt
