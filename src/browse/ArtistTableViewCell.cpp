/*
 * Fills an artist row from a song entity and builds the row's views; the content view owns them,
 * and the cell writes through weak references set by the builder.
 */
#include "browse/ArtistTableViewCell.h"

#include "browse/RowViews.h"
#include "shell/BaseViewController.h"
#include "shell/Service.h"
#include "uikit/UINib.h"

namespace lvt {

using namespace UIKit;

void ArtistTableViewCell::configure(const std::shared_ptr<BaseViewController>& screen,
                                    const std::shared_ptr<SongEntity>& artist) {
    baseViewController = screen;
    // Without an artist the row keeps the picture and name it had; only the screen is replaced.
    if (!artist)
        return;
    Service::loadCover(avatar.lock(), artist->artistAvatar);
    if (auto name = artistName.lock())
        name->setText(artist->artistName);
}

void ArtistTableViewCell::setSelected(bool, bool animated) {
    UITableViewCell::setSelected(false, animated);
}

void ArtistTableViewCell::registerInterfaceFile() {
    UINib::registerCell<ArtistTableViewCell>(
        CGRect{0, 0, RowViews::rowWidth, RowViews::artistRowHeight},
        [](const std::shared_ptr<ArtistTableViewCell>& cell) {
            // Radius 27 is half of 54, which makes the picture a circle; its centre and the name's
            // both lie at y 35 (8 + 27 and 24 + 11).
            auto picture = RowViews::cover({16, 8, 54, 54}, 27);
            auto name = RowViews::label({82, 24, 277, 22}, 16, RowViews::titleColour());
            RowViews::stretchWithRow({name.get()}, {});
            cell->contentView()->addSubview(picture);
            cell->contentView()->addSubview(name);
            cell->avatar = picture;
            cell->artistName = name;
        });
}

}  // namespace lvt
