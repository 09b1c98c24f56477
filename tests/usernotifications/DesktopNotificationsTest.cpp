// The centre's presentations shown by a notification service on a private session bus, and the
// service's action coming back as a tap.

#include <gtest/gtest.h>

#include <sdbus-c++/sdbus-c++.h>
#include <mutex>
#include <string>
#include <vector>

#include "foundation/Log.h"
#include "foundation/RunLoop.h"
#include "support/FakeNotificationService.h"
#include "support/PrivateSessionBus.h"
#include "support/TestSupport.h"
#include "usernotifications/DesktopNotifications.h"
#include "usernotifications/UNUserNotificationCenter.h"

namespace UserNotifications {
namespace {

using lvt::testing::pollFor;
using lvt::testing::waitFor;

using lvt::testing::FakeNotificationService;

// Answers each presentation with the options in answer and keeps the taps. Both completions are
// called before the methods return.
struct DesktopReceiver : UNUserNotificationCenterDelegate {
    unsigned answer = UNNotificationPresentationOptionAlert;
    std::vector<UNNotificationResponse> tapped;
    void willPresentNotification(UNUserNotificationCenter&, const UNNotification&,
                                 std::function<void(unsigned)> completion) override {
        completion(answer);
    }
    void didReceiveNotificationResponse(UNUserNotificationCenter&, const UNNotificationResponse& response,
                                        std::function<void()> completion) override {
        tapped.push_back(response);
        completion();
    }
};

// Title and userInfo are the same for all messages, so tests tell them apart by identifier and
// body.
UNNotification message(const std::string& identifier, const std::string& body = "Nghe ngay") {
    return {identifier,
            {"Bài hát mới",
             body,
             {{"is_notification_song", "true"}, {"music_id", "1001"}, {"music_title_url", "lac-troi"}}}};
}

// A line counts once however often it holds the fragment. A count, unlike a plain search, can show
// that a message was logged no more than once.
std::size_t linesWith(const Foundation::LogCapture& log, const std::string& fragment) {
    std::size_t n = 0;
    for (const auto& line : log.messages(kLogCategory))
        n += line.find(fragment) != std::string::npos;
    return n;
}

class DesktopNotificationsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // Without a bus the test is skipped: GTEST_SKIP leaves SetUp here and the body does not
        // run.
        if (!bus.whyNot().empty())
            GTEST_SKIP() << bus.whyNot();
        UNUserNotificationCenter::current().delegate = receiver;
    }
    // Built before SetUp runs, so whyNot() has its answer by then. The services are locals of the
    // test bodies and are gone before the bus is.
    lvt::testing::PrivateSessionBus bus;
    // Shared with the centre, so a test can change the answer or read the taps after SetUp has
    // handed it over.
    std::shared_ptr<DesktopReceiver> receiver = std::make_shared<DesktopReceiver>();
};

TEST_F(DesktopNotificationsTest, AMessageArrivingInTheBackgroundIsShownAndItsActionOpensIt) {
    // The service has to be on the bus before the first message, since a call that finds none
    // turns the centre headless.
    FakeNotificationService service(bus.address());
    auto& center = UNUserNotificationCenter::current();
    center.simulateArrivalInBackground(message("n1", "Nghe <b>ngay</b> & thích"));
    waitFor([&] { return !service.shown().empty(); }, "the notification on the desktop");
    const auto shown = service.shown().front();
    EXPECT_EQ(shown.appName, "Lyravontel");
    EXPECT_EQ(shown.icon, "lyravontel");
    EXPECT_EQ(shown.summary, "Bài hát mới");
    // Notification services may read the body as markup, so the characters of "<b>" and "&" have
    // to arrive escaped to be shown as written.
    EXPECT_EQ(shown.body, "Nghe &lt;b&gt;ngay&lt;/b&gt; &amp; thích");
    // An id of 0 asks for a new notification instead of replacing one.
    EXPECT_EQ(shown.replaces, 0u);
    // Actions travel as a flat list of key and label, so two entries are one action.
    ASSERT_EQ(shown.actions.size(), 2u);
    EXPECT_EQ(shown.actions[0], DesktopNotifications::kOpenAction);
    // The service can have recorded the notification before its reply with the id is handled here,
    // and an action is matched to its message by that id.
    waitFor([&] { return center.desktopNotifications()->idOf("n1").has_value(); }, "the service's id");

    // Only the offered action on a notification shown here counts.
    service.invoke(shown.id + 100, DesktopNotifications::kOpenAction);
    service.invoke(shown.id, "other");
    service.invoke(shown.id, DesktopNotifications::kOpenAction);
    waitFor([&] { return !receiver->tapped.empty(); }, "the tap");
    // The valid action was sent last and D-Bus keeps one sender's order, so the two others have
    // arrived by now. Draining the loop lets a stray tap show up before the count.
    Foundation::RunLoop::main().runUntilIdle();
    ASSERT_EQ(receiver->tapped.size(), 1u);
    EXPECT_EQ(receiver->tapped[0].notification.identifier, "n1");
    EXPECT_EQ(receiver->tapped[0].actionIdentifier, UNNotificationDefaultActionIdentifier);
    EXPECT_EQ(receiver->tapped[0].notification.content.userInfo["music_id"], "1001");
}

TEST_F(DesktopNotificationsTest, InFrontOnlyAnAlertTheDelegateAsksForIsShown) {
    FakeNotificationService service(bus.address());
    auto& center = UNUserNotificationCenter::current();
    receiver->answer = UNNotificationPresentationOptionSound | UNNotificationPresentationOptionBadge;
    // The quiet message goes first, so if it were sent to the desktop by mistake, it would be
    // among those shown by the time the loud one has its id.
    center.simulateWillPresent(message("quiet"));
    receiver->answer = UNNotificationPresentationOptionAlert;
    center.simulateWillPresent(message("loud"));
    waitFor([&] { return center.desktopNotifications()->idOf("loud").has_value(); }, "the alert");
    ASSERT_EQ(service.shown().size(), 1u);
    // The centre records both presentations, whichever of them reaches the desktop.
    EXPECT_EQ(center.presentations().size(), 2u);
}

TEST_F(DesktopNotificationsTest, TheKeptIdReplacesAndClosesTheNotification) {
    FakeNotificationService service(bus.address());
    auto& center = UNUserNotificationCenter::current();
    center.simulateArrivalInBackground(message("n1"));
    waitFor([&] { return center.desktopNotifications()->idOf("n1").has_value(); }, "the first id");
    const auto id = *center.desktopNotifications()->idOf("n1");
    center.simulateArrivalInBackground(message("n1", "Đã cập nhật"));
    // Waits for the second call and not for an id, because n1 already has one and that wait would
    // end at once.
    waitFor([&] { return service.shown().size() == 2; }, "the replacement");
    EXPECT_EQ(service.shown()[1].replaces, id);

    center.removeDeliveredNotifications({"n1"});
    pollFor([&] { return !service.closed().empty(); }, "the close");
    // The replacement kept the first id, so removing n1 closes just that number.
    EXPECT_EQ(service.closed(), std::vector<std::uint32_t>{id});

    // Closed by the user: forgotten, so a later one is new.
    center.simulateArrivalInBackground(message("n2"));
    waitFor([&] { return center.desktopNotifications()->idOf("n2").has_value(); }, "the second id");
    service.closedByUser(*center.desktopNotifications()->idOf("n2"));
    waitFor([&] { return !center.desktopNotifications()->idOf("n2"); }, "the closed notification forgotten");
}

TEST_F(DesktopNotificationsTest, WithoutAServiceTheCentreSaysOnceAndStaysHeadless) {
    Foundation::LogCapture log;
    auto& center = UNUserNotificationCenter::current();
    center.simulateArrivalInBackground(message("n1"));
    // The centre turns headless only when the first call has failed. The second message is held
    // back until then, so it has to pass without another log line.
    waitFor([&] { return center.desktopNotifications()->isHeadless(); }, "the failed call");
    center.simulateArrivalInBackground(message("n2"));
    Foundation::RunLoop::main().runUntilIdle();
    EXPECT_EQ(center.presentations().size(), 2u);
    EXPECT_EQ(linesWith(log, "Notifications stay headless"), 1u) << log.text();
}

// Runs without the fixture, so no private bus is started. Here there is no desktop object at all,
// while with a bus but no service there is one that is headless.
TEST(DesktopNotificationsWithoutBus, TheCentreSaysOnceAndPresentsAsBefore) {
    Foundation::LogCapture log;
    auto& center = UNUserNotificationCenter::current();
    center.simulateArrivalInBackground(message("n1"));
    center.simulateArrivalInBackground(message("n2"));
    EXPECT_FALSE(center.desktopNotifications());
    EXPECT_EQ(center.presentations().size(), 2u);
    EXPECT_EQ(linesWith(log, "No session bus: notifications stay headless"), 1u) << log.text();
}

}  // namespace
}  // namespace UserNotifications
