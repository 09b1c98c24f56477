#include "shell/MainViewController.h"

#include "shell/AppDelegate.h"
#include "uikit/NSLayoutConstraint.h"
#include "uikit/UINib.h"
#include "uikit/UIScreen.h"

namespace lvt {

using namespace UIKit;

void MainViewController::viewDidLoad() {
    BaseViewController::viewDidLoad();
    setupHomeHeader();
    isHaveAutoSmallView = true;
    viewPlayMp3BottomParent = viewPlayMp3Bottom;
    if (appDelegate.lock())
        sendScreenView(kScreenName);
}

void MainViewController::registerInterfaceFile() {
    // The pager's host over the mini-player slot at the bottom.
    UINib::registerBuilder("MainViewController", [](const std::shared_ptr<UIResponder>& owner) {
        auto screen = std::dynamic_pointer_cast<MainViewController>(owner);
        CGRect bounds = UIScreen::main().bounds();
        CGFloat slotHeight = BaseViewController::kMiniPlayerHeight;
        auto root = make<UIView>(bounds);
        root->setBackgroundColor(UIColor::white());
        auto host = make<UIView>(CGRect{0, 0, bounds.size.width, bounds.size.height - slotHeight});
        host->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
        auto slot = make<UIView>(CGRect{0, bounds.size.height - slotHeight, bounds.size.width, slotHeight});
        slot->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleTopMargin);
        auto height = slot->heightAnchor().constraint(slotHeight);
        height->setIdentifier(BaseViewController::kMiniPlayerHeightConstraint);
        slot->addConstraint(height);
        root->addSubview(host);
        root->addSubview(slot);
        if (screen) {
            screen->setView(root);
            screen->mainView = host;
            screen->viewPlayMp3Bottom = slot;
        }
        return UINib::Objects{root};
    });
}

}  // namespace lvt
