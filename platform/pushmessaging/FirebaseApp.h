#pragma once
// The push client's core: configured once at start (which also starts the crash, usage and analytics
// clients that come with it; nothing here calls them).

namespace PushMessaging {

inline constexpr const char* kLogCategory = "platform.pushmessaging";

class FirebaseApp {
  public:
    static void configure();
    static bool isConfigured();
};

}  // namespace PushMessaging
