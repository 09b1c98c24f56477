/*
 * Gives a pop-up its view from code: a blank white rectangle as wide as the screen and kHeight,
 * 156, tall, registered for the class that the constructor names as its interface.
 */
#include "library/PopupPlayListOfflineViewController.h"

#include "shell/InterfaceFiles.h"
#include "uikit/UINib.h"
#include "uikit/UIScreen.h"

namespace lvt {

using namespace UIKit;

PopupPlayListOfflineViewController::PopupPlayListOfflineViewController()
    : UIViewController(std::string("PopupPlayListOfflineViewController")) {
    InterfaceFiles::registerMissing<PopupPlayListOfflineViewController>();
}

void PopupPlayListOfflineViewController::registerInterfaceFile() {
    UINib::registerOwned<PopupPlayListOfflineViewController>(
        [](const std::shared_ptr<PopupPlayListOfflineViewController>&) {
            // The flexible width mask lets the view follow its parent after it is built, while the
            // height keeps its value.
            auto root = make<UIView>(CGRect{0, 0, UIScreen::main().bounds().size.width, kHeight});
            root->setAutoresizingMask(UIViewAutoresizingFlexibleWidth);
            root->setBackgroundColor(UIColor::white());
            return root;
        });
}

}  // namespace lvt
