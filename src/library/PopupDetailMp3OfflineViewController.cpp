/*
 * Builds the sheet's two rows and ties each to its handler. The interface builder fills the weak
 * view fields, and viewDidLoad passes them with the handlers to the shared setUp, so the fields
 * must be filled by then.
 */
#include "library/PopupDetailMp3OfflineViewController.h"

#include "shell/InterfaceFiles.h"
#include "uikit/UINib.h"

namespace lvt {

using namespace UIKit;

using Rows = StoredItemSheetViewController;

PopupDetailMp3OfflineViewController::PopupDetailMp3OfflineViewController()
    : StoredItemSheetViewController(std::string("PopupDetailMp3OfflineViewController")) {
    InterfaceFiles::registerMissing<PopupDetailMp3OfflineViewController>();
}

void PopupDetailMp3OfflineViewController::viewDidLoad() {
    // Calls UIViewController's version by name, so a viewDidLoad of the sheet class in between
    // would not run; the set-up is the call below.
    UIViewController::viewDidLoad();
    setUp<PopupDetailMp3OfflineViewController>(
        lblSongName, {{viewAddPlaylist, &PopupDetailMp3OfflineViewController::btnAddPlaylistMp3TouchUpInside},
                      {viewRemove, &PopupDetailMp3OfflineViewController::btnRemoveMp3TouchUpInside}});
}

void PopupDetailMp3OfflineViewController::btnAddPlaylistMp3TouchUpInside() {
    auto delegate = onEventPopupMp3OfflineProtocol.lock();
    if (delegate && songE)
        delegate->addToPlaylist(songE);
}

void PopupDetailMp3OfflineViewController::btnRemoveMp3TouchUpInside() {
    dismissThenHand(*this, onEventPopupMp3OfflineProtocol, songE,
                    &OnEventPopupMp3OfflineProtocol::removeSong);
}

void PopupDetailMp3OfflineViewController::registerInterfaceFile() {
    UINib::registerOwned<PopupDetailMp3OfflineViewController>(
        [](const std::shared_ptr<PopupDetailMp3OfflineViewController>& sheet) {
            std::shared_ptr<UILabel> title;
            auto root = Rows::sheetView(kHeight, title);
            const CGFloat width = root->bounds().size.width;
            // The rows start 48 points apart and the last one at 100, so another row needs kHeight
            // to grow with it.
            auto add = Rows::actionRow(52, width, "img_play_plus", "Thêm vào playlist");
            auto remove = Rows::actionRow(100, width, "img_remove_song", "Xóa bài hát");
            root->addSubview(add);
            root->addSubview(remove);
            // The views can also be built without an owner; then nothing is wired.
            if (sheet) {
                sheet->lblSongName = title;
                sheet->viewAddPlaylist = add;
                sheet->viewRemove = remove;
            }
            return root;
        });
}

}  // namespace lvt
