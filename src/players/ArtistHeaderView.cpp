/*
 * Builds the artist header from fixed offsets and the given size, hangs it in two host views and
 * returns shared pointers to the parts, which wire can then hand to a page. Nothing is filled in
 * here beyond the default picture.
 */
#include "players/ArtistHeaderView.h"

#include "players/SongTypePlayListMp3TableViewCell.h"
#include "shell/Constants.h"
#include "ui/ViewExtensions.h"

namespace lvt {

using namespace UIKit;

ArtistHeaderView ArtistHeaderView::build(UIView& header, UIView& songsHost, CGFloat width, CGFloat height) {
    ArtistHeaderView views;
    views.cover = make<UIImageView>(Constants::defaultSongImage());
    views.cover->setFrame({0, 0, width, kHeight});
    views.cover->setContentMode(UIViewContentMode::scaleAspectFill);
    views.cover->setClipsToBounds(true);
    views.cover->setAlpha(0.6);
    views.cover->setAutoresizingMask(UIViewAutoresizingFlexibleWidth);
    views.avatar = make<UIImageView>(Constants::defaultSongImage());
    views.avatar->setFrame({16, 18, 60, 60});
    views.avatar->setContentMode(UIViewContentMode::scaleAspectFill);
    // Half the 60-point side, so the square picture becomes a circle.
    setCornerRadius(*views.avatar, 30);
    // 88 is the avatar's right edge (16 + 60) plus a gap of 12; taking 104 off the width leaves 16
    // free on the right.
    views.name = make<UILabel>(CGRect{88, 35, width - 104, 26});
    views.name->setFont(UIFont::boldSystemFont(18));
    views.name->setTextColor(UIColor::white());
    views.name->setAutoresizingMask(UIViewAutoresizingFlexibleWidth);
    // Added first, so that the avatar and name are drawn over it.
    header.addSubview(views.cover);
    header.addSubview(views.avatar);
    header.addSubview(views.name);

    views.songs = make<UITableView>(CGRect{0, kHeight, width, height - kHeight});
    views.songs->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
    views.songs->setBackgroundColor(UIColor::clear());
    views.songs->separatorStyle = UITableViewCellSeparatorStyle::none;
    views.songs->setRowHeight(SongTypePlayListMp3TableViewCell::kRowHeight);
    songsHost.addSubview(views.songs);
    return views;
}

}  // namespace lvt
