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
    UINib::registerBuilder(
        "PopupDetailVideoOfflineViewController",
        [](const std::shared_ptr<UIResponder>& owner) {
            auto sheet = std::dynamic_pointer_cast<PopupDetailVideoOfflineViewController>(owner);
            std::shared_ptr<UILabel> title;
            auto root = sheetView(kHeight, title);
            auto row = actionRow(52, root->bounds().size.width, "img_remove_song", "Xóa video");
            root->addSubview(row);
            if (sheet) {
                sheet->setView(root);
                sheet->lblVideoName = title;
                sheet->viewRemove = row;
            }
            return UINib::Objects{root};
        });
}

}  // namespace lvt
