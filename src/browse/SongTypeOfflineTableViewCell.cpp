/*
 * Fills a numbered row for a stored song or video and handles its two buttons. Both configure
 * methods go through fill, which keeps the entry and index path for a later tap and chooses the
 * visible button. Removal is asynchronous: the remove button opens a dialog over the owner's view,
 * and the answer reaches the delegate's deleteSong together with the song and index path.
 */
#include "browse/SongTypeOfflineTableViewCell.h"

#include "browse/RowViews.h"
#include "shell/BaseViewController.h"
#include "shell/Service.h"
#include "ui/DialogBoxHelper.h"
#include "uikit/UINib.h"

namespace lvt {

using namespace UIKit;

void SongTypeOfflineTableViewCell::configure(const IndexPath& indexPath,
                                             const std::shared_ptr<SongEntity>& song) {
    fill(indexPath, song, false);
}

void SongTypeOfflineTableViewCell::configureRemovable(const IndexPath& indexPath,
                                                      const std::shared_ptr<SongEntity>& song) {
    fill(indexPath, song, true);
}

void SongTypeOfflineTableViewCell::fill(const IndexPath& indexPath, const std::shared_ptr<SongEntity>& song,
                                        bool removable) {
    songE = song;
    rowIndex = indexPath;
    // Both buttons are set on every fill, because a reused cell may last have been shown in the
    // other mode.
    if (auto dot = btnDot.lock())
        dot->setHidden(removable);
    if (auto remove = btnRemove.lock())
        remove->setHidden(!removable);
    if (!song)
        return;
    if (auto singer = lblSinger.lock())
        singer->setText(song->musicArtist);
    if (auto name = lblSongName.lock())
        name->setText(song->musicTitle);
    if (auto quality = lblMusicBitrate.lock()) {
        // A catId of "1" selects the video text and colour, but only in the local lists; the same
        // entry in a removable row gets the audio bitrate.
        const bool video = !removable && song->catId == "1";
        quality->setText(video ? Service::videoQualityText(song->musicBitrate)
                               : Service::bitrateText(song->musicBitrate));
        quality->setTextColor(video ? Service::videoQualityColor(song->musicBitrate)
                                    : Service::bitrateColor(song->musicBitrate));
    }
    if (auto position = lblPosition.lock())
        position->setText(std::to_string(indexPath.row + 1));
}

void SongTypeOfflineTableViewCell::btnDotTouchUpInside(UIButton&) {
    RowViews::showActionSheet(baseViewController, songE);
}

void SongTypeOfflineTableViewCell::btnRemoveTouchUpInside(UIButton&) {
    auto delegate = onEventClickCellProtocol.lock();
    // The delegate must also be a view controller, since the dialog is placed in its view. An
    // entry whose playlist_detail_id is below 1 opens no dialog.
    auto owner = std::dynamic_pointer_cast<UIViewController>(delegate);
    if (!delegate || !owner || !songE || !rowIndex || songE->playlist_detail_id < 1)
        return;
    auto parent = owner->view();
    auto dialog = make<DialogBoxHelper>(parent, DialogBoxHelper::kDefaultTitle, parent->bounds());
    // The source has to be set before its task is read below to receive the answer.
    dialog->_taskCompletionSource = Tasks::TaskCompletionSource<bool>();
    dialog->addMessage(kRemoveQuestion, UIColor::black(), DialogBoxHelper::kMessageFontSize);
    dialog->build(DialogBoxHelper::kConfirmation, 30);
    // A weak reference keeps the pending question from holding the screen alive. The song and
    // index path are copied, because the cell may be showing another row by the time the answer
    // comes.
    std::weak_ptr<OnEventClickCellProtocol> weakDelegate = delegate;
    dialog->_taskCompletionSource->task().continueWith(
        [weakDelegate, song = songE, index = *rowIndex](const Tasks::Task<bool>& answer) {
            if (auto target = weakDelegate.lock())
                target->deleteSong(answer, song, index);
        });
}

void SongTypeOfflineTableViewCell::registerInterfaceFile() {
    UINib::registerCell<SongTypeOfflineTableViewCell>(
        CGRect{0, 0, RowViews::rowWidth, RowViews::songRowHeight},
        [](const std::shared_ptr<SongTypeOfflineTableViewCell>& cell) {
            auto row = RowViews::songRow(*cell->contentView(), true, false);
            // The remove button takes the dot button's frame and resizing mask, as only one of
            // them is visible at a time.
            auto remove = RowViews::imageButton(row.dot->frame(), "img_remove_song");
            remove->setAutoresizingMask(row.dot->autoresizingMask());
            cell->contentView()->addSubview(remove);
            cell->lblPosition = row.position;
            cell->lblSongName = row.title;
            cell->lblSinger = row.singer;
            cell->lblMusicBitrate = row.quality;
            cell->btnDot = row.dot;
            cell->btnRemove = remove;
            // Until the first fill the row looks like a local list's row, with the dot button
            // visible.
            remove->setHidden(true);
            row.dot->addTarget(cell, &SongTypeOfflineTableViewCell::btnDotTouchUpInside,
                               UIControlEventTouchUpInside);
            remove->addTarget(cell, &SongTypeOfflineTableViewCell::btnRemoveTouchUpInside,
                              UIControlEventTouchUpInside);
        });
}

}  // namespace lvt
