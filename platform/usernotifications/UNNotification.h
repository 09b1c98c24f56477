#pragma once
// One delivered notification.

#include <string>

#include "usernotifications/UNNotificationContent.h"

namespace UserNotifications {

struct UNNotification {
    std::string identifier;
    UNNotificationContent content;
};

}  // namespace UserNotifications
