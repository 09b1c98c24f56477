/*
 * Checks how the app registers for push messages and how it reacts to notifications that arrive,
 * are tapped or are opened from the desktop. Each test prepares the simulated side, launches the
 * app or builds its delegate alone, injects an event and then reads the traces: log lines,
 * subscribed topics, recorded player calls and requests to the stub. Test and app meet in the
 * shared messaging, application and notification centre objects, so events go in and results come
 * out there. State that the start has to see must be set before the launch.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "ShellFixture.h"
#include "foundation/Log.h"
#include "pushmessaging/Messaging.h"
#include "shell/MainViewController.h"
#include "support/FakeNotificationService.h"
#include "support/PrivateSessionBus.h"
#include "usernotifications/DesktopNotifications.h"
#include "usernotifications/UNUserNotificationCenter.h"

namespace lvt::testing {
namespace {

using Foundation::LogCapture;
using namespace UserNotifications;

// Drops records of other categories, so unrelated log lines cannot disturb a comparison. The
// records keep their order, which inOrder() depends on.
std::vector<std::string> pushLines(const LogCapture& log) {
    std::vector<std::string> lines;
    for (const auto& record : log.records()) {
        if (record.category == "shell" || record.category == "platform.pushmessaging" ||
            record.category == "platform.usernotifications")
            lines.push_back(record.message);
    }
    return lines;
}

// Looks for `expected` as a subsequence: other lines may stand between, but the order counts. In
// {a, x, b}, expecting {a, b} succeeds, while {b, a} fails because the search for a begins after
// b.
bool inOrder(const std::vector<std::string>& lines, const std::vector<std::string>& expected) {
    auto at = lines.begin();
    for (const auto& line : expected) {
        at = std::find(at, lines.end(), line);
        if (at == lines.end())
            return false;
        // Steps past the match, so a line expected twice must also be logged twice.
        ++at;
    }
    return true;
}

UNNotificationResponse tap(nlohmann::json userInfo) {
    UNNotificationResponse response;
    response.notification.identifier = "push-1";
    response.notification.content.userInfo = std::move(userInfo);
    return response;
}

class PushNotificationTest : public ShellTest {
  protected:
    // Clearing comes last, after the home data has arrived and the app has settled. What a test
    // then finds in the player's calls or the stub's requests comes from its notification, not
    // from the start.
    void launchAndLoad() {
        launch();
        ASSERT_TRUE(app && app->mainViewController);
        ASSERT_TRUE(
            waitFor([&] { return app->mainViewController->homeReply() != nullptr; }, "the home data"));
        settle();
        player->calls.clear();
        stub->clearRequests();
    }

    void registers(bool granted);
};

// The registration steps in order; the permission's answer only decides one more registration.
void PushNotificationTest::registers(bool granted) {
    UNUserNotificationCenter::current().setAuthorizationGranted(granted);
    PushMessaging::Messaging::messaging().setFCMToken("fcm-token-secret");
    // Opened before the launch, so it holds the start's lines from the first one on.
    LogCapture log;
    launch();
    // Waits for the words common to both answers, so it ends on a grant and on a refusal alike.
    ASSERT_TRUE(waitFor([&] { return log.contains("Notification access"); }, "the permission answer"));
    settle();
    // Whole messages are compared, so the "Messaging.fcmToken" entry matches only a line with no
    // token value after it.
    EXPECT_TRUE(
        inOrder(pushLines(log),
                {"Messaging.delegate", "UNUserNotificationCenter.requestAuthorization badge sound alert",
                 "FirebaseApp.configure", "Messaging.shouldEstablishDirectChannel true", "Messaging.fcmToken",
                 "Messaging.subscribe /topics/ios", "Push registration token received"}));
    EXPECT_TRUE(log.contains(granted ? "Notification access accepted." : "Notification access denied."));
    // One registration happens whatever the answer is; a grant adds the second.
    EXPECT_EQ(UIKit::UIApplication::shared().remoteNotificationRegistrations(), granted ? 2 : 1);
    EXPECT_EQ(PushMessaging::Messaging::messaging().subscribedTopics(),
              std::vector<std::string>{"/topics/ios"});
    EXPECT_FALSE(log.contains("fcm-token-secret"));
}

TEST_F(PushNotificationTest, RegistrationWithPermission) {
    registers(true);
}

TEST_F(PushNotificationTest, ARefusalStillRegistersAndSubscribes) {
    registers(false);
}

// The capture opens before the launch, so the check for the token at the end covers the start, the
// registration and the later failure. The device's own registration adds "/topics/all" behind the
// "/topics/ios" subscribed at the start.
TEST_F(PushNotificationTest, ADeviceTokenSubscribesToAllAndIsNeverWritten) {
    LogCapture log;
    launchAndLoad();
    UIKit::UIApplication::shared().simulateRegisteredDeviceToken("device-token-secret");
    auto& messaging = PushMessaging::Messaging::messaging();
    EXPECT_EQ(messaging.apnsToken(), "device-token-secret");
    EXPECT_EQ(messaging.subscribedTopics(), (std::vector<std::string>{"/topics/ios", "/topics/all"}));

    UIKit::UIApplication::shared().simulateRegistrationFailure("no connection");
    EXPECT_TRUE(log.contains("Unable to register for remote notifications: no connection"));
    EXPECT_FALSE(log.contains("device-token-secret"));
}

TEST_F(PushNotificationTest, ANotificationInFrontShowsWithBadgeSoundAndAlert) {
    launchAndLoad();
    auto& center = UNUserNotificationCenter::current();
    ASSERT_TRUE(center.simulateWillPresent({"push-2", {"Lyravontel", "Bài hát mới", {}}}));
    ASSERT_EQ(center.presentations().size(), 1u);
    // Equality with the combined flags fails on a missing option as well as on an extra one.
    EXPECT_EQ(center.presentations()[0].options, UNNotificationPresentationOptionBadge |
                                                     UNNotificationPresentationOptionSound |
                                                     UNNotificationPresentationOptionAlert);
}

TEST_F(PushNotificationTest, TapsPlayANamedSongAtOnceAndIgnoreTheRest) {
    struct TapCase {
        const char* name;
        nlohmann::json payload;
        bool plays;
    };
    // A tap plays only if the mark is the string "true", the id is a string and the title path is
    // present. Values are not converted: the number 1000123 is ignored where "1000123" plays, and
    // so is a Boolean true.
    const std::vector<TapCase> cases = {
        {"a song",
         {{"is_notification_song", "true"}, {"music_id", "1000123"}, {"music_title_url", "lac-troi"}},
         true},
        {"a numeric id",
         {{"is_notification_song", "true"}, {"music_id", 1000123}, {"music_title_url", "lac-troi"}},
         false},
        {"no title path", {{"is_notification_song", "true"}, {"music_id", "1000123"}}, false},
        {"a Boolean mark",
         {{"is_notification_song", true}, {"music_id", "1000123"}, {"music_title_url", "x"}},
         false},
        {"another mark",
         {{"is_notification_song", "yes"}, {"music_id", "1000123"}, {"music_title_url", "x"}},
         false},
        {"no mark", {{"music_id", "1000123"}, {"music_title_url", "x"}}, false},
    };
    launchAndLoad();
    // A marker object put into the delegate's slot. Comparing the pointer after each tap shows
    // that neither playing nor ignoring a notification replaces or clears it.
    auto held = std::make_shared<SongEntity>();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        app->songAppdelegateE = held;
        player->calls.clear();
        stub->clearRequests();
        auto& center = UNUserNotificationCenter::current();
        // Read before the tap, because the count runs on through the cases. Ignored taps must be
        // completed exactly once too.
        int completed = center.completedResponses();
        ASSERT_TRUE(center.simulateResponse(tap(c.payload)));
        EXPECT_EQ(center.completedResponses(), completed + 1);
        if (c.plays) {
            // Waiting for "buildShuffleOrder" as the latest call lets the start of the song run
            // through before "playCurrent" is counted.
            ASSERT_TRUE(
                waitFor([&] { return !player->calls.empty() && player->calls.back() == "buildShuffleOrder"; },
                        "the song played"));
            EXPECT_EQ(std::count(player->calls.begin(), player->calls.end(), "playCurrent 1000123"), 1);
            EXPECT_FALSE(player->presentingViewController());
        } else {
            // There is no event to wait for when nothing should happen, so some time passes first
            // to let an unwanted request or player call show up.
            settle(2);
            EXPECT_EQ(requestsTo("/api/listen_info_music"), 0u);
            EXPECT_TRUE(player->calls.empty());
        }
        EXPECT_EQ(app->songAppdelegateE, held);  // a held song stays held
    }

    // A mark of "false" differs from the ignored payloads above: it empties the slot that still
    // holds the marker from the last case.
    ASSERT_TRUE(
        UNUserNotificationCenter::current().simulateResponse(tap({{"is_notification_song", "false"}})));
    EXPECT_FALSE(app->songAppdelegateE);
}

TEST_F(PushNotificationTest, TheDesktopNotificationsOpenActionPlaysItsSong) {
    PrivateSessionBus bus;
    // A non-empty reason means that the bus is not available here, and the test is skipped instead
    // of failing.
    if (!bus.whyNot().empty())
        GTEST_SKIP() << bus.whyNot();
    FakeNotificationService desktop(bus.address());
    launchAndLoad();
    auto& center = UNUserNotificationCenter::current();
    center.simulateArrivalInBackground(
        {"push-3",
         {"Bài hát mới",
          "Nghe ngay",
          {{"is_notification_song", "true"}, {"music_id", "1000123"}, {"music_title_url", "lac-troi"}}}});
    // The id is needed to invoke the action below, and it exists only once the notification has
    // been posted to the desktop.
    ASSERT_TRUE(waitFor([&] { return center.desktopNotifications()->idOf("push-3").has_value(); },
                        "the notification on the desktop"));
    EXPECT_EQ(desktop.shown().at(0).summary, "Bài hát mới");
    // Showing the notification must not start the song; that waits for the open action.
    EXPECT_TRUE(player->calls.empty());
    desktop.invoke(*center.desktopNotifications()->idOf("push-3"), DesktopNotifications::kOpenAction);
    ASSERT_TRUE(waitFor([&] { return !player->calls.empty() && player->calls.back() == "buildShuffleOrder"; },
                        "the song played"));
    EXPECT_EQ(std::count(player->calls.begin(), player->calls.end(), "playCurrent 1000123"), 1);
}

TEST_F(PushNotificationTest, BeforeAnyScreenTheSongIsHeldForTheMainPager) {
    // This delegate is built without a launch, so it has no screen to play in and must keep the
    // song.
    auto delegate = UIKit::make<AppDelegate>();
    delegate->handleNotificationSong({{"is_notification_song", "true"},
                                      {"music_id", "1000124"},
                                      {"music_title_url", "em-cua-ngay-hom-qua"}});
    ASSERT_TRUE(delegate->songAppdelegateE);
    EXPECT_EQ(delegate->songAppdelegateE->musicId, "1000124");
    EXPECT_EQ(delegate->songAppdelegateE->musicTitleUrl, "em-cua-ngay-hom-qua");
    EXPECT_TRUE(delegate->songAppdelegateE->isOnline);
    // There is a single slot, not a queue: id "9" takes the place of "1000124".
    delegate->handleNotificationSong(
        {{"is_notification_song", "true"}, {"music_id", "9"}, {"music_title_url", "x"}});
    EXPECT_EQ(delegate->songAppdelegateE->musicId, "9");  // the newer replaces it
}

TEST_F(PushNotificationTest, DataMessagesAreWrittenAndPlayNothing) {
    launchAndLoad();
    LogCapture log;
    ASSERT_TRUE(PushMessaging::Messaging::messaging().simulateDataMessage(
        {{{"notification", {{"title", "Tin mới"}}}, {"is_notification_song", "true"}, {"music_id", "1"}}}));
    // Time for an unwanted song request to appear before its absence is checked.
    settle(2);
    EXPECT_TRUE(log.contains("Received data message: "));
    // The nested notification object is expected in the log as compact JSON, without spaces.
    EXPECT_TRUE(log.contains(R"({"title":"Tin mới"})"));
    EXPECT_TRUE(player->calls.empty());
    EXPECT_EQ(requestsTo("/api/listen_info_music"), 0u);
}

}  // namespace
}  // namespace lvt::testing
