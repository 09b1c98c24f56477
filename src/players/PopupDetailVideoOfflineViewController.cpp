#include "players/PopupDetailVideoOfflineViewController.h"

#include "shell/InterfaceFiles.h"
#include "uikit/UINib.h"

namespace lvt {

using namespace UIKit;

PopupDetailVideoOfflineViewController::PopupDetailVideoOfflineViewController()
    : StoredItemSheetViewController(std::string("PopupDetailVideoOfflineViewController")) {
    InterfaceFiles::registerMissing<PopupDetailVideoOfflineViewController>();
}

void PopupDetailVideoOfflineViewController::viewDidLoad() {
    UIViewController::viewDidLoad();
    setUp<PopupDetailVideoOfflineViewController>(
        lblVideoName, {{viewRemove, &PopupDetailVideoOfflineViewController::btnRemoveVideoTouchUpInside}});
}

void PopupDetailVideoOfflineViewController::btnRemoveVideoTouchUpInside() {
    dismissThenHand(*this, onEventPopupVideoOfflineProtocol, songE,
                    &OnEventPopupVideoOfflineProtocol::removeVideo);
}

void PopupDetailVideoOfflineViewController::registerInterfaceFile() {
    UINib::registerOwned<PopupDetailVideoOfflineViewController>(
        [](const std::shared_ptr<PopupDetailVideoOfflineViewController>& sheet) {
            std::shared_ptr<UILabel> title;
            auto root = sheetView(kHeight, title);
            auto row = actionRow(52, root->bounds().size.width, "img_remove_song", "Xóa video");
            root->addSubview(row);
            if (sheet) {
                sheet->lblVideoName = title;
                sheet->viewRemove = row;
            }
            return root;
        });
}

}  // namespace lvt
