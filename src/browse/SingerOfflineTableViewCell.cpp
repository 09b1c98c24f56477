/*
 * Fills a table row with a number, an artist and a song count. The registered builder creates
 * three labels, adds them to the content view and leaves the cell weak references to them.
 * configure locks each reference before writing, so a label that no longer exists is passed over.
 */
#include "browse/SingerOfflineTableViewCell.h"

#include "browse/RowViews.h"
#include "ui/ViewExtensions.h"
#include "uikit/UINib.h"

namespace lvt {

using namespace UIKit;

void SingerOfflineTableViewCell::configure(const IndexPath& indexPath,
                                           const std::shared_ptr<SongEntity>& song) {
    songE = song;
    rowIndex = indexPath;
    // The number needs no song, so it is written before the null check; rows count from 0, so row
    // 0 shows "1".
    if (auto position = lblPosition.lock())
        position->setText(std::to_string(indexPath.row + 1));
    if (!song)
        return;
    if (auto singer = lblSinger.lock())
        singer->setText(song->musicArtist);
    if (auto count = lblSongNum.lock())
        count->setText(std::to_string(song->count) + " bài hát");
}

void SingerOfflineTableViewCell::registerInterfaceFile() {
    UINib::registerCell<SingerOfflineTableViewCell>(
        CGRect{0, 0, RowViews::rowWidth, RowViews::songRowHeight},
        [](const std::shared_ptr<SingerOfflineTableViewCell>& cell) {
            auto position = RowViews::positionLabel(RowViews::songRowHeight);
            auto singer = RowViews::label({42, 13, 317, 22}, 16, RowViews::titleColour());
            auto count = RowViews::label({42, 37, 317, 18}, 13, RowViews::secondaryColour());
            RowViews::stretchWithRow({singer.get(), count.get()}, {});
            addSubviews(*cell->contentView(), {position, singer, count});
            cell->lblPosition = position;
            cell->lblSinger = singer;
            cell->lblSongNum = count;
        });
}

}  // namespace lvt
