#pragma once
// What a notification shows and carries: its texts and the sender's user information, a JSON value
// whose values keep their kinds (a number is not text).

#include <nlohmann/json.hpp>
#include <string>

namespace UserNotifications {

struct UNNotificationContent {
    std::string title;
    std::string body;
    nlohmann::json userInfo = nlohmann::json::object();
};

}  // namespace UserNotifications
