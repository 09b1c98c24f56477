#pragma once
// A data message from the push service: its application data, a JSON object.

#include <nlohmann/json.hpp>

namespace PushMessaging {

struct MessagingRemoteMessage {
    nlohmann::json appData = nlohmann::json::object();
};

}  // namespace PushMessaging
