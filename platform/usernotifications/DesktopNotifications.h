#pragma once
// The notifications the centre presents, shown by the desktop's notification service on the session
// bus: title, body (its markup characters escaped), the app's name and icon, and one action that opens
// the notification in the app. The service's id of each is kept by the notification's identifier, so a
// later one with the same identifier replaces it and removing it closes it. An action the service
// reports for a notification shown here reaches `onAction` on the main thread. When a call fails or the
// bus goes away it says so once and shows nothing more. Log category "platform.usernotifications".

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "usernotifications/UNNotification.h"

namespace SessionBus {
class SessionBusConnection;
}
namespace sdbus {
class IProxy;
}

namespace UserNotifications {

class DesktopNotifications {
  public:
    static constexpr const char* kService = "org.freedesktop.Notifications";
    static constexpr const char* kOpenAction = "default";

    using ActionHandler = std::function<void(const UNNotification&, const std::string& actionKey)>;

    // Connects in the background; null when `address` is empty.
    static std::shared_ptr<DesktopNotifications> start(const std::string& address, ActionHandler onAction);
    ~DesktopNotifications();

    // Main thread. Shown once the bus is up; nothing once headless.
    void show(const UNNotification& notification);
    void close(const std::string& identifier);
    bool isHeadless() const { return headless_; }
    // The service's id of the notification shown under `identifier`.
    std::optional<std::uint32_t> idOf(const std::string& identifier) const;

  private:
    DesktopNotifications() = default;
    void send(const UNNotification& notification);
    void giveUp(const std::string& why);
    void connected();

    ActionHandler onAction_;
    std::shared_ptr<SessionBus::SessionBusConnection> bus_;
    std::unique_ptr<sdbus::IProxy> proxy_;
    bool headless_ = false;
    std::vector<UNNotification> waiting_;
    std::map<std::string, std::uint32_t> ids_;
    std::map<std::uint32_t, UNNotification> shown_;
};

}  // namespace UserNotifications
