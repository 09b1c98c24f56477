#pragma once
// The user's answer to a notification: the notification and the action taken (the default action is
// a tap on it).

#include <string>

#include "usernotifications/UNNotification.h"

namespace UserNotifications {

inline constexpr const char* UNNotificationDefaultActionIdentifier =
    "com.apple.UNNotificationDefaultActionIdentifier";

struct UNNotificationResponse {
    UNNotification notification;
    std::string actionIdentifier = UNNotificationDefaultActionIdentifier;
};

}  // namespace UserNotifications
