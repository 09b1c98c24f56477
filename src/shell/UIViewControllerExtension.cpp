#include "shell/UIViewControllerExtension.h"

#include "hud/ToastManager.h"
#include "shell/AppDelegate.h"
#include "shell/SwipeNavigationController.h"
#include "shell/UIFontExtension.h"
#include "uikit/UINavigationController.h"

namespace lvt {

void UIViewControllerExtension::showLoadingToast(const UIKit::UIViewController& controller) {
    auto navigation = controller.navigationController();
    if (!navigation)
        return;
    auto host = navigation->view();
    HUD::hideToastActivity(host);
    HUD::makeToastActivity(host, HUD::ToastPosition::center);
}

void UIViewControllerExtension::hideLoadingToast(const UIKit::UIViewController& controller) {
    if (auto navigation = controller.navigationController())
        HUD::hideToastActivity(navigation->view());
}

void UIViewControllerExtension::showNoInternetToast(const UIKit::UIViewController& controller) {
    auto navigation = controller.navigationController();
    if (!navigation)
        return;
    auto host = navigation->view();
    HUD::hideAllToasts(host, false, true);
    HUD::ToastStyle style;
    style.messageFont = UIFontExtension::mySystemFontOfSize(14);
    style.messageAlignment = UIKit::NSTextAlignment::center;
    HUD::makeToast(host, kNoInternetText, kNoInternetDuration, HUD::ToastPosition::center,
                   std::string(kNoInternetTitle), style);
}

void UIViewControllerExtension::hideKeyboard() {
    auto registry = AppDelegate::shared();
    if (registry && registry->rootViewController)
        registry->rootViewController->view()->endEditing(true);
}

}  // namespace lvt
