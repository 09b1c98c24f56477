/*
 * Fills a playlist tile with the playlist's title, description and cover. The interface file
 * builds the views from the shared album tile and links them to the cell, and configure then
 * writes to whichever of them still exist.
 */
#include "browse/PlaylistOfTopicCollectionViewCell.h"

#include "browse/RowViews.h"
#include "service/StringUtils.h"
#include "shell/Constants.h"
#include "shell/Service.h"
#include "uikit/UINib.h"

namespace lvt {

using namespace UIKit;

void PlaylistOfTopicCollectionViewCell::configure(const IndexPath& indexPath,
                                                  const std::shared_ptr<PlaylistEntity>& playlist) {
    playListE = playlist;
    rowIndex = indexPath;
    if (!playlist)
        return;
    if (auto desc = lblPlaylistDesc.lock())
        desc->setText(playlist->playlistDesc);
    if (auto name = lblPlaylistName.lock())
        name->setText(playlist->playlistTitle);
    auto image = imgPlaylist.lock();
    // A blank cover has nothing to load, so the default artwork is set directly and the loader is
    // not called.
    if (StringUtils::isBlank(playlist->playlistCover)) {
        if (image)
            image->setImage(Constants::defaultSongImage());
        return;
    }
    Service::loadCover(image, playlist->playlistCover);
}

void PlaylistOfTopicCollectionViewCell::registerInterfaceFile() {
    UINib::registerCell<PlaylistOfTopicCollectionViewCell>(
        [](const std::shared_ptr<PlaylistOfTopicCollectionViewCell>& cell) {
            // The album tile's layout is reused: its singer line carries the description, and its
            // detail view is taken out because a playlist has no use for it.
            auto tile = RowViews::albumTile(*cell);
            tile.title->setNumberOfLines(1);
            tile.detail->removeFromSuperview();
            cell->imgPlaylist = tile.cover;
            cell->lblPlaylistName = tile.title;
            cell->lblPlaylistDesc = tile.singer;
        });
}

}  // namespace lvt
