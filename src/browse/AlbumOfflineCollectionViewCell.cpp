/*
 * Shows an album with its number of songs in place of the quality. Registration binds the shared
 * album tile's views to this cell's own outlets, which configure() then fills.
 */
#include "browse/AlbumOfflineCollectionViewCell.h"

#include "browse/RowViews.h"
#include "shell/Service.h"
#include "uikit/UINib.h"

namespace lvt {

using namespace UIKit;

void AlbumOfflineCollectionViewCell::configure(const std::optional<IndexPath>& indexPath,
                                               const std::shared_ptr<SongEntity>& album) {
    // Both are stored before the null check, so a null album still replaces the earlier one while
    // the labels stay as they were.
    songE = album;
    rowIndex = indexPath;
    if (!album)
        return;
    if (auto name = lblAlbumName.lock())
        name->setText(album->musicAlbum);
    if (auto singer = lblSinger.lock())
        singer->setText(album->musicArtist);
    // A count of 12 reads "12 Bài hát".
    if (auto count = lblSongNum.lock())
        count->setText(std::to_string(album->count) + " Bài hát");
    Service::bindCover(*album, imgViewSong.lock());
}

void AlbumOfflineCollectionViewCell::registerInterfaceFile() {
    UINib::registerCell<AlbumOfflineCollectionViewCell>(
        [](const std::shared_ptr<AlbumOfflineCollectionViewCell>& cell) {
            auto tile = RowViews::albumTile(*cell);
            cell->imgViewSong = tile.cover;
            cell->lblAlbumName = tile.title;
            cell->lblSinger = tile.singer;
            cell->lblSongNum = tile.detail;
        });
}

}  // namespace lvt
