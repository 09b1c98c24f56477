#include "usernotifications/UNUserNotificationCenter.h"

#include <thread>

#include "foundation/Log.h"
#include "foundation/ProcessReset.h"

namespace UserNotifications {

namespace {

std::string optionNames(unsigned options) {
    std::string names;
    for (auto [bit, name] : {std::pair{1u, "badge"}, std::pair{2u, "sound"}, std::pair{4u, "alert"}}) {
        if (options & bit)
            names += std::string(names.empty() ? "" : " ") + name;
    }
    return names.empty() ? "none" : names;
}

}  // namespace

UNUserNotificationCenter& UNUserNotificationCenter::current() {
    static std::unique_ptr<UNUserNotificationCenter> center;
    if (!center) {
        center.reset(new UNUserNotificationCenter());
        Foundation::ProcessReset::add("usernotifications.center", [] { center.reset(); });
    }
    return *center;
}

UNUserNotificationCenter::~UNUserNotificationCenter() {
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
    bool granted = granted_;
    answering_.emplace_back(
        [completion = std::move(completion), granted] { completion(granted, std::nullopt); });
}

bool UNUserNotificationCenter::simulateWillPresent(const UNNotification& notification) {
    auto receiver = delegate.lock();
    if (!receiver)
        return false;
    Foundation::Log::info(kLogCategory, "UNUserNotificationCenter.willPresent " + notification.identifier);
    receiver->willPresentNotification(*this, notification, [this, notification](unsigned options) {
        presentations_.push_back({notification, options});
        Foundation::Log::info(kLogCategory, "UNUserNotificationCenter.presented " + optionNames(options));
    });
    return true;
}

bool UNUserNotificationCenter::simulateResponse(const UNNotificationResponse& response) {
    auto receiver = delegate.lock();
    if (!receiver)
        return false;
    Foundation::Log::info(kLogCategory,
                          "UNUserNotificationCenter.didReceive " + response.notification.identifier);
    receiver->didReceiveNotificationResponse(*this, response, [this] { ++completedResponses_; });
    return true;
}

}  // namespace UserNotifications
