#pragma once
// A receiver of local notifications: it declares the notification centre's delegate and does nothing
// more. Nothing makes one yet.

#include "usernotifications/UNUserNotificationCenterDelegate.h"

namespace lvt {

class LocalNotification : public UserNotifications::UNUserNotificationCenterDelegate {
  public:
    LocalNotification();
};

}  // namespace lvt
