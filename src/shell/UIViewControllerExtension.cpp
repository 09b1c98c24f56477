/*
 * Shows toasts on the navigation controller's view, which its screens share, and remembers which
 * screen asked for the loading indicator. That record lets a screen leaving, being covered or
 * returning touch only its own indicator. The covered and returning calls work as a pair: the
 * first hides the indicator and marks it, the second shows it again. Without a navigation
 * controller the toast calls do nothing.
 */
#include "shell/UIViewControllerExtension.h"

#include <memory>
#include <vector>

#include "hud/ToastManager.h"
#include "shell/AppDelegate.h"
#include "shell/SwipeNavigationController.h"
#include "shell/UIFontExtension.h"
#include "uikit/UINavigationController.h"

namespace lvt {

namespace {

// The screen that showed the indicator now on a navigation controller's view.
struct LoadingOwner {
    std::weak_ptr<UIKit::UIView> host;
    // Weak, so the record does not keep a screen alive; once the screen is gone it matches no
    // controller.
    std::weak_ptr<const UIKit::UIResponder> screen;
    // Hidden while another screen lies over the one that showed it.
    bool covered = false;
};

std::vector<LoadingOwner>& loadingOwners() {
    static std::vector<LoadingOwner> owners;
    return owners;
}

// The entry for `host`, made when missing; entries of views gone are dropped on the way.
LoadingOwner& loadingOwnerOf(const std::shared_ptr<UIKit::UIView>& host) {
    auto& owners = loadingOwners();
    std::erase_if(owners, [](const LoadingOwner& o) { return o.host.expired(); });
    for (auto& o : owners)
        if (o.host.lock() == host)
            return o;
    return owners.emplace_back(LoadingOwner{host, {}});
}

}  // namespace

void UIViewControllerExtension::showLoadingToast(const UIKit::UIViewController& controller) {
    auto navigation = controller.navigationController();
    if (!navigation)
        return;
    auto host = navigation->view();
    // Removes the indicator already there, so two calls do not stack two of them.
    HUD::hideToastActivity(host);
    HUD::makeToastActivity(host, HUD::ToastPosition::center);
    // Replacing the whole entry makes this screen the owner and also resets `covered`.
    loadingOwnerOf(host) = LoadingOwner{host, controller.weak_from_this()};
}

void UIViewControllerExtension::hideLoadingToast(const UIKit::UIViewController& controller) {
    if (auto navigation = controller.navigationController()) {
        HUD::hideToastActivity(navigation->view());
        // An empty owner means that no screen can later bring this indicator back.
        loadingOwnerOf(navigation->view()) = LoadingOwner{navigation->view(), {}};
    }
}

void UIViewControllerExtension::hideLoadingToastOfLeaving(const UIKit::UIViewController& controller) {
    auto navigation = controller.navigationController();
    if (!navigation)
        return;
    auto& owner = loadingOwnerOf(navigation->view());
    // If another screen has since shown its own indicator, that one stays.
    if (owner.screen.lock().get() == &controller)
        hideLoadingToast(controller);
}

void UIViewControllerExtension::hideLoadingToastOfCovered(const UIKit::UIViewController& controller) {
    auto navigation = controller.navigationController();
    if (!navigation)
        return;
    auto& owner = loadingOwnerOf(navigation->view());
    // Already hidden, or shown by another screen: nothing to do.
    if (owner.covered || owner.screen.lock().get() != &controller)
        return;
    HUD::hideToastActivity(navigation->view());
    // The owner is kept, as showLoadingToastOfReturning needs it to recognise the screen.
    owner.covered = true;
}

void UIViewControllerExtension::showLoadingToastOfReturning(const UIKit::UIViewController& controller) {
    auto navigation = controller.navigationController();
    if (!navigation)
        return;
    auto& owner = loadingOwnerOf(navigation->view());
    // If hideLoadingToast ran while the screen was covered, the entry was reset and nothing
    // reappears.
    if (owner.covered && owner.screen.lock().get() == &controller)
        showLoadingToast(controller);
}

void UIViewControllerExtension::showNoInternetToast(const UIKit::UIViewController& controller) {
    auto navigation = controller.navigationController();
    if (!navigation)
        return;
    auto host = navigation->view();
    // Earlier toasts go first, so repeated failures do not pile up notices.
    HUD::hideAllToasts(host, false, true);
    HUD::ToastStyle style;
    style.messageFont = UIFontExtension::mySystemFontOfSize(14);
    style.messageAlignment = UIKit::NSTextAlignment::center;
    HUD::makeToast(host, kNoInternetText, kNoInternetDuration, HUD::ToastPosition::center,
                   std::string(kNoInternetTitle), style);
}

void UIViewControllerExtension::hideKeyboard() {
    // Ends editing from the root view, so the caller need not know which field has the keyboard.
    // Does nothing before the app delegate and its root controller exist.
    auto registry = AppDelegate::shared();
    if (registry && registry->rootViewController)
        registry->rootViewController->view()->endEditing(true);
}

}  // namespace lvt
