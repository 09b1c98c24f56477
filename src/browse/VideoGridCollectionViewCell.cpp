/*
 * Lays out the video tile and fills it through the shared song outlets. The thumbnail's height
 * follows from the tile's width, while the two text lines are placed upwards from the tile's
 * bottom edge. The size comes from the function registered with the cell.
 */
#include "browse/VideoGridCollectionViewCell.h"

#include <cmath>

#include "browse/RowViews.h"
#include "shell/ConstantsSize.h"
#include "ui/ViewExtensions.h"
#include "uikit/UINib.h"

namespace lvt {

using namespace UIKit;

void VideoGridCollectionViewCell::configure(const std::shared_ptr<SongEntity>& video) {
    // A null video leaves the tile as it was.
    if (video)
        show(*video, Binding::video);
}

void VideoGridCollectionViewCell::registerInterfaceFile() {
    RowViews::registerCell<VideoGridCollectionViewCell>(
        &ConstantsSize::halfWidthTitledItemSize,
        [](const std::shared_ptr<VideoGridCollectionViewCell>& cell, CGSize size) {
            const CGFloat w = size.width;
            // Keeps the thumbnail at 148 to 94: a tile 296 wide gets one 188 high.
            const CGFloat h = w * 94 / 148;
            auto content = cell->contentView();
            auto thumbnail = RowViews::cover({0, 0, w, h}, 6);
            // Both badges end 6 above the thumbnail's bottom edge. At a width of 148 this one
            // spans 6 to 74 and the timer 96 to 142, so they don't meet.
            auto watch = RowViews::label({6, h - 22, w / 2 - 6, 16}, 11, UIColor::white());
            auto timer = RowViews::label({w - 52, h - 22, 46, 16}, 11, UIColor::white());
            for (const auto& badge : {watch, timer}) {
                badge->setBackgroundColor(UIColor::black().withAlphaComponent(0.6));
                badge->setTextAlignment(NSTextAlignment::center);
                badge->layer()->setCornerRadius(3);
                // Without clipping, a label's background can ignore the rounded corners.
                badge->setClipsToBounds(true);
            }
            // The title and the singer stand at the foot of the tile, each as tall as its font's line, so
            // that marks above and descenders below are drawn whole.
            auto title = RowViews::label({0, h, w, 0}, 14, RowViews::titleColour(), true);
            auto singer = RowViews::label({0, h, w, 0}, 12, RowViews::secondaryColour());
            // Rounded up so that a fractional line height loses no pixels: 14.3 becomes 15.
            const CGFloat singerHeight = std::ceil(singer->font().lineHeight());
            const CGFloat titleHeight = std::ceil(title->font().lineHeight());
            singer->setFrame({0, size.height - singerHeight, w, singerHeight});
            // With a tile 130 high and lines of 15 and 17, the singer starts at 115 and the title
            // at 98.
            title->setFrame({0, size.height - singerHeight - titleHeight, w, titleHeight});
            // The thumbnail goes in first so that the badges are drawn over it.
            addSubviews(*content, {thumbnail, watch, timer, title, singer});
            cell->imgSong = thumbnail;
            cell->lblSongName = title;
            cell->lblSingerName = singer;
            cell->lblWatch = watch;
            cell->lblTimer = timer;
        });
}

}  // namespace lvt
