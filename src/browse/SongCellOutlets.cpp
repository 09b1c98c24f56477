/*
 * Passes an entry and the cell's labels and image view to the Service function that matches the
 * binding. Outlets are locked for the length of the call, and an unconnected one is passed as a
 * null pointer.
 */
#include "browse/SongCellOutlets.h"

#include "shell/Service.h"

namespace lvt {

void SongCellOutlets::show(const SongEntity& entry, Binding binding) const {
    const auto title = lblSongName.lock();
    const auto singer = lblSingerName.lock();
    const auto image = imgSong.lock();
    switch (binding) {
        case Binding::song:
        case Binding::album:
            // Songs and albums share one function; its last argument is true for a song and false
            // for an album.
            Service::bindSong(entry, title, singer, lblMusicBitrate.lock(), image, binding == Binding::song);
            break;
        case Binding::video:
            Service::bindVideoItem(entry, title, singer, lblWatch.lock(), lblTimer.lock(), image);
            break;
        case Binding::playingVideo:
            Service::bindPlayingVideoItem(entry, title, singer, lblWatch.lock(), lblTimer.lock(), image);
            break;
        case Binding::storedVideo:
            Service::bindOfflineVideoItem(entry, title, singer, lblWatch.lock(), lblTimer.lock(), image);
            break;
    }
}

}  // namespace lvt
