/*
 * Shows the start screen that leads to sign-in, and builds its views in code. Construction makes
 * sure the interface builder is registered; the builder creates the views and connects them to the
 * screen, and viewDidLoad then styles what was connected. A tap on the button replaces this screen
 * with the sign-in form. The views are held weakly by the screen, so the styling steps check that
 * they exist.
 */
#include "account/LoginStartViewController.h"

#include <vector>

#include "account/LoginViewController.h"
#include "shell/AppDelegate.h"
#include "shell/ConstantsColor.h"
#include "shell/InterfaceFiles.h"
#include "shell/LeftMenuViewController.h"
#include "shell/UIFontExtension.h"
#include "ui/CAGradientLayerExtension.h"
#include "uikit/NSAttributedString.h"
#include "uikit/UIImage.h"
#include "uikit/UIImageView.h"
#include "uikit/UINavigationController.h"
#include "uikit/UINib.h"

namespace lvt {

using namespace UIKit;

LoginStartViewController::LoginStartViewController() {
    InterfaceFiles::registerMissing<LoginStartViewController>();
}

void LoginStartViewController::viewDidLoad() {
    BaseViewController::viewDidLoad();
    setupBackHeader(false);
    isHaveAutoSmallView = true;
    viewPlayMp3BottomParent = viewPlayMp3Bottom;
    styleStartButton();
    setIntroduceText();
    menuValue = "login";
    if (auto app = AppDelegate::shared(); app && app->leftViewController)
        app->leftViewController->setActiveMenu();
    // The screen view is reported only while the application delegate is alive; without one the
    // screen loads all the same.
    if (appDelegate.lock())
        sendScreenView(kScreenName);
}

void LoginStartViewController::styleStartButton() {
    auto button = btnStart.lock();
    if (!button)
        return;
    // Takes the button's bounds at this moment, 240 by 44 as built below, and is not resized
    // afterwards.
    auto gradient = CAGradientLayerExtension::make(
        button->bounds(), {ConstantsColor::gradientStart(), ConstantsColor::gradientEnd()},
        CAGradientLayerExtension::kLeftToRight);
    // Beneath the title, which the button draws on its own layer's sublayers.
    button->layer()->insertSublayer(gradient, 0);
}

void LoginStartViewController::setIntroduceText() {
    auto label = lblIntroduce.lock();
    if (!label)
        return;
    const UIFont font = UIFontExtension::mySystemFontOfSize(kIntroduceFontSize);
    const UIColor& grey = ConstantsColor::lightGreyText();
    // Three runs in one font make up the sentence; only the name in the middle takes the primary
    // colour. Its surrounding spaces belong to that run, so the neighbouring texts carry none at
    // the joins.
    NSAttributedString text("Đăng nhập", NSAttributes::withFont(font, grey));
    text.append(" Lyravontel ", NSAttributes::withFont(font, ConstantsColor::primary()));
    text.append("và trải nghiệm. Một số địa chỉ liên hệ và bạn bè của bạn đã ở đây!",
                NSAttributes::withFont(font, grey));
    label->setAttributedText(text);
}

void LoginStartViewController::btnOpenLoginTouchUpInside(UIButton&) {
    auto login = make<LoginViewController>();
    // Both controllers are looked up before the pop, since a popped screen no longer has a
    // navigation controller to ask. From there on only local variables are used, so the push does
    // not depend on this screen still being in place.
    auto own = navigationController();
    auto root = rootNavigationController();
    // Without a root controller the form goes onto this screen's own stack, where it takes the
    // place just vacated.
    if (!root)
        root = own;
    // Popped without animation, so that the push of the form is the only transition seen.
    if (own)
        own->popViewController(false);
    if (root)
        root->pushViewController(login, true);
}

// --- Interface file -----------------------------------------------------------------------------------

void LoginStartViewController::registerInterfaceFile() {
    UINib::registerOwned<LoginStartViewController>(
        [](const std::shared_ptr<LoginStartViewController>& screen) {
            auto content = make<UIView>();
            content->setBackgroundColor(UIColor::white());
            auto views = BaseViewController::layOutOverMiniPlayerSlot(content);
            // The width is read after the layout call, and the frames below are worked out from
            // it: at 320 the logo starts at x = 112 and the introduction is 256 wide.
            const CGFloat width = views.root->bounds().size.width;
            constexpr unsigned centred =
                UIViewAutoresizingFlexibleLeftMargin | UIViewAutoresizingFlexibleRightMargin;

            auto logo = make<UIImageView>(CGRect{(width - 96) / 2, 56, 96, 96});
            logo->setImage(UIImage::named("img_lvt_logo_popup"));
            // The emblem is white: it sits on a disc of the accent colour.
            logo->setContentMode(UIViewContentMode::center);
            logo->setBackgroundColor(ConstantsColor::primary());
            // Half of the 96-point side, which turns the square into a circle; clipping cuts the
            // image to it.
            logo->layer()->setCornerRadius(48);
            logo->setClipsToBounds(true);
            logo->setAutoresizingMask(centred);

            auto introduce = make<UILabel>(CGRect{32, 176, width - 64, 60});
            introduce->setNumberOfLines(0);
            introduce->setTextAlignment(NSTextAlignment::center);
            introduce->setAutoresizingMask(UIViewAutoresizingFlexibleWidth);

            // The start button keeps its size, so that its gradient, made once, always fills it.
            const CGRect buttonFrame{(width - 240) / 2, 264, 240, 44};
            auto start = make<UIButton>(buttonFrame);
            start->setTitle("Đăng nhập");
            start->setTitleColor(UIColor::white());
            start->titleLabel()->setFont(UIFont::boldSystemFont(16));
            // Half the height of 44 gives fully rounded ends, and clipping keeps the gradient
            // layer inside them.
            start->layer()->setCornerRadius(22);
            start->setClipsToBounds(true);
            start->setAutoresizingMask(centred);
            // A second button without title or colour, in the same frame as the visible one. It
            // takes the taps, while the one beneath only supplies the look, so the two frames have
            // to stay equal.
            auto open = make<UIButton>(buttonFrame);
            open->setAutoresizingMask(centred);

            // The order matters: later subviews lie on top, so the tap button has to come after
            // the visible one to receive the touches.
            for (const auto& v : std::vector<std::shared_ptr<UIView>>{logo, introduce, start, open})
                content->addSubview(v);
            // The builder can also run without a screen; the views are then made but connected to
            // nothing.
            if (screen) {
                screen->viewPlayMp3Bottom = views.slot;
                screen->btnStart = start;
                screen->lblIntroduce = introduce;
                screen->btnOpenLogin = open;
                open->addTarget(screen, &LoginStartViewController::btnOpenLoginTouchUpInside,
                                UIControlEventTouchUpInside);
            }
            return views.root;
        });
}

}  // namespace lvt
