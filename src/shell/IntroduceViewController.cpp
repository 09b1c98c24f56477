/*
 * Loads one page into a web view and follows how that load ends. viewDidLoad sets up the header
 * and menu mark and starts the load; the web view then reports back through the delegate methods,
 * which hide the loading sign and, after a failure, show a message and leave the screen. Tapped
 * links are stopped on the way and handed to the system.
 */
#include "shell/IntroduceViewController.h"

#include <cctype>

#include "service/ConstantsJson.h"
#include "service/model/AppVersion.h"
#include "shell/AppDelegate.h"
#include "shell/LeftMenuViewController.h"
#include "shell/SwipeNavigationController.h"
#include "sidedrawer/SideDrawerController.h"
#include "uikit/UIApplication.h"
#include "uikit/UINavigationController.h"
#include "uikit/UINib.h"
#include "uikit/UIScreen.h"

namespace lvt {

using namespace UIKit;

namespace {

// Schemes are compared without regard to case, so "HTTPS" counts as a web link; an address without
// a scheme does not. The cast to unsigned char is needed because std::tolower is undefined for
// negative values.
bool isWebLink(const Foundation::URL& url) {
    std::string scheme = url.scheme().value_or("");
    for (auto& c : scheme)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return scheme == "http" || scheme == "https";
}

}  // namespace

void IntroduceViewController::viewDidLoad() {
    BaseViewController::viewDidLoad();
    setupBackHeader(false);
    loadPage();
    // Set before setActiveMenu, which reads this key from the current screen to find the row to
    // mark.
    menuValue = "introduce";
    if (auto app = AppDelegate::shared(); app && app->leftViewController)
        app->leftViewController->setActiveMenu();
    isHaveAutoSmallView = true;
    viewPlayMp3BottomParent = viewPlayMp3Bottom;
    sendScreenView("Màn hình giới thiệu");
}

void IntroduceViewController::loadPage() {
    if (processView)
        processView->showLoading("");
    auto web = webView.lock();
    auto url = Foundation::URL::fromString(ConstantsJson::aboutPageUrl(AppVersion::appVersionText()));
    if (!web || !url)
        return;
    // The delegate is in place before the load starts, so that its end is reported to this screen.
    web->setDelegate(selfAs<IntroduceViewController>());
    web->loadRequest(
        Foundation::URLRequest(*url, Foundation::URLRequest::CachePolicy::useProtocolCachePolicy, kTimeout));
}

void IntroduceViewController::viewDidAppear(bool animated) {
    BaseViewController::viewDidAppear(animated);
    // A recogniser belongs to one view at a time, and adding it here takes it from the view it was
    // on. Doing so on each appearance brings the drawer's swipe back after another screen has held
    // it.
    if (auto drawer = SideDrawer::sideMenuController(*this); drawer && drawer->panGesture())
        view()->addGestureRecognizer(drawer->panGesture());
}

bool IntroduceViewController::shouldStartLoadWith(UIWebView&,
                                                  const std::optional<Foundation::URLRequest>& request,
                                                  UIWebViewNavigationType type) {
    // The page's own load is not a tapped link and must pass, or nothing would show. A tapped link
    // gets false, which keeps the introduction page in place.
    if (!request || type != UIWebViewNavigationType::linkClicked)
        return true;
    // Only web links leave the app; other schemes of a tapped link do nothing.
    if (isWebLink(request->url()))
        UIApplication::shared().openURL(request->url().absoluteString());
    return false;
}

void IntroduceViewController::webViewDidFinishLoad(UIWebView&) {
    if (processView)
        processView->hideLoading();
}

void IntroduceViewController::webViewDidFailLoadWithError(UIWebView&, const Foundation::NSError&) {
    if (!processView)
        return;
    processView->hideLoading();
    // Held weakly, as the screen can be closed while the message is still up.
    std::weak_ptr<IntroduceViewController> weak = selfAs<IntroduceViewController>();
    processView->showMessageTask(kLoadFailedText, true, 0, kLoadFailedSeconds)
        .continueWith([weak](const auto&) {
            auto self = weak.lock();
            auto app = AppDelegate::shared();
            // Only while the page is still the one shown: one left already (its message went with
            // it) pops nothing else.
            if (self && app && app->rootViewController &&
                app->rootViewController->topViewController() == self)
                app->rootViewController->popViewController(true);
        });
}

void IntroduceViewController::registerInterfaceFile() {
    // The page over the mini-player slot at the bottom.
    registerOverMiniPlayerSlot(&IntroduceViewController::viewPlayMp3Bottom,
                               &IntroduceViewController::webView);
}

}  // namespace lvt
