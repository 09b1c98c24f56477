/*
 * Holds the application's state in one object that lives as long as the process and is put back to
 * its starting values by a registered reset. Windows are held weakly and the delegate strongly.
 * The simulate functions stand in for the system: those that change the state do so before calling
 * the delegate, so a callback reads the new state. The entry point at the end uses these same
 * functions to launch, run the main loop and terminate.
 */
#include "uikit/UIApplication.h"

#include "foundation/FreedMemory.h"
#include "foundation/ProcessReset.h"
#include "foundation/RunLoop.h"
#include "uikit/UIWindow.h"

namespace UIKit {

UIApplication& UIApplication::shared() {
    static UIApplication* app = [] {
        // Lives for the process; its state is reset between tests.
        auto* a = new UIApplication();
        // The deleter does nothing, so the object survives the destruction of statics at exit.
        static std::shared_ptr<UIApplication> holder(a, [](UIApplication*) {});
        (void)holder;
        Foundation::ProcessReset::add("UIKit.UIApplication", [a] { a->reset(); });
        return a;
    }();
    return *app;
}

// Runs between tests on the same object, so a new field needs a line here or its value leaks into
// the next test. Task ids start again at 1.
void UIApplication::reset() {
    delegate_.reset();
    keyWindow_.reset();
    windows_.clear();
    state_ = UIApplicationState::active;
    badge_ = 0;
    ignoringInteraction_ = 0;
    idleTimerDisabled_ = false;
    statusBarHidden_ = false;
    receivingRemoteControl_ = false;
    openedURLs_.clear();
    openableSchemes_.clear();
    remoteRegistrations_ = 0;
    notificationTypes_.reset();
    nextTask_ = 1;
    backgroundTasks_.clear();
}

std::vector<std::shared_ptr<UIWindow>> UIApplication::windows() const {
    std::vector<std::shared_ptr<UIWindow>> out;
    // Windows that have gone are skipped but their entries stay in the list.
    for (const auto& w : windows_)
        if (auto s = w.lock())
            out.push_back(s);
    return out;
}

void UIApplication::noteWindow(const std::shared_ptr<UIWindow>& w) {
    // A window noted again keeps its first position, which keeps the list oldest first.
    for (const auto& existing : windows_)
        if (existing.lock() == w)
            return;
    windows_.push_back(w);
}

bool UIApplication::simulateRemoteControlEvent(UIEventSubtype subtype) {
    if (!receivingRemoteControl_)
        return false;
    UIEvent event(UIEventType::remoteControl, subtype);
    std::shared_ptr<UIResponder> first;
    // Only the starting point is chosen here: the window's first responder, else the window, and
    // with no key window the application itself.
    if (auto w = keyWindow())
        first = w->firstResponder() ? w->firstResponder() : std::static_pointer_cast<UIResponder>(w);
    if (first)
        first->remoteControlReceived(event);
    else
        remoteControlReceived(event);
    return true;
}

void UIApplication::open(const std::string& url, const UserInfoDictionary&,
                         std::function<void(bool)> completion) {
    // Recorded whether or not the URL can be opened. The completion runs before this call returns.
    openedURLs_.push_back(url);
    if (completion)
        completion(canOpenURL(url));
}

bool UIApplication::openURL(const std::string& url) {
    openedURLs_.push_back(url);
    return canOpenURL(url);
}

bool UIApplication::canOpenURL(const std::string& url) const {
    auto colon = url.find(':');
    if (colon == std::string::npos)
        return false;
    // For "tel:123" the key is "tel". A scheme never set and one set to false both answer false,
    // as does text without a colon.
    auto it = openableSchemes_.find(url.substr(0, colon));
    return it != openableSchemes_.end() && it->second;
}

void UIApplication::setCanOpenURLScheme(const std::string& scheme, bool can) {
    openableSchemes_[scheme] = can;
}

void UIApplication::simulateRegisteredDeviceToken(const std::string& token) {
    if (delegate_)
        delegate_->didRegisterForRemoteNotifications(*this, token);
}

void UIApplication::simulateRegistrationFailure(const std::string& error) {
    if (delegate_)
        delegate_->didFailToRegisterForRemoteNotifications(*this, error);
}

// Without a delegate the answer is false. The application state is not touched.
bool UIApplication::simulateLaunch(const UserInfoDictionary& remoteNotification) {
    return delegate_ ? delegate_->didFinishLaunching(*this, remoteNotification) : false;
}

void UIApplication::simulateDidEnterBackground() {
    state_ = UIApplicationState::background;
    if (delegate_)
        delegate_->didEnterBackground(*this);
}

void UIApplication::simulateWillEnterForeground() {
    // Only inactive at this point; simulateDidBecomeActive makes it active.
    state_ = UIApplicationState::inactive;
    if (delegate_)
        delegate_->willEnterForeground(*this);
}

void UIApplication::simulateWillResignActive() {
    state_ = UIApplicationState::inactive;
    if (delegate_)
        delegate_->willResignActive(*this);
}

void UIApplication::simulateDidBecomeActive() {
    state_ = UIApplicationState::active;
    if (delegate_)
        delegate_->didBecomeActive(*this);
}

void UIApplication::simulateWillTerminate() {
    if (delegate_)
        delegate_->willTerminate(*this);
}

UIBackgroundTaskIdentifier UIApplication::beginBackgroundTask(std::function<void()> expirationHandler) {
    // Counting from 1 keeps ids distinct from UIBackgroundTaskInvalid, which is 0.
    UIBackgroundTaskIdentifier id = nextTask_++;
    // A task without a handler is stored too, so it counts as active until ended.
    backgroundTasks_[id] = std::move(expirationHandler);
    return id;
}

UIBackgroundTaskIdentifier UIApplication::beginBackgroundTaskWithName(
    const std::string&, std::function<void()> expirationHandler) {
    return beginBackgroundTask(std::move(expirationHandler));
}

void UIApplication::endBackgroundTask(UIBackgroundTaskIdentifier id) {
    backgroundTasks_.erase(id);
}

bool UIApplication::expireBackgroundTask(UIBackgroundTaskIdentifier id) {
    auto it = backgroundTasks_.find(id);
    if (it == backgroundTasks_.end())
        return false;
    // A copy: the handler usually ends the task, which erases the entry.
    auto handler = it->second;
    if (handler)
        handler();
    return true;
}

void UIApplication::expireAllBackgroundTasks() {
    // The ids are copied first because handlers may end tasks and so change the map during the
    // walk. Map order is id order, hence oldest first. A task that an earlier handler ended is no
    // longer found and is passed over; one begun by a handler is not expired in this round.
    std::vector<UIBackgroundTaskIdentifier> ids;
    for (const auto& [id, _] : backgroundTasks_)
        ids.push_back(id);
    for (auto id : ids)
        expireBackgroundTask(id);
}

double UIApplication::backgroundTimeRemaining() const {
    // Outside the background the figure is simply too large to run out.
    return state_ == UIApplicationState::background ? 180.0 : 1.0e300;
}

int UIApplicationMain(int, char**,
                      const std::function<std::shared_ptr<UIApplicationDelegate>()>& makeDelegate) {
    // Pictures' pixels go back to the system when freed, not kept in the allocator's heap.
    Foundation::FreedMemory::mapLargeBlocks();
    auto& app = UIApplication::shared();
    if (makeDelegate)
        app.setDelegate(makeDelegate());
    // The delegate has to be set before this, since a launch without one calls nothing.
    app.simulateLaunch();
    app.simulateDidBecomeActive();
    // Blocks until the loop is stopped; only then is the delegate told of termination.
    Foundation::RunLoop::main().run();
    app.simulateWillTerminate();
    return 0;
}

}  // namespace UIKit
