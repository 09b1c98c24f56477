#pragma once
// The application delegate: builds the screen skeleton at launch (the side drawer over the swipe
// navigation with the main pager at its root, the left menu, the downloads screen and the one overlay),
// holds them as the process-wide registry that screens reach through the shared application's
// delegate, routes the application's events (life cycle, URL hand-off to the sign-in clients,
// remote-control events, audio route changes, orientations) and sets up the analytics tracker.

#include <cstddef>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "database/LibraryChange.h"
#include "database/LibraryListener.h"
#include "database/LibraryNotice.h"
#include "foundation/NotificationCenter.h"
#include "googlesignin/GIDSignIn.h"
#include "pushmessaging/MessagingDelegate.h"
#include "service/model/SongEntity.h"
#include "sidedrawer/SideDrawerController.h"
#include "ui/ProcessView.h"
#include "uikit/UIApplication.h"
#include "usernotifications/UNUserNotificationCenterDelegate.h"

namespace lvt {

class DowloadingViewControllerBase;
class LeftMenuViewController;
class MainViewController;
class SwipeNavigationController;

class AppDelegate : public UIKit::UIApplicationDelegate,
                    public GoogleSignIn::GIDSignInDelegate,
                    public UserNotifications::UNUserNotificationCenterDelegate,
                    public PushMessaging::MessagingDelegate,
                    public LibraryListener {
  public:
    static constexpr UIKit::CGFloat kLeftViewWidth = 250;
    static constexpr int kLeftViewPresentationStyle = 1;
    static inline const std::string kGoogleSignInFailedText =
        "Google Login không thành công, xin vui lòng thử lại.";
    static constexpr double kRouteChangeDelay = 0.1;
    // Said once at the start when downloads of an earlier run were left unfinished (the app was killed,
    // or quit, mid-download): they are cancelled, as every leftover is, and can be asked for again. The
    // first few of `titles` (those of the leftovers that have one, in order) are named, and how many
    // more there are. Without a count (the list of them could not be read at all) it says so.
    static std::string unfinishedDownloadsMessage(std::optional<std::size_t> count,
                                                  const std::vector<std::string>& titles = {});
    static constexpr std::size_t kNamedLeftovers = 3;
    // A name in a notice is cut to this many characters.
    static constexpr std::size_t kNamedLength = 40;
    // Said once when the local library's file could not be read and a fresh one was started; the
    // damaged copy is kept at `damagedCopy`. Says what came back (downloaded songs, playlists, history),
    // and what could not: playlists missing songs by name, lost parts, what the last good copy gave back
    // past commits the log lost (each kind by how many; removed ones may be back), and the first few
    // downloaded files not listed, by name, with how many more.
    static std::string libraryStartedAfreshMessage(const std::string& damagedCopy,
                                                   const LibraryNotice::Recovered& recovered);
    // Said once when downloaded files found at the start are not listed (cut short, or not sound) and no
    // library was taken back: the first few by name, and how many more.
    static std::string filesNotListedMessage(const std::vector<std::string>& names);
    // Said once at the start when the local library's file is damaged and cannot be taken back now (no
    // room to write the library made afresh): the library is empty for the run, the damaged file stays at
    // `damagedFile`, and the next start with room takes it back.
    static std::string libraryNotTakenBackMessage(const std::string& damagedFile);
    // Said once at the start when no file can be made in the data folder `folder`: the app runs, but
    // keeps no download, local library or settings.
    static std::string unwritableDataFolderMessage(const std::string& folder);
    static constexpr double kNoticeSeconds = 6;
    // Said once when the local library is found damaged while the app runs; it is taken back at the next
    // start.
    static constexpr const char* kLibraryFoundDamagedText =
        "Thư viện nhạc offline bị hỏng khi đang dùng. Ứng dụng sẽ khôi phục thư viện từ bản sao lưu gần "
        "nhất vào lần mở sau.";
    // Said once at the start when another program holds the local library locked: its screens are empty
    // until the lock goes, and the library opens by itself then.
    static constexpr const char* kLibraryWaitsForLockText =
        "Thư viện nhạc offline đang bị một chương trình khác giữ nên chưa mở được, mục \"Nhạc trong máy\" và "
        "các playlist tạm thời trống. Ứng dụng sẽ tự mở thư viện ngay khi chương trình kia dùng xong.";
    // Said for the changes of the local library that can never be written (they waited their turn, then
    // failed), told together: each kind by how many ("3 lượt nghe và 1 bài thêm vào playlist").
    static std::string changesNotWrittenMessage(const std::vector<LibraryChange::Kind>& kinds);
    // Said once when the disk holding the local library takes nothing more (at the start, or as a change
    // first meets it): the changes are held and saved once the device has room.
    static constexpr const char* kLibraryFullText =
        "Bộ nhớ máy đã đầy nên lúc này không lưu được gì vào thư viện nhạc offline. Lượt nghe và các thay "
        "đổi "
        "của bạn được giữ lại và sẽ được lưu ngay khi máy có chỗ trống.";
    // Said once when a change waiting to be saved cannot be kept on the device either (the disk takes not
    // even that): the changes are held by the app alone, and lost if it is closed before there is room.
    static constexpr const char* kChangesInMemoryOnlyText =
        "Bộ nhớ máy đầy đến mức không ghi tạm được lượt nghe và các thay đổi của bạn: lúc này chúng chỉ được "
        "giữ trong ứng dụng và sẽ mất nếu ứng dụng bị đóng trước khi máy có chỗ trống.";
    // Said as the app quits while the full disk still holds changes, each kind by how many:
    // `keptForNextStart`, saved at the next start; else lost.
    static std::string changesHeldAtEndMessage(const std::vector<LibraryChange::Kind>& kinds,
                                               bool keptForNextStart);
    // Said once at the start when the changes kept for it (they waited their turn in an earlier run) cannot
    // be read: `changes`, how many could not (0 when that cannot be told either).
    static std::string keptChangesUnreadableMessage(std::size_t changes);

    // The registry (window is UIApplicationDelegate's).
    bool isHaveBunnyEar = false;
    std::shared_ptr<SwipeNavigationController> rootViewController;
    std::shared_ptr<ProcessView> processView;
    std::shared_ptr<LeftMenuViewController> leftViewController;
    std::shared_ptr<MainViewController> mainViewController;
    std::shared_ptr<DowloadingViewControllerBase> dowloadingViewController;
    unsigned orientationLock = UIKit::UIInterfaceOrientationMaskAll;
    std::shared_ptr<SongEntity> songAppdelegateE;
    // Nothing fills it on this platform.
    std::function<void()> backgroundSessionCompletionHandler;

    // The interface files of the screens the launch builds.
    static void registerInterfaceFiles();

    // The registry of the running application, or null before one is installed.
    static std::shared_ptr<AppDelegate> shared();
    // The drawer container at the window's root, or null before launch.
    std::shared_ptr<SideDrawer::SideDrawerController> sideDrawerController() const;

    bool didFinishLaunching(UIKit::UIApplication& application,
                            const UIKit::UserInfoDictionary& remoteNotification) override;
    bool openURL(UIKit::UIApplication& application, const std::string& url,
                 const std::optional<std::string>& sourceApplication,
                 const std::optional<std::string>& annotation) override;
    bool openURL(UIKit::UIApplication& application, const std::string& url,
                 const UIKit::UserInfoDictionary& options) override;
    // Going to the background or quitting, the library's last good copy takes what is not in it yet.
    void didEnterBackground(UIKit::UIApplication& application) override;
    void willTerminate(UIKit::UIApplication& application) override;
    unsigned supportedInterfaceOrientations(UIKit::UIApplication& application,
                                            const std::shared_ptr<UIKit::UIWindow>& window) override;
    void remoteControlReceived(const UIKit::UIEvent& event) override;
    void didSignIn(GoogleSignIn::GIDSignIn& signIn, const std::shared_ptr<GoogleSignIn::GIDGoogleUser>& user,
                   const std::optional<Foundation::NSError>& error) override;
    void audioRouteChangeListener(const Foundation::Notification& notification);
    // Push: permission, registration, the client's set-up and the topics.
    void registerForPushNotifications();
    void didRegisterForRemoteNotifications(UIKit::UIApplication& application,
                                           const std::string& deviceToken) override;
    void didFailToRegisterForRemoteNotifications(UIKit::UIApplication& application,
                                                 const std::string& error) override;
    void didReceiveRemoteNotification(UIKit::UIApplication& application,
                                      const UIKit::UserInfoDictionary& info) override;
    void didReceiveRemoteNotification(
        UIKit::UIApplication& application, const UIKit::UserInfoDictionary& info,
        std::function<void(UIKit::UIBackgroundFetchResult)> completion) override;
    void didReceiveLocalNotification(UIKit::UIApplication& application,
                                     const UIKit::UserInfoDictionary& info) override;
    void willPresentNotification(UserNotifications::UNUserNotificationCenter& center,
                                 const UserNotifications::UNNotification& notification,
                                 std::function<void(unsigned options)> completionHandler) override;
    void didReceiveNotificationResponse(UserNotifications::UNUserNotificationCenter& center,
                                        const UserNotifications::UNNotificationResponse& response,
                                        std::function<void()> completionHandler) override;
    void didReceiveMessage(PushMessaging::Messaging& messaging,
                           const PushMessaging::MessagingRemoteMessage& message) override;
    // A tapped notification naming a song plays it on the current screen, or holds it for the main pager
    // when no screen is up yet; "false" drops a held song. Anything else is ignored.
    void handleNotificationSong(const nlohmann::json& payload);
    // True only on a phone whose screen is 2436, 2688 or 1792 pixels high.
    void setNotchFlag();

    // The local library's damage, told to the listener once each (the launch makes the delegate the
    // library's listener before anything can open it).
    void libraryStartedAfresh(const std::filesystem::path& damagedCopy) override;
    void libraryNotTakenBack(const std::filesystem::path& damagedFile) override;
    void libraryFoundDamaged(const std::filesystem::path& library) override;
    void libraryWaitsForLock(const std::filesystem::path& library) override;
    // The library open at last: what the launch could not take back is taken back now, and the screen
    // showing reads its data again.
    void libraryOpenedAfterLock(const std::filesystem::path& library) override;
    void libraryChangesNotWritten(const std::vector<LibraryChange::Kind>& kinds) override;
    void libraryFull(const std::filesystem::path& library) override;
    void libraryChangesInMemoryOnly(const std::filesystem::path& library) override;
    // As after the lock: the library opened to changes once the disk has room.
    void libraryOpenedWithRoom(const std::filesystem::path& library) override;
    void libraryChangesHeldAtEnd(const std::vector<LibraryChange::Kind>& kinds,
                                 bool keptForNextStart) override;
    void libraryKeptChangesUnreadable(const std::filesystem::path& keptAside, std::size_t changes) override;

  private:
    struct Leftovers {
        std::size_t cancelled = 0;
        // Those of a damaged list, not listed: how many, none when not even that can be told.
        std::optional<std::size_t> lost = 0;
        // The descriptions (titles) of those that have one, in order.
        std::vector<std::string> titles;
    };
    Leftovers cancelLeftoverDownloads();
    // Shows what the local library still has to tell (`LibraryNotice`), once.
    void tellLibraryNotice();
    // The library opened late: what the launch could not take back is taken back, and the screen showing
    // reads its data again.
    void libraryOpenedLate();
    // Each kind of change by how many, joined ("3 lượt nghe và 1 bài thêm vào playlist").
    static std::string countedKinds(const std::vector<LibraryChange::Kind>& kinds);
    // Tells the listener when no file can be made in the data folder.
    void tellUnwritableDataFolder();
    void styleNavigationBars();
    void setUpAnalytics();

    Foundation::NotificationCenter::Observer routeChangeObserver_;
};

// The analytics hits of the screens: nothing without an analytics client or its default tracker.
void sendEvent(const std::string& category, const std::string& action);
void sendScreenView(const std::string& screenName);

}  // namespace lvt
