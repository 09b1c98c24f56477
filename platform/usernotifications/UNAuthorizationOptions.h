#pragma once
// The kinds of alerting a notification may use: what is asked for at authorization, and how one that
// arrives while the application is in front is presented.

namespace UserNotifications {

enum UNAuthorizationOptions : unsigned {
    UNAuthorizationOptionBadge = 1 << 0,
    UNAuthorizationOptionSound = 1 << 1,
    UNAuthorizationOptionAlert = 1 << 2,
};

enum UNNotificationPresentationOptions : unsigned {
    UNNotificationPresentationOptionNone = 0,
    UNNotificationPresentationOptionBadge = 1 << 0,
    UNNotificationPresentationOptionSound = 1 << 1,
    UNNotificationPresentationOptionAlert = 1 << 2,
};

}  // namespace UserNotifications
