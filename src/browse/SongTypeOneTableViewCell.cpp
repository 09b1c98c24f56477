/*
 * Shows an entry by its song title or, for kind 0, its album name; the caller's kind replaces the
 * binding stored at registration.
 */
#include "browse/SongTypeOneTableViewCell.h"

namespace lvt {

void SongTypeOneTableViewCell::configure(const std::shared_ptr<BaseViewController>& screen,
                                         const std::shared_ptr<SongEntity>& song, int kind) {
    bind(screen, song, kind != 0 ? Binding::song : Binding::album);
}

void SongTypeOneTableViewCell::registerInterfaceFile() {
    registerSongRow<SongTypeOneTableViewCell>(false, true);
}

}  // namespace lvt
