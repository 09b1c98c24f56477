/*
 * Fills a playlist row, sizes its buttons for edit mode and carries out delete and rename.
 * configure stores the playlist and the row's position, and the button handlers work from these.
 * Both handlers ask through a dialog and go on in a continuation, which holds the cell or the
 * screen weakly because either may be gone by the time of the answer. Offline changes go to
 * PlaylistService and then reload the screen, while online ones are passed to the screen.
 */
#include "library/PlaylistOfflineTableViewCell.h"

#include "account/PlaylistOfflineViewController.h"
#include "browse/RowViews.h"
#include "database/PlaylistService.h"
#include "service/StringUtils.h"
#include "shell/Libs.h"
#include "shell/Service.h"
#include "ui/DialogBoxHelper.h"
#include "uikit/UINib.h"

namespace lvt {

using namespace UIKit;

namespace {

constexpr CGFloat kRowHeight = 80;
// The cover ends at 76 (16 + 60), and 12 points of space follow it.
constexpr CGFloat kTextLeft = 88;

std::string trimmedText(const std::string& text) {
    return std::string{StringUtils::trimmed(text)};
}

}  // namespace

void PlaylistOfflineTableViewCell::configure(const IndexPath& indexPath,
                                             const std::shared_ptr<PlaylistEntity>& playlist) {
    // Stored even when null, so that a reused row's buttons cannot act on the playlist it showed
    // before.
    playListE = playlist;
    rowIndex = indexPath;
    auto screen = parentViewController.lock();
    // A row whose screen is gone counts as not being edited.
    showEditButtons(screen && screen->isEditMode);
    if (!playlist)
        return;
    // Online and offline playlists keep their name and song count in different fields; the online
    // count is already text.
    const bool online = playlist->isPlaylistOnline;
    if (auto name = lblPlaylistName.lock())
        name->setText(online ? playlist->playlistTitle : playlist->name);
    if (auto count = lblSongNum.lock())
        count->setText((online ? playlist->playlistMusicTotal : std::to_string(playlist->num_song)) +
                       " bài hát");
    if (auto desc = lblDesc.lock())
        desc->setText(online && !StringUtils::isBlank(playlist->playlistDesc) ? playlist->playlistDesc : "");
    if (online) {
        auto image = imgPlaylist.lock();
        // A reused row may still hold another playlist's cover, so a blank address clears the
        // image.
        if (StringUtils::isBlank(playlist->playlistCover)) {
            if (image)
                image->setImage(nullptr);
        } else {
            Service::loadCover(image, playlist->playlistCover);
        }
    }
    setNeedsLayout();
}

// Sets the widths on the constraints and leaves the frames to layoutSubviews, which reads the
// constants back; hence the layout request at the end. Hidden buttons still take their resting 16
// points each, which leaves a margin of 32 to the right of the texts.
void PlaylistOfflineTableViewCell::showEditButtons(bool shown) {
    const CGFloat width = shown ? kButtonWidthEditing : kButtonWidthResting;
    for (const auto& constraint : {constraintWidthBtnDelete.lock(), constraintWidthBtnEdit.lock()})
        if (constraint)
            constraint->setConstant(width);
    for (const auto& button : {btnDelete.lock(), btnEdit.lock()})
        if (button)
            button->setHidden(!shown);
    setNeedsLayout();
}

// The buttons sit at the right edge at their constrained widths; the texts take what is left.
void PlaylistOfflineTableViewCell::layoutSubviews() {
    UITableViewCell::layoutSubviews();
    const CGFloat width = contentView()->bounds().size.width;
    CGFloat right = width;
    // Placed from the right edge inwards, delete first. In a row 375 wide being edited, delete
    // starts at 327 and edit at 279, so the labels get 279 - 88 - 4 = 187 points. At rest the
    // buttons start at 359 and 343 and the labels get 251.
    for (const auto& [button, constraint] : {std::pair{btnDelete.lock(), constraintWidthBtnDelete.lock()},
                                             std::pair{btnEdit.lock(), constraintWidthBtnEdit.lock()}}) {
        if (!button)
            continue;
        const CGFloat buttonWidth = constraint ? constraint->constant() : kButtonWidthResting;
        right -= buttonWidth;
        button->setFrame(CGRect{right, 0, buttonWidth, kRowHeight});
    }
    for (const auto& label : {lblPlaylistName.lock(), lblSongNum.lock(), lblDesc.lock()}) {
        if (!label)
            continue;
        CGRect frame = label->frame();
        // Kept at 0 or more, since a very narrow row would otherwise give a negative width.
        frame.size.width = std::max<CGFloat>(0, right - kTextLeft - 4);
        label->setFrame(frame);
    }
}

void PlaylistOfflineTableViewCell::btnDeleteAction(UIButton&) {
    confirmDelete();
}

void PlaylistOfflineTableViewCell::btnEditAction(UIButton&) {
    rename();
}

// The playlist is captured by value when the question is asked, so the answer applies to the
// playlist the listener saw even if the row has been given another one meanwhile. A failed task
// counts as a refusal.
void PlaylistOfflineTableViewCell::confirmDelete() {
    auto screen = parentViewController.lock();
    if (!screen || !playListE)
        return;
    std::weak_ptr<PlaylistOfflineTableViewCell> weak = selfAs<PlaylistOfflineTableViewCell>();
    DialogBoxHelper::showConfirmation(screen->dialogHost(), kDeleteQuestion)
        .continueWith([weak, playlist = playListE](const Tasks::Task<bool>& answer) {
            auto self = weak.lock();
            if (!self || !answer.isSucceeded() || !answer.result())
                return;
            auto screen = self->parentViewController.lock();
            if (!screen)
                return;
            // The screen sends the request for an online playlist, so the row neither slides out
            // nor reloads here.
            if (playlist->isPlaylistOnline) {
                screen->deleteOnlinePlaylist(playlist, self->rowIndex);
                return;
            }
            // With no playlist deleted, the row stays in place and the screen is not reloaded.
            if (PlaylistService::shared()->delete_(playlist->playlistId) < 1)
                return;
            self->slideOutThenReload();
        });
}

// The reload is the animation's completion, so the row is seen leaving before the table is
// rebuilt. It holds only the screen, and so still runs if the cell goes away during the animation.
void PlaylistOfflineTableViewCell::slideOutThenReload() {
    std::weak_ptr<PlaylistOfflineViewController> screen = parentViewController;
    auto reload = [screen](bool) {
        if (auto target = screen.lock())
            target->reloadPlaylists(true);
    };
    // A row without a valid position is not animated; the screen reloads at once.
    if (!rowIndex || rowIndex->row < 0) {
        reload(true);
        return;
    }
    std::weak_ptr<PlaylistOfflineTableViewCell> weak = selfAs<PlaylistOfflineTableViewCell>();
    UIView::animate(
        0.2, 0, UIViewAnimationOptionCurveEaseOut,
        [weak] {
            if (auto self = weak.lock()) {
                CGRect frame = self->frame();
                // One full width to the left: a row 375 wide ends at x -375, just out of sight.
                frame.origin.x = -frame.size.width;
                self->setFrame(frame);
            }
        },
        reload);
}

// Checks the typed name in steps: blank names are refused with a message, an unchanged name ends
// quietly, and what is left goes to the screen for an online playlist or to the local library for
// an offline one.
void PlaylistOfflineTableViewCell::rename() {
    auto screen = parentViewController.lock();
    if (!screen || !playListE)
        return;
    const bool online = playListE->isPlaylistOnline;
    // Trimmed like the typed name below, so that adding only outer spaces does not count as a
    // change.
    const std::string current = trimmedText(online ? playListE->playlistTitle : playListE->name);
    std::weak_ptr<PlaylistOfflineViewController> weakScreen = screen;
    DialogBoxHelper::showInput(screen->dialogHost(), "Chỉnh sửa Playlist", "Nhập tên playlist", current,
                               PlaylistOfflineViewController::kNameMaxLength)
        .continueWith([weakScreen, playlist = playListE, current,
                       online](const Tasks::Task<std::shared_ptr<DialogBoxHelper>>& answer) {
            auto screen = weakScreen.lock();
            if (!screen || !answer.isSucceeded() || !answer.result() || !answer.result()->isResult)
                return;
            const std::string typed = answer.result()->initValue;
            if (Libs::isEmpty(typed)) {
                screen->showToast(kBlankNameText);
                return;
            }
            const std::string name = trimmedText(typed);
            if (name == current)
                return;
            // Has to come before the name check below, which looks at the local library only.
            if (online) {
                screen->saveOnlinePlaylist(true, playlist, typed);
                return;
            }
            auto service = PlaylistService::shared();
            // The playlist's own name is in the library too, so the test for an unchanged name
            // must come before this one; otherwise confirming the old name would be answered as
            // already taken.
            if (service->nameExists(name)) {
                screen->showToast(kNameTakenText);
                return;
            }
            // The screen reloads only after a successful update; on failure the list stays as it
            // is and the listener is told.
            if (service->update(name, playlist->playlistId))
                screen->reloadPlaylists(true);
            else
                screen->showToast(kUpdateFailedText);
        });
}

void PlaylistOfflineTableViewCell::registerInterfaceFile() {
    UINib::registerCell<PlaylistOfflineTableViewCell>(
        CGRect{0, 0, RowViews::rowWidth, kRowHeight},
        [](const std::shared_ptr<PlaylistOfflineTableViewCell>& cell) {
            auto content = cell->contentView();
            auto cover = RowViews::cover({16, 10, 60, 60});
            auto name = RowViews::label({kTextLeft, 10, 240, 22}, 16, RowViews::titleColour(), true);
            auto count = RowViews::label({kTextLeft, 33, 240, 18}, 13, RowViews::secondaryColour());
            auto desc = RowViews::label({kTextLeft, 52, 240, 18}, 13, RowViews::secondaryColour());
            // The x of both buttons is only a placeholder, since layoutSubviews moves them to the
            // right edge.
            auto edit = make<UIButton>(CGRect{0, 0, kButtonWidthResting, kRowHeight});
            edit->setTitle("Sửa");
            edit->setTitleColor(RowViews::titleColour());
            edit->titleLabel()->setFont(UIFont::systemFont(14));
            auto remove = RowViews::imageButton({0, 0, kButtonWidthResting, kRowHeight}, "img_remove_song");
            for (const auto& view :
                 std::initializer_list<std::shared_ptr<UIView>>{cover, name, count, desc, edit, remove})
                content->addSubview(view);
            auto editWidth = edit->widthAnchor().constraint(kButtonWidthResting);
            edit->addConstraint(editWidth);
            auto removeWidth = remove->widthAnchor().constraint(kButtonWidthResting);
            remove->addConstraint(removeWidth);
            // The cell keeps weak references, so the views live through the content view they were
            // added to, and each width constraint through its button.
            cell->imgPlaylist = cover;
            cell->lblPlaylistName = name;
            cell->lblSongNum = count;
            cell->lblDesc = desc;
            cell->btnEdit = edit;
            cell->btnDelete = remove;
            cell->constraintWidthBtnEdit = editWidth;
            cell->constraintWidthBtnDelete = removeWidth;
            // Must follow the assignments above: it reaches the buttons and constraints through
            // those fields and would skip those not yet set.
            cell->showEditButtons(false);
            edit->addTarget(cell, &PlaylistOfflineTableViewCell::btnEditAction, UIControlEventTouchUpInside);
            remove->addTarget(cell, &PlaylistOfflineTableViewCell::btnDeleteAction,
                              UIControlEventTouchUpInside);
        });
}

}  // namespace lvt
