/*
 * Turns simulated notification events into delegate calls and keeps a record of what came of them.
 * An arrival in front reaches the recording step only through the delegate's completion, while one
 * in the background goes straight there. That step records first and then passes alerts to the
 * desktop service, if one could be started. Taps from tests and from the desktop service share one
 * path back to the delegate.
 */
#include "usernotifications/UNUserNotificationCenter.h"

#include <thread>

#include "foundation/Log.h"
#include "foundation/ProcessReset.h"
#include "sessionbus/SessionBusConnection.h"
#include "usernotifications/DesktopNotifications.h"

namespace UserNotifications {

namespace {

// Joins the names of the set bits with spaces: 5 gives "badge alert" and 0 gives "none".
// Authorization and presentation options use the same values 1, 2 and 4, so one function serves
// both.
std::string optionNames(unsigned options) {
    std::string names;
    for (auto [bit, name] : {std::pair{1u, "badge"}, std::pair{2u, "sound"}, std::pair{4u, "alert"}})
        if (options & bit)
            names += std::string(names.empty() ? "" : " ") + name;
    return names.empty() ? "none" : names;
}

}  // namespace

UNUserNotificationCenter& UNUserNotificationCenter::current() {
    static std::unique_ptr<UNUserNotificationCenter> center;
    if (!center) {
        center.reset(new UNUserNotificationCenter());
        // The hook empties the slot, so the next call after a reset builds a new centre with no
        // delegate, record or desktop service.
        Foundation::ProcessReset::add("usernotifications.center", [] { center.reset(); });
    }
    return *center;
}

UNUserNotificationCenter::~UNUserNotificationCenter() {
    desktop_.reset();
    // Destroying a std::thread that is still joinable ends the process, so destruction waits here
    // until the authorization completions have returned.
    for (auto& thread : answering_)
        thread.join();
}

void UNUserNotificationCenter::requestAuthorization(
    unsigned options, std::function<void(bool, const std::optional<Foundation::NSError>&)> completion) {
    requested_ = options;
    Foundation::Log::info(kLogCategory,
                          "UNUserNotificationCenter.requestAuthorization " + optionNames(options));
    if (!completion)
        return;
    // Copied before the thread starts, so a later change of the test's setting does not alter an
    // answer already under way.
    bool granted = granted_;
    answering_.emplace_back(
        [completion = std::move(completion), granted] { completion(granted, std::nullopt); });
}

bool UNUserNotificationCenter::simulateWillPresent(const UNNotification& notification) {
    auto receiver = delegate.lock();
    if (!receiver)
        return false;
    Foundation::Log::info(kLogCategory, "UNUserNotificationCenter.willPresent " + notification.identifier);
    receiver->willPresentNotification(
        *this, notification, [this, notification](unsigned options) { present(notification, options); });
    return true;
}

void UNUserNotificationCenter::simulateArrivalInBackground(const UNNotification& notification) {
    Foundation::Log::info(kLogCategory, "UNUserNotificationCenter.arrived " + notification.identifier);
    present(notification, UNNotificationPresentationOptionBadge | UNNotificationPresentationOptionSound |
                              UNNotificationPresentationOptionAlert);
}

void UNUserNotificationCenter::present(const UNNotification& notification, unsigned options) {
    presentations_.push_back({notification, options});
    Foundation::Log::info(kLogCategory, "UNUserNotificationCenter.presented " + optionNames(options));
    if (!(options & UNNotificationPresentationOptionAlert))
        return;
    // The flag is set whatever the outcome, so the connection is tried once per centre, at the
    // first alert, and a missing bus is logged once.
    if (!desktopTried_) {
        desktopTried_ = true;
        desktop_ = DesktopNotifications::start(
            SessionBus::SessionBusConnection::sessionBusAddress(),
            [this](const UNNotification& shown, const std::string&) { respond({shown}); });
        if (!desktop_)
            Foundation::Log::info(kLogCategory, "No session bus: notifications stay headless");
    }
    if (desktop_)
        desktop_->show(notification);
}

void UNUserNotificationCenter::removeDeliveredNotifications(const std::vector<std::string>& identifiers) {
    for (const auto& identifier : identifiers) {
        Foundation::Log::info(kLogCategory, "UNUserNotificationCenter.removeDelivered " + identifier);
        if (desktop_)
            desktop_->close(identifier);
    }
}

bool UNUserNotificationCenter::simulateResponse(const UNNotificationResponse& response) {
    return respond(response);
}

bool UNUserNotificationCenter::respond(const UNNotificationResponse& response) {
    // The delegate is held weakly; the locked pointer keeps it alive for the length of the call.
    auto receiver = delegate.lock();
    if (!receiver)
        return false;
    Foundation::Log::info(kLogCategory,
                          "UNUserNotificationCenter.didReceive " + response.notification.identifier);
    receiver->didReceiveNotificationResponse(*this, response, [this] { ++completedResponses_; });
    return true;
}

}  // namespace UserNotifications
