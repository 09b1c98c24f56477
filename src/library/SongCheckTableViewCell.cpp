/*
 * Shows one ChooserRow in a table cell and passes ticks on its box back to the list. bind fills
 * the views and records the row's index path; a change of the box sends that index and the box's
 * new state to setRowChecked on the list. The ticked state lives in the list's rows, so a reused
 * cell takes it afresh from bind.
 */
#include "library/SongCheckTableViewCell.h"

#include "library/PopupRemoveMultipleSongViewController.h"
#include "ui/ViewExtensions.h"
#include "uikit/UINib.h"

namespace lvt {

using namespace UIKit;

void SongCheckTableViewCell::bind(const IndexPath& indexPath, const ChooserRow& row) {
    rowIndex = indexPath;
    if (auto singer = lblSinger.lock())
        singer->setText(row.artist);
    if (auto name = lblSongName.lock())
        name->setText(row.title);
    if (auto box = chkDelete.lock()) {
        box->setOn(row.checked);
        box->setHidden(row.boxHidden);
    }
}

void SongCheckTableViewCell::chkValueChangeAction(CheckboxButton& sender) {
    auto popup = parrentViewController.lock();
    // A cell not yet bound has no index, so its change goes nowhere.
    if (popup && rowIndex)
        popup->setRowChecked(rowIndex->row, sender.on());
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
            // The flexible left margin keeps the box 20 points from the right edge at any width.
            box->setAutoresizingMask(UIViewAutoresizingFlexibleLeftMargin);
            addSubviews(*cell->contentView(), {name, singer, box});
            cell->lblSongName = name;
            cell->lblSinger = singer;
            cell->chkDelete = box;
            box->addTarget(cell, &SongCheckTableViewCell::chkValueChangeAction, UIControlEventValueChanged);
        });
}

}  // namespace lvt
