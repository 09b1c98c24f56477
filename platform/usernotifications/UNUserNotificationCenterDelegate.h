#pragma once
// The delegate of the user-notification centre: what a class declares to receive notifications that
// arrive while the app is in front and the user's answers to them.

namespace UserNotifications {

class UNUserNotificationCenterDelegate {
  public:
    virtual ~UNUserNotificationCenterDelegate() = default;
};

}  // namespace UserNotifications
