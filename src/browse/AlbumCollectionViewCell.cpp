#include "browse/AlbumCollectionViewCell.h"

#include "browse/RowViews.h"
#include "shell/BaseViewController.h"
#include "shell/Service.h"
#include "uikit/UINib.h"

namespace lvt {

using namespace UIKit;

void AlbumCollectionViewCell::configure(const std::shared_ptr<BaseViewController>& screen,
                                        const std::shared_ptr<SongEntity>& album) {
    baseViewController = screen;
    entity = album;
    if (album) {
        Service::bindSong(*album, lblSongName.lock(), lblSingerName.lock(), lblMusicBitrate.lock(),
                          imgSong.lock(), false);
    }
}

void AlbumCollectionViewCell::registerInterfaceFile() {
    UINib::registerBuilder(
        "AlbumCollectionViewCell",
        [](const std::shared_ptr<UIResponder>&) {
            auto cell = make<AlbumCollectionViewCell>();
            auto tile = RowViews::albumTile(*cell);
            cell->imgSong = tile.cover;
            cell->lblSongName = tile.title;
            cell->lblSingerName = tile.singer;
            cell->lblMusicBitrate = tile.detail;
            return UINib::Objects{cell};
        });
}

}  // namespace lvt
