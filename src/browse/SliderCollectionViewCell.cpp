/*
 * Builds a square slider tile and shows an entry on it as an album. The registered builder creates
 * the views and connects the outlets that configure and addGradient use. The shade goes into the
 * cover's own layer, below the labels, so addGradient does nothing until the cover is connected.
 */
#include "browse/SliderCollectionViewCell.h"

#include "browse/HomeTileSizes.h"
#include "browse/RowViews.h"
#include "ui/CAGradientLayerExtension.h"
#include "ui/ViewExtensions.h"
#include "uikit/UINib.h"

namespace lvt {

using namespace UIKit;

void SliderCollectionViewCell::awakeFromNib() {
    UICollectionViewCell::awakeFromNib();
    addGradient();
}

void SliderCollectionViewCell::configure(const std::shared_ptr<SongEntity>& song) {
    songEntity = song;
    if (song)
        show(*song, Binding::album);
}

// Each call adds another sublayer and removes none, so it should run once per cell: two shades at
// half opacity would cover 75% at the black end instead of 50%.
void SliderCollectionViewCell::addGradient() {
    auto cover = imgSong.lock();
    if (!cover)
        return;
    constexpr int kDefaultDirection = 0;
    auto shade = CAGradientLayerExtension::make(cover->bounds(), {UIColor::clear(), UIColor::black()},
                                                kDefaultDirection);
    shade->setOpacity(0.5);
    cover->layer()->addSublayer(shade);
}

void SliderCollectionViewCell::registerInterfaceFile() {
    RowViews::registerCell<SliderCollectionViewCell>(
        [] {
            const CGFloat side = HomeTileSizes::sliderSide();
            return CGSize{side, side};
        },
        [](const std::shared_ptr<SliderCollectionViewCell>& cell, CGSize size) {
            const CGFloat side = size.width;
            auto content = cell->contentView();
            auto cover = RowViews::cover({0, 0, side, side}, 8);
            cover->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
            content->addSubview(cover);
            auto shadeHost = make<UIView>(CGRect{0, 0, side, side});
            // This view lies over the whole cover, so it must let touches through.
            shadeHost->setUserInteractionEnabled(false);
            content->addSubview(shadeHost);
            const CGFloat inset = 14;
            // With a side of 300 the width is 272: the singer label spans 14 to 216 and the
            // bitrate label starts at 216, so the two meet without overlapping.
            const CGFloat width = side - 2 * inset;
            auto title = RowViews::label({inset, side - 72, width, 25}, 18, UIColor::white(), true);
            auto singer = RowViews::label({inset, side - 46, width - 70, 20}, 14, UIColor::white());
            auto bitrate =
                RowViews::label({side - inset - 70, side - 46, 70, 20}, 13, UIColor::white(), true);
            bitrate->setTextAlignment(NSTextAlignment::right);
            addSubviews(*content, {title, singer, bitrate});
            cell->imgSong = cover;
            cell->viewBackgroundGradient = shadeHost;
            cell->lblSongName = title;
            cell->lblSingerName = singer;
            cell->lblMusicBitrate = bitrate;
        });
}

}  // namespace lvt
