/*
 * Shows the no-connection message with a reload button and hands the button's tap to a weakly held
 * receiver; with no receiver the tap does nothing. Registering the layout, loading it and wiring
 * the button all happen within loadView.
 */
#include "ui/CheckConnectView.h"

#include "ui/ShellBridge.h"
#include "uikit/UILabel.h"

namespace lvt {

using namespace UIKit;

namespace {

constexpr CGFloat kMessageWidth = 300, kMessageHeight = 100;
// With all four margins flexible the size stays fixed and the spare room goes to the margins. The
// reload button starts at (300 - 120) / 2 = 90; in a view 375 wide, the extra 75 is split evenly
// and it moves to 127.5.
constexpr unsigned kCentred = UIViewAutoresizingFlexibleLeftMargin | UIViewAutoresizingFlexibleRightMargin |
                              UIViewAutoresizingFlexibleTopMargin | UIViewAutoresizingFlexibleBottomMargin;

// A message over the reload button, both in the middle whatever the view's size.
std::shared_ptr<UIView> checkConnectInterface(const std::shared_ptr<CheckConnectView>& view) {
    auto content = make<UIView>(CGRect{0, 0, kMessageWidth, kMessageHeight});
    content->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
    auto message = make<UILabel>(CGRect{0, 10, kMessageWidth, 30});
    message->setText("Kiểm tra kết nối internet");
    message->setTextAlignment(NSTextAlignment::center);
    message->setAutoresizingMask(kCentred);
    // A system button's title is drawn in the accent colour: the view's background is white.
    auto reload = make<UIButton>(UIButtonType::system);
    reload->setFrame(CGRect{(kMessageWidth - 120) / 2, 50, 120, 40});
    reload->setTitle("Thử lại");
    reload->setTitleColor(ShellBridge::accentColor());
    reload->setAutoresizingMask(kCentred);
    if (view)
        reload->addTarget(view, &CheckConnectView::btnReloadData, UIControlEventTouchUpInside);
    content->addSubview(message);
    content->addSubview(reload);
    return content;
}

}  // namespace

void CheckConnectView::loadView() {
    // Has to come before the base call, which loads the content through this builder.
    registerInterfaceFile<CheckConnectView>(checkConnectInterface);
    BaseView::loadView();
}

void CheckConnectView::btnReloadData(UIButton&) {
    if (auto receiver = onReloadDataProtocol.lock())
        receiver->onReloadData();
}

}  // namespace lvt
