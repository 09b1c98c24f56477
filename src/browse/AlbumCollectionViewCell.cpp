/*
 * Fills an album tile through the outlets it inherits: registration builds the views and binds
 * them, and configure() then shows an album in them.
 */
#include "browse/AlbumCollectionViewCell.h"

#include "browse/RowViews.h"
#include "shell/BaseViewController.h"
#include "uikit/UINib.h"

namespace lvt {

using namespace UIKit;

void AlbumCollectionViewCell::configure(const std::shared_ptr<BaseViewController>& screen,
                                        const std::shared_ptr<SongEntity>& album) {
    baseViewController = screen;
    // Stored even when null; in that case the views keep what they showed before.
    entity = album;
    if (album)
        show(*album, Binding::album);
}

void AlbumCollectionViewCell::registerInterfaceFile() {
    UINib::registerCell<AlbumCollectionViewCell>([](const std::shared_ptr<AlbumCollectionViewCell>& cell) {
        auto tile = RowViews::albumTile(*cell);
        cell->imgSong = tile.cover;
        cell->lblSongName = tile.title;
        cell->lblSingerName = tile.singer;
        cell->lblMusicBitrate = tile.detail;
    });
}

}  // namespace lvt
