/*
 * Lays out an album tile by hand, with the cover's width constraint serving as the store for its
 * side. Registration builds the views and sets that constraint to the wide size, awakeFromNib()
 * narrows it on small screens, and each layout pass reads it back to place the cover and the
 * labels.
 */
#include "browse/AlbumNewHorizonltalCollectionViewCell.h"

#include <algorithm>
#include <cmath>

#include "browse/RowViews.h"
#include "shell/ConstantsSize.h"
#include "ui/ViewExtensions.h"
#include "uikit/UINib.h"

namespace lvt {

using namespace UIKit;

namespace {

constexpr CGFloat kWideCover = 148;
constexpr CGFloat kNarrowCover = 120;
constexpr CGFloat kGap = 3;
constexpr CGFloat kSingerHeight = 17;
constexpr CGFloat kBitrateHeight = 15;

}  // namespace

void AlbumNewHorizonltalCollectionViewCell::awakeFromNib() {
    UICollectionViewCell::awakeFromNib();
    // The constant has to change before layout, which derives the name's position and room from
    // it.
    if (ConstantsSize::screenWidth() <= 320 && imageSongContraints)
        imageSongContraints->setConstant(kNarrowCover);
}

void AlbumNewHorizonltalCollectionViewCell::layoutSubviews() {
    UICollectionViewCell::layoutSubviews();
    const CGFloat width = contentView()->bounds().size.width;
    const CGFloat height = contentView()->bounds().size.height;
    const CGFloat side = imageSongContraints ? imageSongContraints->constant() : kWideCover;
    if (auto cover = imgSong.lock())
        cover->setFrame({0, 0, side, side});
    // The singer and the quality keep the bottom; the name takes the room left above them, from the top.
    const CGFloat lower = height - kSingerHeight - kBitrateHeight;
    // With a height of 200 and a side of 148, lower is 168 and room is 17. With a height of 175,
    // lower is 143 and the difference is -8, so room becomes 0 instead of a negative height.
    const CGFloat room = std::max<CGFloat>(0, lower - side - kGap);
    if (auto title = lblSongName.lock()) {
        // Rounded up so that a fractional height doesn't clip the text. The frame is no taller
        // than the text, because a label centres its text vertically and a short name would
        // otherwise drift away from the cover.
        const CGFloat needed = std::ceil(title->sizeThatFits({width, room}).height);
        title->setFrame({0, side + kGap, width, std::min(room, needed)});
    }
    if (auto singer = lblSingerName.lock())
        singer->setFrame({0, lower, width, kSingerHeight});
    if (auto bitrate = lblMusicBitrate.lock())
        bitrate->setFrame({0, lower + kSingerHeight, width, kBitrateHeight});
}

void AlbumNewHorizonltalCollectionViewCell::registerInterfaceFile() {
    RowViews::registerCell<AlbumNewHorizonltalCollectionViewCell>(
        [] { return ConstantsSize::albumCellSize(std::vector<SongEntity>{}); },
        [](const std::shared_ptr<AlbumNewHorizonltalCollectionViewCell>& cell, CGSize) {
            auto content = cell->contentView();
            auto cover = RowViews::cover({0, 0, kWideCover, kWideCover}, 6);
            auto title = RowViews::label({}, 14, RowViews::titleColour());
            // An upper limit only; the room found in layoutSubviews() decides whether a second
            // line fits.
            title->setNumberOfLines(2);
            auto singer = RowViews::label({}, 12, RowViews::secondaryColour());
            auto bitrate = RowViews::label({}, 11, RowViews::secondaryColour());
            addSubviews(*content, {cover, title, singer, bitrate});
            cell->imgSong = cover;
            cell->lblSongName = title;
            cell->lblSingerName = singer;
            cell->lblMusicBitrate = bitrate;
            cell->imageSongContraints =
                NSLayoutAnchor{cover, NSLayoutAttribute::width}.constraint(kWideCover);
        });
}

}  // namespace lvt
