/*
 * Checks the messaging calls through what they leave in the log and through what reaches a
 * delegate. Both tests work on the one shared Messaging object, so the delegate set there must be
 * alive when a message is simulated. The log is read by category, which gives the exact order of
 * calls, while token values must stay out of it.
 */
#include <gtest/gtest.h>

#include "foundation/Log.h"
#include "pushmessaging/FirebaseApp.h"
#include "pushmessaging/Messaging.h"

namespace PushMessaging {
namespace {

struct Receiver : MessagingDelegate {
    std::vector<nlohmann::json> messages;
    void didReceiveMessage(Messaging&, const MessagingRemoteMessage& message) override {
        messages.push_back(message.appData);
    }
};

// Keeps the records of the messaging category in their order, so that other parts may log without
// upsetting the exact comparison.
std::vector<std::string> lines(const Foundation::LogCapture& log) {
    std::vector<std::string> out;
    for (const auto& record : log.records()) {
        if (record.category == kLogCategory)
            out.push_back(record.message);
    }
    return out;
}

TEST(Messaging, CallsAreLoggedInOrderWithoutTheTokens) {
    Foundation::LogCapture log;
    auto receiver = std::make_shared<Receiver>();
    auto& messaging = Messaging::messaging();
    messaging.setFCMToken("fcm-secret-token");
    messaging.setDelegate(receiver);
    FirebaseApp::configure();
    messaging.setShouldEstablishDirectChannel(true);
    messaging.setAPNSToken("apns-secret-token");
    // Reading the token writes the Messaging.fcmToken line, which is why it stands after the APNS
    // line; setting it at the top wrote none.
    EXPECT_EQ(messaging.fcmToken(), "fcm-secret-token");
    messaging.subscribeToTopic("/topics/ios");
    messaging.subscribeToTopic("/topics/all");

    EXPECT_EQ(lines(log),
              (std::vector<std::string>{"Messaging.delegate", "FirebaseApp.configure",
                                        "Messaging.shouldEstablishDirectChannel true", "Messaging.apnsToken",
                                        "Messaging.fcmToken", "Messaging.subscribe /topics/ios",
                                        "Messaging.subscribe /topics/all"}));
    // Both token values contain this word, so one search covers them.
    EXPECT_FALSE(log.contains("secret"));
    EXPECT_TRUE(FirebaseApp::isConfigured());
    EXPECT_EQ(messaging.apnsToken(), "apns-secret-token");
    EXPECT_EQ(messaging.subscribedTopics(), (std::vector<std::string>{"/topics/ios", "/topics/all"}));
}

TEST(Messaging, DataMessagesReachOnlyALivingDelegate) {
    auto& messaging = Messaging::messaging();
    EXPECT_FALSE(messaging.fcmToken());
    EXPECT_FALSE(messaging.simulateDataMessage({{{"a", 1}}}));
    auto receiver = std::make_shared<Receiver>();
    messaging.setDelegate(receiver);
    EXPECT_TRUE(messaging.simulateDataMessage({{{"a", 1}}}));
    ASSERT_EQ(receiver->messages.size(), 1u);
    EXPECT_EQ(receiver->messages[0]["a"], 1);
    // The test drops its strong pointer, and Messaging holds the delegate weakly: the next message
    // finds nobody and the call returns false.
    receiver.reset();
    EXPECT_FALSE(messaging.simulateDataMessage({}));
}

}  // namespace
}  // namespace PushMessaging
