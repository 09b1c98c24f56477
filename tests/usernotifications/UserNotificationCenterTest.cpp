/*
 * Checks the notification centre without a desktop, using simulated presentations and taps. A test
 * sets a delegate on the shared centre, hands it a notification and reads back what the delegate
 * received and what the centre recorded. The delegate answers through completion callbacks, so the
 * recorded options and the count of completed responses show that its answer came back.
 * Authorization goes its own way, with an answer that arrives on another thread.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "foundation/Log.h"
#include "support/TestSupport.h"
#include "usernotifications/UNUserNotificationCenter.h"

namespace UserNotifications {
namespace {

struct Receiver : UNUserNotificationCenterDelegate {
    unsigned answer = UNNotificationPresentationOptionAlert;
    std::vector<std::string> tapped;
    void willPresentNotification(UNUserNotificationCenter&, const UNNotification&,
                                 std::function<void(unsigned)> completion) override {
        completion(answer);
    }
    void didReceiveNotificationResponse(UNUserNotificationCenter&, const UNNotificationResponse& response,
                                        std::function<void()> completion) override {
        // Kept as JSON text, so a value that changed its type on the way would show: 12 and "12"
        // print differently.
        tapped.push_back(response.notification.content.userInfo.dump());
        completion();
    }
};

TEST(UserNotificationCenter, AuthorizationIsAnsweredOffTheMainThreadAsSet) {
    for (bool granted : {true, false}) {
        auto& center = UNUserNotificationCenter::current();
        center.setAuthorizationGranted(granted);
        std::atomic<int> answers = 0;
        // This and onMain start at the value the test does not expect, so a callback that failed
        // to set them would be noticed.
        std::atomic<bool> answer = !granted;
        std::atomic<bool> onMain = true;
        auto main = std::this_thread::get_id();
        center.requestAuthorization(UNAuthorizationOptionBadge | UNAuthorizationOptionAlert,
                                    [&](bool g, const std::optional<Foundation::NSError>& error) {
                                        answer = g && !error;
                                        onMain = std::this_thread::get_id() == main;
                                        // Raised last, because the waiting thread reads the other
                                        // two as soon as it sees 1 here.
                                        ++answers;
                                    });
        ASSERT_TRUE(lvt::testing::pollFor([&] { return answers == 1; }, "the answer"));
        EXPECT_EQ(answer, granted);
        EXPECT_FALSE(onMain);
        EXPECT_EQ(center.requestedAuthorization(), UNAuthorizationOptionBadge | UNAuthorizationOptionAlert);
    }
}

TEST(UserNotificationCenter, PresentationsAndTapsGoToTheDelegate) {
    auto& center = UNUserNotificationCenter::current();
    UNNotification notification{"n1", {"Tiêu đề", "Nội dung", {{"music_id", 12}}}};
    // With no delegate set, both calls report that nobody took the notification.
    EXPECT_FALSE(center.simulateWillPresent(notification));
    EXPECT_FALSE(center.simulateResponse({notification}));

    auto receiver = std::make_shared<Receiver>();
    receiver->answer = UNNotificationPresentationOptionBadge | UNNotificationPresentationOptionSound;
    center.delegate = receiver;
    Foundation::LogCapture log;
    ASSERT_TRUE(center.simulateWillPresent(notification));
    ASSERT_EQ(center.presentations().size(), 1u);
    EXPECT_EQ(center.presentations()[0].options, receiver->answer);
    EXPECT_TRUE(log.contains("UNUserNotificationCenter.presented badge sound"));

    ASSERT_TRUE(center.simulateResponse({notification}));
    EXPECT_EQ(receiver->tapped, std::vector<std::string>{R"({"music_id":12})"});  // the number stays a number
    EXPECT_EQ(center.completedResponses(), 1);
}

TEST(UserNotificationCenter, ADelegateLeavingTheRequirementsOutPresentsNothing) {
    auto& center = UNUserNotificationCenter::current();
    // The base class's own methods answer here. They still have to call their completions: the
    // first records a presentation with no options, the second raises the count of completed
    // responses.
    auto bare = std::make_shared<UNUserNotificationCenterDelegate>();
    center.delegate = bare;
    ASSERT_TRUE(center.simulateWillPresent({"n2", {}}));
    EXPECT_EQ(center.presentations()[0].options, UNNotificationPresentationOptionNone);
    ASSERT_TRUE(center.simulateResponse({{"n2", {}}}));
    EXPECT_EQ(center.completedResponses(), 1);
}

}  // namespace
}  // namespace UserNotifications
