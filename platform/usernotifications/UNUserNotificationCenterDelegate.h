#pragma once
// The delegate of the user-notification centre: what a class declares to receive notifications that
// arrive while the app is in front and the user's answers to them. Each completion is to be called
// once; a delegate that leaves a requirement out presents nothing and ignores the answer.

#include <functional>

#include "usernotifications/UNAuthorizationOptions.h"

namespace UserNotifications {

class UNUserNotificationCenter;
struct UNNotification;
struct UNNotificationResponse;

class UNUserNotificationCenterDelegate {
  public:
    virtual ~UNUserNotificationCenterDelegate() = default;

    virtual void willPresentNotification(UNUserNotificationCenter&, const UNNotification&,
                                         std::function<void(unsigned options)> completionHandler) {
        completionHandler(UNNotificationPresentationOptionNone);
    }
    virtual void didReceiveNotificationResponse(UNUserNotificationCenter&, const UNNotificationResponse&,
                                                std::function<void()> completionHandler) {
        completionHandler();
    }
};

}  // namespace UserNotifications
