/*
 * Checks the application object's bookkeeping: background tasks, delivery of remote control
 * events, and the badge, idle timer and opened URLs it records. The tests share the one
 * application object and act on it through its simulate and expire calls, which stand in for the
 * system.
 */
#include <gtest/gtest.h>

#include <vector>

#include "uikit/UIApplication.h"
#include "uikit/UIWindow.h"

using namespace UIKit;

TEST(Application, BackgroundTasksCountAndExpire) {
    auto& app = UIApplication::shared();
    int expired = 0;
    // Declared before the call because the expiration handler captures it by reference and reads
    // the identifier only when it runs, after the assignment.
    UIBackgroundTaskIdentifier first = UIBackgroundTaskInvalid;
    first = app.beginBackgroundTask([&] {
        ++expired;
        app.endBackgroundTask(first);
    });
    auto second = app.beginBackgroundTask(nullptr);
    EXPECT_NE(first, UIBackgroundTaskInvalid);
    EXPECT_NE(first, second);
    EXPECT_EQ(app.activeBackgroundTaskCount(), 2u);

    EXPECT_TRUE(app.expireBackgroundTask(first));
    EXPECT_EQ(expired, 1);
    EXPECT_FALSE(app.isBackgroundTaskActive(first));
    // The handler has already ended the task, so a second expiry finds nothing and must not run
    // the handler again.
    EXPECT_FALSE(app.expireBackgroundTask(first));

    app.endBackgroundTask(second);
    // Ending a task twice, or ending the invalid identifier, must leave the count at 0 and not
    // wrap it below.
    app.endBackgroundTask(second);
    app.endBackgroundTask(UIBackgroundTaskInvalid);
    EXPECT_EQ(app.activeBackgroundTaskCount(), 0u);
}

namespace {
// Keeps the subtypes in order of arrival, so the test can show that the event sent before the
// request never came through.
struct RecordingDelegate : UIApplicationDelegate {
    std::vector<UIEventSubtype> events;
    void remoteControlReceived(const UIEvent& event) override {
        if (event.type() == UIEventType::remoteControl)
            events.push_back(event.subtype());
    }
};
}  // namespace

TEST(Application, RemoteControlEventsReachTheDelegateOnlyOnceRequested) {
    auto& app = UIApplication::shared();
    auto delegate = make<RecordingDelegate>();
    app.setDelegate(delegate);
    auto window = make<UIWindow>();
    window->makeKeyAndVisible();

    EXPECT_FALSE(app.simulateRemoteControlEvent(UIEventSubtype::remoteControlPlay));
    app.beginReceivingRemoteControlEvents();
    EXPECT_TRUE(app.simulateRemoteControlEvent(UIEventSubtype::remoteControlTogglePlayPause));
    EXPECT_TRUE(app.simulateRemoteControlEvent(UIEventSubtype::remoteControlNextTrack));
    EXPECT_EQ(delegate->events, (std::vector<UIEventSubtype>{UIEventSubtype::remoteControlTogglePlayPause,
                                                             UIEventSubtype::remoteControlNextTrack}));
}

TEST(Application, RecordsBadgeIdleTimerAndOpenedURLs) {
    auto& app = UIApplication::shared();
    app.setApplicationIconBadgeNumber(3);
    app.setIdleTimerDisabled(true);
    app.setCanOpenURLScheme("fb", true);
    EXPECT_TRUE(app.openURL("fb://profile"));
    EXPECT_FALSE(app.openURL("https://example.invalid/"));
    // The refused address is recorded too: the list holds attempts, not successes.
    EXPECT_EQ(app.openedURLs().size(), 2u);
    app.reset();
    EXPECT_EQ(app.applicationIconBadgeNumber(), 0);
    EXPECT_FALSE(app.isIdleTimerDisabled());
    EXPECT_TRUE(app.openedURLs().empty());
}
