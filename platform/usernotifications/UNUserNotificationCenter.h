#pragma once
// The user-notification centre of the application. Authorization is answered as the test sets (granted
// unless refused), on a thread of its own as the platform does; a notification arriving in front and a
// tap on one are delivered by tests to the delegate, and what the delegate answers is recorded. A
// presentation with an alert (in front when the delegate asks for one, always when the app is not in
// front) goes to the desktop's notification service when a session bus is there, and the service's
// "open" action reaches the delegate as a tap (see DesktopNotifications); without a bus the centre says
// so once and stays headless. Every call is written to the log (category "platform.usernotifications").

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "foundation/NSError.h"
#include "usernotifications/UNNotification.h"
#include "usernotifications/UNNotificationResponse.h"
#include "usernotifications/UNUserNotificationCenterDelegate.h"

namespace UserNotifications {

inline constexpr const char* kLogCategory = "platform.usernotifications";

class DesktopNotifications;

class UNUserNotificationCenter {
  public:
    // Dropped by the process reset.
    static UNUserNotificationCenter& current();

    std::weak_ptr<UNUserNotificationCenterDelegate> delegate;

    // The completion runs off the main thread.
    void requestAuthorization(
        unsigned options,
        std::function<void(bool granted, const std::optional<Foundation::NSError>&)> completion);

    // Closes delivered notifications that are still shown.
    void removeDeliveredNotifications(const std::vector<std::string>& identifiers);
    // The desktop's notification service, once a notification was shown with a session bus there.
    std::shared_ptr<DesktopNotifications> desktopNotifications() const { return desktop_; }

    // --- Test hooks ----------------------------------------------------------------------------------
    void setAuthorizationGranted(bool granted) { granted_ = granted; }
    std::optional<unsigned> requestedAuthorization() const { return requested_; }
    // A notification arriving while the application is in front: the delegate's answer is recorded.
    // False without a delegate.
    bool simulateWillPresent(const UNNotification& notification);
    // A notification arriving while the application is not in front: shown with every alerting kind,
    // without asking the delegate.
    void simulateArrivalInBackground(const UNNotification& notification);
    // A tap on a notification. False without a delegate.
    bool simulateResponse(const UNNotificationResponse& response);

    struct Presentation {
        UNNotification notification;
        unsigned options = 0;
    };
    const std::vector<Presentation>& presentations() const { return presentations_; }
    int completedResponses() const { return completedResponses_; }

    ~UNUserNotificationCenter();

  private:
    UNUserNotificationCenter() = default;
    void present(const UNNotification& notification, unsigned options);
    bool respond(const UNNotificationResponse& response);
    bool granted_ = true;
    std::optional<unsigned> requested_;
    std::vector<Presentation> presentations_;
    int completedResponses_ = 0;
    std::vector<std::thread> answering_;
    std::shared_ptr<DesktopNotifications> desktop_;
    bool desktopTried_ = false;
};

}  // namespace UserNotifications
