#include "library/SongCheckTableViewCell.h"

#include "library/PopupRemoveMultipleSongViewController.h"
#include "ui/ViewExtensions.h"
#include "uikit/UINib.h"

namespace lvt {

using namespace UIKit;

void SongCheckTableViewCell::bind(const IndexPath& indexPath, const std::shared_ptr<SongEntity>& song) {
    songE = song;
    rowIndex = indexPath;
    if (auto singer = lblSinger.lock())
        singer->setText(song->musicArtist);
    if (auto name = lblSongName.lock())
        name->setText(song->musicTitle);
    if (auto box = chkDelete.lock()) {
        box->setOn(song->isChecked);
        box->setHidden(song->isHideRadio);
    }
}

void SongCheckTableViewCell::chkValueChangeAction(CheckboxButton& sender) {
    if (!songE)
        return;
    songE->isChecked = sender.on();
    if (!sender.on()) {
        if (auto popup = parrentViewController.lock(); popup) {
            if (auto all = popup->chkCheckAll.lock())
                all->setOn(false);
        }
    }
}

void SongCheckTableViewCell::registerInterfaceFile() {
    UINib::registerCell<SongCheckTableViewCell>(
        CGRect{0, 0, 375, kHeight},
        [](const std::shared_ptr<SongCheckTableViewCell>& cell) {
            auto name = make<UILabel>(CGRect{16, 6, 300, 24});
            auto singer = make<UILabel>(CGRect{16, 30, 300, 24});
            auto box = make<CheckboxButton>(CGRect{335, 20, 20, 20});
            name->setAutoresizingMask(UIViewAutoresizingFlexibleWidth);
            singer->setAutoresizingMask(UIViewAutoresizingFlexibleWidth);
            box->setAutoresizingMask(UIViewAutoresizingFlexibleLeftMargin);
            addSubviews(*cell->contentView(), {name, singer, box});
            cell->lblSongName = name;
            cell->lblSinger = singer;
            cell->chkDelete = box;
            box->addTarget(cell, &SongCheckTableViewCell::chkValueChangeAction, UIControlEventValueChanged);
        });
}

}  // namespace lvt
