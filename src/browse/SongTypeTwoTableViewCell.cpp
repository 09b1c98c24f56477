/*
 * Registers a song row built with a cover but no number.
 */
#include "browse/SongTypeTwoTableViewCell.h"

namespace lvt {

void SongTypeTwoTableViewCell::registerInterfaceFile() {
    registerSongRow<SongTypeTwoTableViewCell>(false, true);
}

}  // namespace lvt
