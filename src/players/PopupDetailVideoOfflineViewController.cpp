#include "players/PopupDetailVideoOfflineViewController.h"

#include "shell/InterfaceFiles.h"
#include "uikit/UIGestureRecognizer.h"
#include "uikit/UIImage.h"
#include "uikit/UIImageView.h"
#include "uikit/UINib.h"
#include "uikit/UIScreen.h"

namespace lvt {

using namespace UIKit;

PopupDetailVideoOfflineViewController::PopupDetailVideoOfflineViewController()
    : UIViewController(std::string("PopupDetailVideoOfflineViewController")) {
    InterfaceFiles::registerMissing<PopupDetailVideoOfflineViewController>();
}

void PopupDetailVideoOfflineViewController::viewDidLoad() {
    UIViewController::viewDidLoad();
    if (auto title = lblVideoName.lock())
        title->setText(songE ? songE->musicTitle : "");
    onTap(viewRemove, selfAs<PopupDetailVideoOfflineViewController>(),
          &PopupDetailVideoOfflineViewController::btnRemoveVideoTouchUpInside);
}

void PopupDetailVideoOfflineViewController::btnRemoveVideoTouchUpInside() {
    dismissThenHand(*this, onEventPopupVideoOfflineProtocol, songE,
                    &OnEventPopupVideoOfflineProtocol::removeVideo);
}

std::shared_ptr<UIView> PopupDetailVideoOfflineViewController::sheetView(CGFloat height,
                                                                         std::shared_ptr<UILabel>& title) {
    const CGFloat width = UIScreen::main().bounds().size.width;
    auto root = make<UIView>(CGRect{0, 0, width, height});
    root->setBackgroundColor(UIColor::white());
    title = make<UILabel>(CGRect{16, 8, width - 32, 40});
    title->setFont(UIFont::boldSystemFont(16));
    title->setAutoresizingMask(UIViewAutoresizingFlexibleWidth);
    root->addSubview(title);
    return root;
}

std::shared_ptr<UIView> PopupDetailVideoOfflineViewController::actionRow(CGFloat y, CGFloat width,
                                                                         const std::string& image,
                                                                         const std::string& text) {
    auto row = make<UIView>(CGRect{0, y, width, 48});
    row->setAutoresizingMask(UIViewAutoresizingFlexibleWidth);
    auto icon = make<UIImageView>(CGRect{16, 12, 24, 24});
    icon->setImage(UIImage::named(image));
    auto caption = make<UILabel>(CGRect{52, 12, width - 68, 24});
    caption->setFont(UIFont::systemFont(15));
    caption->setText(text);
    row->addSubview(icon);
    row->addSubview(caption);
    return row;
}

void PopupDetailVideoOfflineViewController::onTap(const std::weak_ptr<UIView>& target,
                                                  std::function<void()> action) {
    auto row = target.lock();
    if (!row)
        return;
    row->setUserInteractionEnabled(true);
    row->addGestureRecognizer(std::make_shared<UITapGestureRecognizer>(
        [action = std::move(action)](UIGestureRecognizer&) { action(); }));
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
