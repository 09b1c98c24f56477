#pragma once
// The application delegate: builds the screen skeleton at launch (the side drawer over the swipe
// navigation with the main pager at its root, the left menu, the downloads screen and the one overlay),
// holds them as the process-wide registry that screens reach through the shared application's
// delegate, routes the application's events (life cycle, URL hand-off to the sign-in clients,
// remote-control events, audio route changes, orientations) and sets up the analytics tracker.

#include <functional>
#include <memory>

#include "foundation/NotificationCenter.h"
#include "googlesignin/GIDSignIn.h"
#include "service/model/SongEntity.h"
#include "sidedrawer/SideDrawerController.h"
#include "ui/ProcessView.h"
#include "uikit/UIApplication.h"

namespace lvt {

class DowloadingViewControllerBase;
class LeftMenuViewController;
class MainViewController;
class SwipeNavigationController;

class AppDelegate : public UIKit::UIApplicationDelegate, public GoogleSignIn::GIDSignInDelegate {
  public:
    static constexpr UIKit::CGFloat kLeftViewWidth = 250;
    static constexpr int kLeftViewPresentationStyle = 1;
    static inline const std::string kGoogleSignInFailedText =
        "Google Login không thành công, xin vui lòng thử lại.";
    static constexpr double kRouteChangeDelay = 0.1;

    std::string className() const override { return "AppDelegate"; }

    // The registry (window is UIApplicationDelegate's).
    bool isHaveBunnyEar = false;
    std::shared_ptr<SwipeNavigationController> rootViewController;
    std::shared_ptr<ProcessView> processView;
    std::shared_ptr<LeftMenuViewController> leftViewController;
    std::shared_ptr<MainViewController> mainViewController;
    std::shared_ptr<DowloadingViewControllerBase> dowloadingViewController;
    unsigned orientationLock = UIKit::UIInterfaceOrientationMaskAll;
    std::shared_ptr<SongEntity> songAppdelegateE;
    // Nothing fills it on this platform.
    std::function<void()> backgroundSessionCompletionHandler;

    // The interface files of the screens the launch builds.
    static void registerInterfaceFiles();

    // The registry of the running application, or null before one is installed.
    static std::shared_ptr<AppDelegate> shared();
    // The drawer container at the window's root, or null before launch.
    std::shared_ptr<SideDrawer::SideDrawerController> sideDrawerController() const;

    bool didFinishLaunching(UIKit::UIApplication& application,
                            const UIKit::UserInfoDictionary& remoteNotification) override;
    bool openURL(UIKit::UIApplication& application, const std::string& url,
                 const std::optional<std::string>& sourceApplication,
                 const std::optional<std::string>& annotation) override;
    bool openURL(UIKit::UIApplication& application, const std::string& url,
                 const UIKit::UserInfoDictionary& options) override;
    void didEnterBackground(UIKit::UIApplication& application) override;
    unsigned supportedInterfaceOrientations(UIKit::UIApplication& application,
                                            const std::shared_ptr<UIKit::UIWindow>& window) override;
    void remoteControlReceived(const UIKit::UIEvent& event) override;
    void didSignIn(GoogleSignIn::GIDSignIn& signIn, const std::shared_ptr<GoogleSignIn::GIDGoogleUser>& user,
                   const std::optional<Foundation::NSError>& error) override;
    void audioRouteChangeListener(const Foundation::Notification& notification);
    // Push registration comes with the push notifications.
    void registerForPushNotifications();
    // True only on a phone whose screen is 2436, 2688 or 1792 pixels high.
    void setNotchFlag();

  private:
    void cancelLeftoverDownloads();
    void styleNavigationBars();
    void setUpAnalytics();

    Foundation::NotificationCenter::Observer routeChangeObserver_;
};

// The analytics hits of the screens: nothing without an analytics client or its default tracker.
void sendEvent(const std::string& category, const std::string& action);
void sendScreenView(const std::string& screenName);

}  // namespace lvt
