/*
 * Sends notifications to the desktop's notification service over the session bus and brings clicks
 * on them back to the app. start() opens the connection; show() queues until it is up, and from
 * then on send() makes the call. The service answers with an id: ids_ leads from identifier to id
 * and shown_ from id to notification, so the two must change together. Replies and signals are
 * passed through the bus's post() before they touch these maps. The first failure makes the object
 * headless, and nothing here turns it back.
 */
#include "usernotifications/DesktopNotifications.h"

#include <sdbus-c++/sdbus-c++.h>

#include "foundation/Log.h"
#include "sessionbus/SessionBusConnection.h"

namespace UserNotifications {

namespace {

constexpr const char* kCategory = "platform.usernotifications";
constexpr const char* kPath = "/org/freedesktop/Notifications";
constexpr const char* kAppName = "Lyravontel";
constexpr const char* kAppIcon = "lyravontel";
constexpr const char* kOpenLabel = "Mở";

// The service reads a small markup in bodies: the sender's text is shown as it is written.
std::string escapeMarkup(const std::string& text) {
    // A single pass, so the ampersands it writes are not escaped again; "<b>" grows from 3
    // characters to 9.
    std::string out;
    for (char c : text) {
        switch (c) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            default:
                out += c;
        }
    }
    return out;
}

}  // namespace

std::shared_ptr<DesktopNotifications> DesktopNotifications::start(const std::string& address,
                                                                  ActionHandler onAction) {
    if (address.empty())
        return nullptr;
    std::shared_ptr<DesktopNotifications> notifications(new DesktopNotifications());
    notifications->onAction_ = std::move(onAction);
    // The callbacks hold this bare pointer, so none may run once the object is gone: the
    // destructor closes the bus before anything else.
    auto* raw = notifications.get();
    notifications->bus_ = SessionBus::SessionBusConnection::open(
        address,
        [raw](sdbus::IConnection& connection, SessionBus::SessionBusConnection& bus) {
            raw->proxy_ = sdbus::createProxy(connection, kService, kPath);
            raw->proxy_->uponSignal("ActionInvoked")
                .onInterface(kService)
                .call([raw, &bus](std::uint32_t id, const std::string& key) {
                    bus.post([raw, id, key] {
                        // Passes over ids not in shown_ and actions other than the one offered.
                        auto it = raw->shown_.find(id);
                        if (it == raw->shown_.end() || key != kOpenAction || !raw->onAction_)
                            return;
                        raw->onAction_(it->second, key);
                    });
                });
            raw->proxy_->uponSignal("NotificationClosed")
                .onInterface(kService)
                .call([raw, &bus](std::uint32_t id, std::uint32_t) {
                    bus.post([raw, id] {
                        auto it = raw->shown_.find(id);
                        if (it == raw->shown_.end())
                            return;
                        // The identifier is read from the shown_ entry, so that entry must be
                        // erased last.
                        raw->ids_.erase(it->second.identifier);
                        raw->shown_.erase(it);
                    });
                });
            raw->proxy_->finishRegistration();
        },
        [raw](bool up, const std::string& why) {
            if (up)
                raw->connected();
            else
                raw->giveUp(why);
        });
    return notifications;
}

DesktopNotifications::~DesktopNotifications() {
    if (bus_)
        bus_->close();
    // The proxy was created on the bus's connection, so it goes before the bus.
    proxy_.reset();
    bus_.reset();
}

// None until the service has answered send(), and none again once the notification is closed.
std::optional<std::uint32_t> DesktopNotifications::idOf(const std::string& identifier) const {
    auto it = ids_.find(identifier);
    return it == ids_.end() ? std::nullopt : std::optional<std::uint32_t>(it->second);
}

void DesktopNotifications::connected() {
    Foundation::Log::info(kCategory, "Notifications go to the desktop's notification service");
    // Taken out before sending: a failing send() calls giveUp(), which clears waiting_, and the
    // loop must not be walking it then.
    auto waiting = std::move(waiting_);
    waiting_.clear();
    for (const auto& notification : waiting)
        send(notification);
}

void DesktopNotifications::giveUp(const std::string& why) {
    if (headless_)
        return;
    headless_ = true;
    waiting_.clear();
    Foundation::Log::info(kCategory, "Notifications stay headless: " + why);
}

void DesktopNotifications::show(const UNNotification& notification) {
    if (headless_)
        return;
    if (!bus_ || !bus_->isUp()) {
        waiting_.push_back(notification);
        return;
    }
    send(notification);
}

void DesktopNotifications::send(const UNNotification& notification) {
    // 0 asks for a new notification; an id given earlier replaces that one in place.
    const std::uint32_t replaces = idOf(notification.identifier).value_or(0);
    const std::map<std::string, sdbus::Variant> hints{
        {"desktop-entry", sdbus::Variant(std::string(kAppIcon))}};
    // Key and label alternate; the key is what ActionInvoked brings back.
    const std::vector<std::string> actions{kOpenAction, kOpenLabel};
    auto* bus = bus_.get();
    try {
        // Only the body is escaped, as the title is not read as markup. The final -1 leaves the
        // time on screen to the service.
        proxy_->callMethodAsync("Notify")
            .onInterface(kService)
            .withArguments(std::string(kAppName), replaces, std::string(kAppIcon), notification.content.title,
                           escapeMarkup(notification.content.body), actions, hints, std::int32_t{-1})
            .uponReplyInvoke([this, bus, notification](const sdbus::Error* error, std::uint32_t id) {
                // The error is only lent to this callback, so its name is copied for the posted
                // step.
                std::string failure = error ? error->getName() : "";
                bus->post([this, notification, id, failure] {
                    if (!failure.empty()) {
                        giveUp("the notification service answered " + failure);
                        return;
                    }
                    // If the service answers 9 where 7 was shown, the entry for 7 goes, so a late
                    // signal about 7 can't remove the new one.
                    if (auto old = ids_.find(notification.identifier); old != ids_.end())
                        shown_.erase(old->second);
                    ids_[notification.identifier] = id;
                    shown_[id] = notification;
                });
            });
    } catch (const sdbus::Error& error) {
        // Reached when the call itself throws; an error the service answers with comes through the
        // reply above.
        giveUp("the session bus refused a call (" + error.getName() + ")");
    }
}

void DesktopNotifications::close(const std::string& identifier) {
    auto id = idOf(identifier);
    if (!id || headless_ || !bus_ || !bus_->isUp())
        return;
    // Both entries go before the call, so the NotificationClosed that follows finds nothing to
    // erase.
    ids_.erase(identifier);
    shown_.erase(*id);
    try {
        // Unlike in send(), an error in the reply is ignored and does not make the object
        // headless.
        proxy_->callMethodAsync("CloseNotification")
            .onInterface(kService)
            .withArguments(*id)
            .uponReplyInvoke([](const sdbus::Error*) {});
    } catch (const sdbus::Error& error) {
        giveUp("the session bus refused a call (" + error.getName() + ")");
    }
}

}  // namespace UserNotifications
