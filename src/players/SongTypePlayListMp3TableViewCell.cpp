/*
 * Builds the views of a song row in code and fills them again for each song the row is given.
 * registerInterfaceFile sets the layout up and leaves weak references to the views in the cell.
 * configure fills whichever of them still exist and keeps the song, which the dot button later
 * hands to the current screen.
 */
#include "players/SongTypePlayListMp3TableViewCell.h"

#include "gifview/GIFManager.h"
#include "shell/BaseViewController.h"
#include "shell/ConstantsColor.h"
#include "shell/UIFontExtension.h"
#include "ui/ViewExtensions.h"
#include "uikit/UIImage.h"
#include "uikit/UIImageView.h"
#include "uikit/UINib.h"

namespace lvt {

using namespace UIKit;

// A null song reads as neither playing nor paused.
void SongTypePlayListMp3TableViewCell::configure(const std::shared_ptr<SongEntity>& song) {
    configure(song, song && song->isPlay, song && song->isPause);
}

void SongTypePlayListMp3TableViewCell::configure(const std::shared_ptr<SongEntity>& song, bool playing,
                                                 bool still) {
    entity = song;
    auto title = lblSongName.lock();
    if (title)
        title->setText(song ? song->musicTitle : "");
    if (auto singer = lblSingerName.lock())
        singer->setText(song ? song->musicArtist : "");
    // Without a song the row can't count as playing, whatever the caller passes.
    playing = playing && song;
    if (auto holder = viewImage.lock()) {
        // A cell is filled again and again, so the former image goes first; otherwise images would
        // pile up in the holder.
        removeAllSubviews(*holder);
        auto image = make<UIImageView>(holder->bounds());
        image->setContentMode(UIViewContentMode::scaleAspectFit);
        holder->addSubview(image);
        // A paused song gets the still image but keeps the accent title, whose colour depends on
        // `playing` alone.
        if (playing && !still)
            GIFView::setGifImage(image, GIFView::GIFImage::named("wave.gif", 0.8));
        else
            image->setImage(UIImage::named("wav"));
    }
    if (title)
        title->setTextColor(playing ? ConstantsColor::primary() : UIColor::white());
    setNeedsLayout();
}

// Does nothing without a song, a shared audio player or a current screen.
void SongTypePlayListMp3TableViewCell::btnDotTouchUpInside(UIButton&) {
    auto screen = BaseViewController::currentBaseViewController();
    if (entity && BaseViewController::sharedPlayerMp3() && screen)
        screen->showPopupDetailSong(entity);
}

void SongTypePlayListMp3TableViewCell::registerInterfaceFile() {
    // At this width the labels run from 48 to 48 + 275 = 323 and the dot starts at 327. The
    // resizing masks keep that gap of 4 at other widths.
    constexpr CGFloat w = 375;
    UINib::registerCell<SongTypePlayListMp3TableViewCell>(
        CGRect{0, 0, w, kRowHeight}, [](const std::shared_ptr<SongTypePlayListMp3TableViewCell>& cell) {
            cell->setBackgroundColor(UIColor::clear());
            cell->contentView()->setBackgroundColor(UIColor::clear());
            cell->selectionStyle = UITableViewCellSelectionStyle::none;
            auto state = make<UIView>(CGRect{16, 15, 20, 20});
            auto title = make<UILabel>(CGRect{48, 6, w - 100, 21});
            title->setFont(UIFontExtension::mySystemFontOfSize(15));
            title->setTextColor(UIColor::white());
            auto singer = make<UILabel>(CGRect{48, 27, w - 100, 17});
            singer->setFont(UIFontExtension::mySystemFontOfSize(12));
            singer->setTextColor(UIColor::fromRGB(0xB7B5B4));
            for (const auto& label : {title, singer})
                label->setAutoresizingMask(UIViewAutoresizingFlexibleWidth);
            auto dot = make<UIButton>(CGRect{w - 48, 3, 44, 44});
            dot->setImage(tinted(UIImage::named("img_dot_black"), UIColor::white()), UIControlStateNormal);
            // Leaves 44 - 24 = 20 points for the image inside a larger touch area.
            dot->contentEdgeInsets = {12, 12, 12, 12};
            dot->setAutoresizingMask(UIViewAutoresizingFlexibleLeftMargin);
            addSubviews(*cell->contentView(), {state, title, singer, dot});
            cell->lblSongName = title;
            cell->lblSingerName = singer;
            cell->viewImage = state;
            dot->addTarget(cell, &SongTypePlayListMp3TableViewCell::btnDotTouchUpInside,
                           UIControlEventTouchUpInside);
        });
}

}  // namespace lvt
