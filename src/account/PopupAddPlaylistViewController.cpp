/*
 * Supplies the name pop-up's view from code: the constructor sees to the registration of the
 * builder, and the builder puts a text field on a borrowed sheet layout and hands title and field
 * to the popup.
 */
#include "account/PopupAddPlaylistViewController.h"

#include "players/PopupDetailVideoOfflineViewController.h"
#include "shell/InterfaceFiles.h"
#include "uikit/UINib.h"

namespace lvt {

using namespace UIKit;

PopupAddPlaylistViewController::PopupAddPlaylistViewController()
    : UIViewController(std::string("PopupAddPlaylistViewController")) {
    InterfaceFiles::registerMissing<PopupAddPlaylistViewController>();
}

void PopupAddPlaylistViewController::registerInterfaceFile() {
    UINib::registerOwned<PopupAddPlaylistViewController>(
        [](const std::shared_ptr<PopupAddPlaylistViewController>& popup) {
            std::shared_ptr<UILabel> title;
            auto root = PopupDetailVideoOfflineViewController::sheetView(kHeight, title);
            title->setText(kTitle);
            const CGFloat width = root->bounds().size.width;
            // Leaves 16 points on both sides: a root 375 wide gives a field of 343. The flexible
            // width keeps those margins when the root is resized.
            auto name = make<UITextField>(CGRect{16, 56, width - 32, 44});
            name->setAutoresizingMask(UIViewAutoresizingFlexibleWidth);
            name->placeholder = kPlaceholder;
            name->borderStyle = UITextBorderStyle::roundedRect;
            root->addSubview(name);
            // The outlets are weak, so the view tree under the root is what keeps both views
            // alive.
            if (popup) {
                popup->lblTitle = title;
                popup->edtEnterPlaylistName = name;
            }
            return root;
        });
}

}  // namespace lvt
