// The application delegate's push notifications: registration at start, the topics, messages received
// and presented, and the song a tapped notification names.

#include "foundation/Log.h"
#include "foundation/RunLoop.h"
#include "pushmessaging/FirebaseApp.h"
#include "pushmessaging/Messaging.h"
#include "shell/AppDelegate.h"
#include "shell/BaseViewController.h"
#include "uikit/UIScreen.h"
#include "usernotifications/UNUserNotificationCenter.h"

namespace lvt {

using Foundation::Log;
using namespace UserNotifications;

namespace {

// The two topics are joined at different moments: this one during registerForPushNotifications,
// the one below once a device token has arrived in didRegisterForRemoteNotifications.
constexpr const char* kTopicIos = "/topics/ios";
constexpr const char* kTopicAll = "/topics/all";

// The text under `key`, or none when it is missing or not text.
std::optional<std::string> textAt(const nlohmann::json& payload, const char* key) {
    // On a payload that is not an object, find gives end(), so the caller gets none instead of an
    // exception. The type test matters too: get<std::string>() throws on a number or boolean, so a
    // JSON true under the key counts as missing, while the text "true" is returned.
    auto it = payload.find(key);
    if (it == payload.end() || !it->is_string())
        return std::nullopt;
    return it->get<std::string>();
}

}  // namespace

// Takes one of two permission paths by system version, then runs the shared steps. The permission
// answer arrives later through a callback, so nothing after the branch may assume it is known.
void AppDelegate::registerForPushNotifications() {
    auto& application = UIKit::UIApplication::shared();
    auto& messaging = PushMessaging::Messaging::messaging();
    messaging.setDelegate(selfAs<AppDelegate>());
    if (UIKit::UIDevice::current().isAtLeast(10)) {
        auto& center = UNUserNotificationCenter::current();
        center.delegate = selfAs<AppDelegate>();
        // Answered off the main queue: only the console text there, the registration on the main queue.
        center.requestAuthorization(
            UNAuthorizationOptionBadge | UNAuthorizationOptionSound | UNAuthorizationOptionAlert,
            [](bool granted, const std::optional<Foundation::NSError>&) {
                if (!granted) {
                    Log::info("shell", "Notification access denied.");
                    return;
                }
                Log::info("shell", "Notification access accepted.");
                Foundation::RunLoop::main().async(
                    [] { UIKit::UIApplication::shared().registerForRemoteNotifications(); });
            });
    } else {
        // Systems before 10 have no notification centre to ask, so the same three options go to
        // the application itself.
        application.registerUserNotificationSettings(UNAuthorizationOptionBadge | UNAuthorizationOptionSound |
                                                     UNAuthorizationOptionAlert);
        application.registerForRemoteNotifications();
    }
    PushMessaging::FirebaseApp::configure();
    messaging.setShouldEstablishDirectChannel(true);
    // Runs on both branches without waiting for the permission answer; on newer systems an
    // accepted request registers once more from its callback.
    application.registerForRemoteNotifications();
    auto token = messaging.fcmToken();
    messaging.subscribeToTopic(kTopicIos);
    // The token itself is a credential of this device: only whether there is one is written.
    Log::info("shell", token ? "Push registration token received" : "No push registration token yet");
}

// Hands the device token to the messaging client first, then joins the topic for all devices, so
// that subscription is requested only after a successful registration.
void AppDelegate::didRegisterForRemoteNotifications(UIKit::UIApplication&, const std::string& deviceToken) {
    auto& messaging = PushMessaging::Messaging::messaging();
    messaging.setAPNSToken(deviceToken);
    messaging.subscribeToTopic(kTopicAll);
}

void AppDelegate::didFailToRegisterForRemoteNotifications(UIKit::UIApplication&, const std::string& error) {
    Log::info("shell", "Unable to register for remote notifications: " + error);
}

// Writes the pairs on one line: an entry a with value 1 gives "{ a = 1; }", and an empty
// dictionary gives "{ }".
void AppDelegate::didReceiveRemoteNotification(UIKit::UIApplication&, const UIKit::UserInfoDictionary& info) {
    std::string description = "{";
    for (const auto& [key, value] : info)
        description += " " + key + " = " + value + ";";
    Log::info("shell", description + " }");
}

void AppDelegate::didReceiveRemoteNotification(
    UIKit::UIApplication&, const UIKit::UserInfoDictionary&,
    std::function<void(UIKit::UIBackgroundFetchResult)> completion) {
    // The handler may be empty, and calling an empty std::function throws. When present it is told
    // newData whatever the payload holds.
    if (completion)
        completion(UIKit::UIBackgroundFetchResult::newData);
}

void AppDelegate::didReceiveLocalNotification(UIKit::UIApplication&, const UIKit::UserInfoDictionary&) {
    Log::info("shell", "1");
}

void AppDelegate::willPresentNotification(UNUserNotificationCenter&, const UNNotification&,
                                          std::function<void(unsigned options)> completionHandler) {
    completionHandler(UNNotificationPresentationOptionBadge | UNNotificationPresentationOptionSound |
                      UNNotificationPresentationOptionAlert);
}

void AppDelegate::didReceiveNotificationResponse(UNUserNotificationCenter&,
                                                 const UNNotificationResponse& response,
                                                 std::function<void()> completionHandler) {
    // The song is handled before the completion handler is called, so by then it is either handed
    // to a screen or held.
    handleNotificationSong(response.notification.content.userInfo);
    completionHandler();
}

void AppDelegate::didReceiveMessage(PushMessaging::Messaging&,
                                    const PushMessaging::MessagingRemoteMessage& message) {
    Log::info("shell", "Received data message: " + message.appData.dump());
    auto notification = message.appData.find("notification");
    if (notification != message.appData.end() && notification->is_object())
        Log::info("shell", notification->dump());
}

// Each check returns without changing anything, so a malformed payload leaves an earlier held song
// in place. For example, "true" with a music_id but no music_title_url does nothing.
void AppDelegate::handleNotificationSong(const nlohmann::json& payload) {
    if (!payload.is_object())
        return;
    auto isSong = textAt(payload, "is_notification_song");
    if (!isSong)
        return;
    if (*isSong == "false") {
        songAppdelegateE = nullptr;
        return;
    }
    // The comparison is exact: "True" or "1" is ignored like any other text.
    if (*isSong != "true")
        return;
    auto musicId = textAt(payload, "music_id");
    auto titleUrl = textAt(payload, "music_title_url");
    if (!musicId || !titleUrl)
        return;
    auto song = std::make_shared<SongEntity>();
    song->musicId = *musicId;
    song->musicTitleUrl = *titleUrl;
    song->isOnline = true;
    // A current screen plays the song by itself: no song list, the full player not presented, and
    // the shuffle order rebuilt. Returning here keeps the song from being held as well and played
    // twice.
    if (auto screen = BaseViewController::currentBaseViewController()) {
        screen->playSong(song, ListentType::clickItemSingle, std::nullopt, false, true);
        return;
    }
    // There is one slot, so a later notification replaces a song still held.
    songAppdelegateE = song;
}

}  // namespace lvt
