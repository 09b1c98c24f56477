#pragma once
// The application object: its delegate, key window, badge, idle timer, status bar, URL opening
// (recorded; nothing is opened), remote notifications (recorded; tests deliver the token or failure),
// remote-control event routing and background tasks. Tests reset it between cases.

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "uikit/UIEvent.h"
#include "uikit/UIResponder.h"

namespace UIKit {

class UIApplication;
class UIWindow;

using UIBackgroundTaskIdentifier = unsigned long;
inline constexpr UIBackgroundTaskIdentifier UIBackgroundTaskInvalid = 0;

enum class UIApplicationState { active, inactive, background };
enum class UIBackgroundFetchResult { newData, noData, failed };

// Interface orientation masks as the platform numbers them.
enum UIInterfaceOrientationMask : unsigned {
    UIInterfaceOrientationMaskPortrait = 2,
    UIInterfaceOrientationMaskLandscapeLeft = 16,
    UIInterfaceOrientationMaskLandscapeRight = 8,
    UIInterfaceOrientationMaskPortraitUpsideDown = 4,
    UIInterfaceOrientationMaskAll = 30,
};

using LaunchOptions = std::map<std::string, std::string>;
// Push payloads and open-URL options: text values by key.
using UserInfoDictionary = std::map<std::string, std::string>;

// The application delegate: the end of the responder chain. Every callback has a default that does
// nothing; tests drive them through UIApplication's simulate* hooks.
class UIApplicationDelegate : public UIResponder {
  public:
    std::shared_ptr<UIWindow> window;

    virtual bool didFinishLaunching(UIApplication&, const UserInfoDictionary& /*remoteNotification*/) {
        return true;
    }
    // Older form: source application and annotation.
    virtual bool openURL(UIApplication&, const std::string& /*url*/,
                         const std::optional<std::string>& /*source*/,
                         const std::optional<std::string>& /*annotation*/) {
        return false;
    }
    // Newer form: options dictionary.
    virtual bool openURL(UIApplication&, const std::string& /*url*/, const UserInfoDictionary& /*options*/) {
        return false;
    }
    virtual void didEnterBackground(UIApplication&) {}
    virtual void willResignActive(UIApplication&) {}
    virtual void willEnterForeground(UIApplication&) {}
    virtual void didBecomeActive(UIApplication&) {}
    virtual void willTerminate(UIApplication&) {}
    virtual unsigned supportedInterfaceOrientations(UIApplication&, const std::shared_ptr<UIWindow>&) {
        return UIInterfaceOrientationMaskPortrait;
    }
    virtual void didRegisterForRemoteNotifications(UIApplication&, const std::string& /*deviceToken*/) {}
    virtual void didFailToRegisterForRemoteNotifications(UIApplication&, const std::string& /*error*/) {}
    virtual void didReceiveRemoteNotification(UIApplication&, const UserInfoDictionary&) {}
    virtual void didReceiveRemoteNotification(UIApplication& app, const UserInfoDictionary& info,
                                              std::function<void(UIBackgroundFetchResult)> completion) {
        didReceiveRemoteNotification(app, info);
        if (completion)
            completion(UIBackgroundFetchResult::newData);
    }
    virtual void didReceiveLocalNotification(UIApplication&, const UserInfoDictionary&) {}
};

class UIApplication : public UIResponder {
  public:
    static UIApplication& shared();
    std::shared_ptr<UIResponder> nextResponder() const override { return delegate_; }

    // The application holds its delegate for the life of the process.
    std::shared_ptr<UIApplicationDelegate> delegate() const { return delegate_; }
    void setDelegate(std::shared_ptr<UIApplicationDelegate> d) { delegate_ = std::move(d); }

    std::shared_ptr<UIWindow> keyWindow() const { return keyWindow_.lock(); }
    void setKeyWindow(const std::shared_ptr<UIWindow>& w) { keyWindow_ = w; }
    // Every window made key at some point and still alive, oldest first.
    std::vector<std::shared_ptr<UIWindow>> windows() const;

    UIApplicationState applicationState() const { return state_; }

    // Touch injection drops touches while any caller ignores interaction events (transitions do).
    void beginIgnoringInteractionEvents() { ++ignoringInteraction_; }
    void endIgnoringInteractionEvents() {
        if (ignoringInteraction_ > 0)
            --ignoringInteraction_;
    }
    bool isIgnoringInteractionEvents() const { return ignoringInteraction_ > 0; }

    long applicationIconBadgeNumber() const { return badge_; }
    void setApplicationIconBadgeNumber(long n) { badge_ = n; }
    bool isIdleTimerDisabled() const { return idleTimerDisabled_; }
    void setIdleTimerDisabled(bool d) { idleTimerDisabled_ = d; }
    bool isStatusBarHidden() const { return statusBarHidden_; }
    void setStatusBarHidden(bool h) { statusBarHidden_ = h; }

    // Remote-control events.
    void beginReceivingRemoteControlEvents() { receivingRemoteControl_ = true; }
    void endReceivingRemoteControlEvents() { receivingRemoteControl_ = false; }
    bool isReceivingRemoteControlEvents() const { return receivingRemoteControl_; }
    // Test hook: delivers a remote-control event to the key window's first responder (else the key
    // window) and up the chain to the application and its delegate. Dropped, returning false, when the
    // application does not receive remote-control events.
    bool simulateRemoteControlEvent(UIEventSubtype subtype);

    // URLs: recorded, never opened. canOpenURL answers from a set tests fill.
    void open(const std::string& url, const UserInfoDictionary& options = {},
              std::function<void(bool)> completion = nullptr);
    bool openURL(const std::string& url);
    bool canOpenURL(const std::string& url) const;
    void setCanOpenURLScheme(const std::string& scheme, bool can);
    const std::vector<std::string>& openedURLs() const { return openedURLs_; }

    // Remote notifications: recorded; tests deliver the outcome.
    void registerForRemoteNotifications() { ++remoteRegistrations_; }
    int remoteNotificationRegistrations() const { return remoteRegistrations_; }
    void registerUserNotificationSettings(unsigned types) { notificationTypes_ = types; }
    std::optional<unsigned> registeredNotificationTypes() const { return notificationTypes_; }
    void simulateRegisteredDeviceToken(const std::string& token);
    void simulateRegistrationFailure(const std::string& error);

    // Life-cycle test hooks: call the delegate and change the state.
    bool simulateLaunch(const UserInfoDictionary& remoteNotification = {});
    void simulateDidEnterBackground();
    void simulateWillEnterForeground();
    void simulateWillResignActive();
    void simulateDidBecomeActive();
    void simulateWillTerminate();

    // Background tasks: ids count up from 1. Ending an unknown or ended id does nothing.
    UIBackgroundTaskIdentifier beginBackgroundTask(std::function<void()> expirationHandler = nullptr);
    UIBackgroundTaskIdentifier beginBackgroundTaskWithName(const std::string& name,
                                                           std::function<void()> expirationHandler = nullptr);
    void endBackgroundTask(UIBackgroundTaskIdentifier id);
    std::size_t activeBackgroundTaskCount() const { return backgroundTasks_.size(); }
    bool isBackgroundTaskActive(UIBackgroundTaskIdentifier id) const {
        return backgroundTasks_.count(id) > 0;
    }
    // Test hook: runs the expiration handler of a running task (the task stays running until ended, as
    // the handler is expected to end it). Returns false for an unknown id.
    bool expireBackgroundTask(UIBackgroundTaskIdentifier id);
    // Expires every running task, oldest first.
    void expireAllBackgroundTasks();
    double backgroundTimeRemaining() const;

    void reset();

  private:
    UIApplication() = default;
    friend class UIWindow;
    void noteWindow(const std::shared_ptr<UIWindow>& w);

    std::shared_ptr<UIApplicationDelegate> delegate_;
    std::weak_ptr<UIWindow> keyWindow_;
    std::vector<std::weak_ptr<UIWindow>> windows_;
    UIApplicationState state_ = UIApplicationState::active;
    int ignoringInteraction_ = 0;
    long badge_ = 0;
    bool idleTimerDisabled_ = false;
    bool statusBarHidden_ = false;
    bool receivingRemoteControl_ = false;
    std::vector<std::string> openedURLs_;
    std::map<std::string, bool> openableSchemes_;
    int remoteRegistrations_ = 0;
    std::optional<unsigned> notificationTypes_;
    UIBackgroundTaskIdentifier nextTask_ = 1;
    std::map<UIBackgroundTaskIdentifier, std::function<void()>> backgroundTasks_;
};

// The program's entry: installs the delegate the factory makes, runs its launch, then the main run loop
// until it is stopped. Returns 0.
int UIApplicationMain(int argc, char** argv,
                      const std::function<std::shared_ptr<UIApplicationDelegate>()>& makeDelegate);

}  // namespace UIKit
