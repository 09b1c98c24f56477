/*
 * Starts the app and turns system and library events into actions and Vietnamese notices. Launch
 * first registers this object as the library's listener, then builds the screens, takes back
 * downloaded files, lays the overlay `processView` over the navigation and shows what is left to
 * tell. Later library callbacks log the event and, where there is something to tell and the
 * overlay exists, show a notice. The longer notices come from message builders that share the
 * helpers at the top for counting, naming and joining items. The remaining methods pass on
 * sign-in, links, remote control, audio route changes and analytics.
 */
#include "shell/AppDelegate.h"

#include <algorithm>
#include <chrono>
#include <ctime>
#include <filesystem>
#include <iterator>
#include <tuple>
#include <utility>

#include "analytics/GAI.h"
#include "analytics/GAIFields.h"
#include "avfoundation/AVAudioSession.h"
#include "database/DatabaseConnection.h"
#include "database/DownloadRecovery.h"
#include "database/LibraryBackup.h"
#include "database/LibraryNotice.h"
#include "database/LibraryRestore.h"
#include "facebooksignin/ApplicationDelegate.h"
#include "facebooksignin/LoginManager.h"
#include "foundation/BuildSettings.h"
#include "foundation/FileManager.h"
#include "foundation/Log.h"
#include "foundation/RunLoop.h"
#include "service/GlobalEntity.h"
#include "service/StringUtils.h"
#include "shell/BaseViewController.h"
#include "shell/ConstantsColor.h"
#include "shell/DowloadingViewControllerBase.h"
#include "shell/LeftMenuViewController.h"
#include "shell/LoginViewControllerBase.h"
#include "shell/MainViewController.h"
#include "shell/OnRefeshDataProtocol.h"
#include "shell/PlayerMp3ViewControllerBase.h"
#include "shell/PlayerViewBase.h"
#include "shell/ShellFactory.h"
#include "shell/SwipeNavigationController.h"
#include "uikit/UIImage.h"
#include "uikit/UINavigationBar.h"
#include "uikit/UIScreen.h"
#include "uikit/UIWindow.h"
#include "versionprompt/AppStoreVersionPrompt.h"

namespace lvt {

using namespace UIKit;

namespace {
constexpr const char* kCategory = "shell";

void step(const std::string& text) {
    Foundation::Log::info(kCategory, text);
}

// The last good copy of the library open now; none when no library was opened in this run.
std::shared_ptr<LibraryBackup> openLibrarysCopy() {
    // Asks only for a library that is already open, so that leaving the app does not open one just
    // to copy it.
    const auto library = DatabaseConnection::ifOpen();
    return library ? library->lastGoodCopy() : nullptr;
}

// "A", "A và B", "A, B và C".
std::string joined(const std::vector<std::string>& items) {
    std::string text;
    for (std::size_t i = 0; i < items.size(); ++i) {
        // The separator goes before each item but the first, and only the last gets " và ": for
        // three items, index 1 adds ", " and index 2 adds " và ". No items give an empty text, and
        // one item stands alone.
        if (i > 0)
            text += i + 1 == items.size() ? " và " : ", ";
        text += items[i];
    }
    return text;
}

// `items` one after another, each of which may be a list of its own: as `joined` does, but where one of
// them joins a list itself, with semicolons, so that no "và" runs into another.
std::string joinedLists(const std::vector<std::string>& items) {
    // The word inside an item is the only sign of a nested list, so a name that holds " và " also
    // switches to semicolons. "2 playlist và 5 bài trong các playlist đó" beside "3 lượt nghe"
    // becomes "2 playlist và 5 bài trong các playlist đó; 3 lượt nghe".
    if (std::none_of(items.begin(), items.end(),
                     [](const std::string& item) { return item.find(" và ") != std::string::npos; }))
        return joined(items);
    std::string text;
    for (std::size_t i = 0; i < items.size(); ++i)
        text += (i > 0 ? "; " : "") + items[i];
    return text;
}

// `when` in the device's time zone, as the listener reads it: "21:05 ngày 16/12/2026".
std::string localTime(std::chrono::system_clock::time_point when) {
    const std::time_t seconds = std::chrono::system_clock::to_time_t(when);
    std::tm local{};
    // A time that cannot be converted gives an empty text.
    if (!localtime_r(&seconds, &local))
        return {};
    // Room is needed for bytes, not characters: "21:05 ngày 16/12/2026" takes 22 bytes, as "à" is
    // two, plus the closing zero. A longer format must still fit in 32.
    char text[32] = {};
    std::strftime(text, sizeof text, "%H:%M ngày %d/%m/%Y", &local);
    return text;
}

// `name` cut to its first `AppDelegate::kNamedLength` characters, "…" marking the cut.
std::string shortened(const std::string& name) {
    std::size_t at = 0;
    for (std::size_t characters = 0; at < name.size(); ++characters) {
        // The limit counts decoded characters while `at` counts bytes, so the cut falls between
        // characters and does not split a Vietnamese letter of several bytes. A name of exactly
        // the limit ends the loop first and comes back whole.
        if (characters == AppDelegate::kNamedLength)
            return name.substr(0, at) + "…";
        char32_t c = 0;
        at += StringUtils::decodeUtf8(name, at, c);
    }
    return name;
}

// The first few of `names` (the empty ones left out) in quotes, each cut to a length a notice can hold,
// and how many more there are of `count`, which `others` names: "\"A\", \"B\" và 2 bài khác".
std::string namedFew(const std::vector<std::string>& names, std::size_t count, const std::string& others);

// The rows of a `kind` ("bài", "playlist") not taken back, added to `lost`: those with a name by it, those
// whose name could not be read either by how many.
void tellRowsNotTakenBack(const std::vector<LibraryNotice::Row>& rows, const std::string& kind,
                          std::vector<std::string>& lost) {
    // Blank names cannot be quoted, so those rows are counted instead: of five rows with two
    // names, the two go to namedFew and the other three become "3 bài không đọc được tên". An
    // empty list of rows adds nothing.
    std::vector<std::string> names;
    for (const LibraryNotice::Row& row : rows)
        if (!StringUtils::isBlank(row.name))
            names.push_back(row.name);
    if (!names.empty())
        lost.push_back(kind + " " + namedFew(names, names.size(), kind + " khác"));
    if (const std::size_t unnamed = rows.size() - names.size(); unnamed > 0)
        lost.push_back(std::to_string(unnamed) + " " + kind + " không đọc được tên");
}

// `count` may be larger than the number of names, as when some titles are unknown. With a count of
// 5, the names A and B and a limit of at least two, the result is "A", "B" và 3 bài khác, the
// names in quotes. Without a usable name the result is empty however large `count` is, and
// unfinishedDownloadsMessage uses that to leave the part out.
std::string namedFew(const std::vector<std::string>& names, std::size_t count, const std::string& others) {
    std::vector<std::string> items;
    for (const std::string& name : names)
        if (items.size() < std::min(AppDelegate::kNamedLeftovers, count) && !name.empty())
            items.push_back("\"" + shortened(name) + "\"");
    if (!items.empty() && count > items.size())
        items.push_back(std::to_string(count - items.size()) + " " + others);
    return joined(items);
}
}  // namespace

void AppDelegate::registerInterfaceFiles() {
    MainViewController::registerInterfaceFile();
    LeftMenuViewController::registerInterfaceFile();
}

// Null when the application's delegate is unset or of another class.
std::shared_ptr<AppDelegate> AppDelegate::shared() {
    return std::dynamic_pointer_cast<AppDelegate>(UIApplication::shared().delegate());
}

// Null until the launch has put the drawer in the window, so callers must check the result.
std::shared_ptr<SideDrawer::SideDrawerController> AppDelegate::sideDrawerController() const {
    return window ? std::dynamic_pointer_cast<SideDrawer::SideDrawerController>(window->rootViewController())
                  : nullptr;
}

// The order of the steps matters: the listener comes before anything that can open the library,
// the screens before the overlay laid over them, and the overlay before the notices. A step moved
// up may meet a null member or lose what it has to tell.
bool AppDelegate::didFinishLaunching(UIApplication& application,
                                     const UserInfoDictionary& remoteNotification) {
    auto self = selfAs<AppDelegate>();
    // Before anything can open the local library.
    DatabaseConnection::setListener(self);

    FacebookSignIn::LoginManager::initialize();
    FacebookSignIn::ApplicationDelegate::shared().didFinishLaunching(application, remoteNotification);
    step("Facebook sign-in client started");

    auto& google = GoogleSignIn::GIDSignIn::sharedInstance();
    google.setShouldFetchBasicProfile(true);
    google.setClientID(Foundation::BuildSettings::shared().get("google_client_id"));
    google.setScopes({"profile", "email"});
    // Set before the silent sign-in below, whose outcome comes back through didSignIn.
    google.setDelegate(self);
    step("Google-account sign-in client configured");
    // Without a stored sign-in nothing is tried, so a user who never signed in this way gets no
    // failure message at start.
    if (google.hasAuthInKeychain()) {
        google.signInSilently();
        step("Google-account sign-in restoring silently");
    }

    application.beginReceivingRemoteControlEvents();
    step("Receiving remote-control events");

    window = make<UIWindow>(UIScreen::main().bounds());
    window->setBackgroundColor(ConstantsColor::windowBackground());
    step("Window created");

    mainViewController = make<MainViewController>();
    leftViewController = make<LeftMenuViewController>();
    dowloadingViewController = ShellFactory::shared().makeDowloadingViewController();
    step("Main pager, left menu and downloads screen created");
    // Runs before the overlay exists, so the counts and titles are kept in `unfinished` and told
    // further down.
    const Leftovers unfinished = cancelLeftoverDownloads();
    // Downloaded files that no row claims (a damaged library started afresh, a row that could not be
    // stored, a run ended between a file and its row) are listed again.
    DownloadRecovery::takeBack();

    rootViewController = make<SwipeNavigationController>(mainViewController);
    step("Swipe navigation created with the main pager at its root");

    // Must follow the creation of `rootViewController`, whose own bar it adjusts.
    styleNavigationBars();

    auto drawer = make<SideDrawer::SideDrawerController>(rootViewController, leftViewController, nullptr);
    drawer->automaticallyAdjustsScrollViewInsets = true;
    drawer->setLeftViewWidth(kLeftViewWidth);
    drawer->leftViewPresentationStyle = kLeftViewPresentationStyle;
    drawer->setDelegate(leftViewController);
    step("Side drawer created, left menu " + std::to_string(static_cast<int>(kLeftViewWidth)) +
         " points wide");

    // From here on notices can be shown. A library callback that fires earlier finds no overlay:
    // it only logs or, for a library started afresh, leaves its notice for the tellLibraryNotice
    // call below. The left menu shares this same overlay.
    processView = std::make_shared<ProcessView>(rootViewController->view());
    processView->_is_stop_process = false;
    leftViewController->processView = processView;
    step("Overlay created over the root navigation");

    window->setRootViewController(drawer);
    window->makeKeyAndVisible();
    step("Window key and visible");
    // Told once the window shows: a notice is then drawn above whatever comes over the screen later.
    // Those a damaged list held count among them; without even their number, that is said.
    const std::optional<std::size_t> leftUnfinished =
        unfinished.lost ? std::optional<std::size_t>(unfinished.cancelled + *unfinished.lost) : std::nullopt;
    // An unset count also differs from zero, so a damaged list is told too. Two cancelled and one
    // lost give 3 and a notice; none of either gives 0 and no notice.
    if (leftUnfinished != std::size_t{0}) {
        Foundation::Log::error(kCategory, "Downloads of an earlier run did not finish: " +
                                              (leftUnfinished ? std::to_string(*leftUnfinished) : "unknown") +
                                              ", told once");
        processView->showNotice(unfinishedDownloadsMessage(leftUnfinished, unfinished.titles), false, 0,
                                kNoticeSeconds);
    }
    tellUnwritableDataFolder();
    // What a damaged library or the downloaded files found at this start left to tell, or an earlier run
    // left untold.
    tellLibraryNotice();

    auto& prompt = VersionPrompt::AppStoreVersionPrompt::shared();
    prompt.alertType = VersionPrompt::AlertType::option;
    prompt.showAlertAfterCurrentVersionHasBeenReleasedForDays = 0;
    prompt.checkVersion(VersionPrompt::CheckType::immediately);
    step("New-version prompt: alert type " + std::to_string(static_cast<int>(prompt.alertType)) + ", " +
         std::to_string(prompt.showAlertAfterCurrentVersionHasBeenReleasedForDays) +
         " days after release, check type " +
         std::to_string(static_cast<int>(VersionPrompt::CheckType::immediately)));

    // The observer holds the delegate weakly, so the notification center does not keep it alive,
    // and a change arriving after its end does nothing.
    std::weak_ptr<AppDelegate> weak = self;
    routeChangeObserver_ = Foundation::NotificationCenter::defaultCenter().addObserver(
        AVFoundation::AVAudioSessionRouteChangeNotification, nullptr,
        [weak](const Foundation::Notification& n) {
            if (auto delegate = weak.lock())
                delegate->audioRouteChangeListener(n);
        });
    step("Observing audio route changes");

    setNotchFlag();
    registerForPushNotifications();
    setUpAnalytics();

    // The payload is only logged here; it does not change which screen opens.
    if (auto aps = remoteNotification.find("aps"); aps != remoteNotification.end())
        step("Launched from a notification: " + aps->second);

    application.setApplicationIconBadgeNumber(0);
    step("Launch finished");
    return true;
}

std::string AppDelegate::unfinishedDownloadsMessage(std::optional<std::size_t> count,
                                                    const std::vector<std::string>& titles) {
    // An unknown count gets its own sentence, and the titles are left out even when some were
    // read.
    if (!count)
        return "Có bài tải về chưa xong khi ứng dụng tắt lần trước, nhưng danh sách tải về bị hỏng nên không "
               "biết là bài nào. Bạn có thể tải lại các bài mình cần.";
    // With a count of 2 and no usable title, the text goes from the number straight to the closing
    // sentence, without the colon.
    const std::string which = namedFew(titles, *count, "bài khác");
    return "Có " + std::to_string(*count) + " bài tải về chưa xong khi ứng dụng tắt lần trước" +
           (which.empty() ? "" : ": " + which) + ". Bạn có thể tải lại các bài này.";
}

// Builds one notice from what the recovery counted, in a fixed order: found, lost, names given by
// the app, rows from the backup, changes possibly lost, files not listed, and the path. A part
// with nothing to tell adds no text, so each sentence has to read well without its neighbours.
std::string AppDelegate::libraryStartedAfreshMessage(const std::string& damagedCopy,
                                                     const LibraryNotice::Recovered& recovered) {
    using Loss = LibraryNotice::Loss;
    // Zero counts are left out: 12 songs, no playlist and 30 history rows give two items, joined
    // by " và ".
    std::vector<std::string> found;
    if (recovered.songs > 0)
        found.push_back(std::to_string(recovered.songs) + " bài hát đã tải về cho mục \"Nhạc trong máy\"");
    if (recovered.playlists > 0)
        found.push_back(std::to_string(recovered.playlists) + " playlist");
    if (recovered.historyRows > 0)
        found.push_back(std::to_string(recovered.historyRows) + " bài trong lịch sử nghe");

    std::vector<std::string> lost;
    // The playlists missing songs, each by name while they are few, else the first few and how many more.
    const auto& missingSongs = recovered.playlistsMissingSongs;
    // Up to the limit each playlist keeps its own count; beyond it the counts are added up. If the
    // limit were three, losses of 3, 4, 2 and 6 songs would read as 15 songs of the first three
    // playlists and one other.
    if (missingSongs.size() <= kNamedLeftovers) {
        for (const auto& [name, missing] : missingSongs)
            lost.push_back(std::to_string(missing) + " bài của playlist \"" + shortened(name) + "\"");
    } else {
        std::size_t songs = 0;
        std::vector<std::string> names;
        for (const auto& [name, missing] : missingSongs) {
            songs += missing;
            names.push_back(name);
        }
        lost.push_back(std::to_string(songs) + " bài của các playlist " +
                       namedFew(names, names.size(), "playlist khác"));
    }
    // Songs gone with lost playlists are told once: beside the lost playlists in the loop, which
    // then sets this to 0, or else after the playlists not taken back, where "đó" refers to those.
    std::size_t withPlaylists = recovered.playlistSongsLostWithPlaylists;
    // Each part lost by the number of its rows where it is known, else by how much of it.
    for (const auto& [loss, count, kind, all, some] :
         {std::tuple{recovered.playlistsLost, recovered.playlistsLostCount, "playlist", "các playlist",
                     "một số playlist"},
          std::tuple{recovered.playlistSongsLost, recovered.playlistSongsLostCount, "bài trong playlist",
                     "các bài trong playlist", "một số bài trong các playlist"},
          std::tuple{recovered.historyLost, recovered.historyLostCount, "lượt nghe", "lịch sử nghe",
                     "một phần lịch sử nghe"}})
        if (loss != Loss::none) {
            // A known number wins over the wording: a count of 2 gives "2 playlist", while 0 gives
            // "các playlist" for a total loss and "một số playlist" for a partial one. The kind is
            // compared below as a string_view, because two C strings would be compared by address.
            lost.push_back(count > 0 ? std::to_string(count) + " " + kind : loss == Loss::all ? all : some);
            // The playlists' songs that went with the playlists lost, told with them.
            if (kind == std::string_view("playlist") && withPlaylists > 0) {
                lost.back() += " và " + std::to_string(withPlaylists) + " bài trong các playlist đó";
                withPlaylists = 0;
            }
        }
    if (!recovered.songsMissingFiles.empty())
        lost.push_back("tệp của bài " +
                       namedFew(recovered.songsMissingFiles, recovered.songsMissingFiles.size(), "bài khác"));
    // Songs come first and playlists second, so that the item on the playlists' songs just below
    // can refer back to them.
    tellRowsNotTakenBack(recovered.songsNotTakenBack, "bài", lost);
    tellRowsNotTakenBack(recovered.playlistsNotTakenBack, "playlist", lost);
    if (withPlaylists > 0)
        lost.push_back(std::to_string(withPlaylists) + " bài trong các playlist đó");

    std::string text = "Không đọc được thư viện nhạc offline nên ứng dụng đã tạo thư viện mới";
    text += found.empty() ? ", không tìm lại được bài hát đã tải về nào" : ", đã tìm lại " + joined(found);
    text += ".";
    // "Cũng" leans on the sentence before, which has just said that no song was found, so the two
    // must stay next to each other.
    if (!lost.empty())
        text += std::string(found.empty() ? " Cũng không tìm lại được " : " Không tìm lại được ") +
                joinedLists(lost) + ".";
    // Rows that came back without their names: told as names lost, under the names they were given.
    std::vector<std::string> unnamed;
    // Grows in step with `unnamed`, so counts and names match by position: 2 songs and 1 playlist
    // read as "2 bài và 1 playlist", followed by the song's and then the playlist's given name.
    std::vector<std::string> givenNames;
    for (const auto& [count, kind, given] :
         {std::tuple{recovered.songsUnnamed, "bài", LibraryRestore::kUnnamedSong},
          std::tuple{recovered.playlistsUnnamed, "playlist", LibraryRestore::kUnnamedPlaylist}})
        if (count > 0) {
            unnamed.push_back(std::to_string(count) + " " + kind);
            givenNames.push_back("\"" + std::string(given) + "\"");
        }
    if (!unnamed.empty())
        text += " Không đọc được tên của " + joined(unnamed) + " nên ứng dụng đặt tên tạm là " +
                joined(givenNames) + ".";
    // Rows of the last good copy that the damaged file, read without the commits its log lost, lacked.
    const auto& fromCopy = recovered.fromCopyPastLog;
    std::vector<std::string> back;
    for (const auto& [count, kind] :
         {std::pair{fromCopy.songs, "bài hát đã tải về"}, std::pair{fromCopy.playlists, "playlist"},
          std::pair{fromCopy.playlistSongs, "bài trong playlist"},
          std::pair{fromCopy.history, "bài trong lịch sử nghe"}})
        if (count > 0)
            back.push_back(std::to_string(count) + " " + kind);
    // The longer ending warns that items deleted after the backup may be back; it is used only
    // when `mayUndoLaterChanges` is set.
    if (!back.empty())
        text +=
            " Một phần thay đổi gần đây không đọc được nên ứng dụng đã lấy lại " + joined(back) +
            (fromCopy.mayUndoLaterChanges
                 ? " từ bản sao lưu gần nhất; những mục bạn đã xóa sau lần sao lưu đó có thể xuất hiện lại."
                 : " từ bản sao lưu gần nhất.");
    // This sentence and the next exclude each other: when the time of the backup is known, that is
    // the limit told, and the time up to which changes were read serves only without it.
    if (recovered.latestChangesLost && !recovered.lastCopyWritten)
        text +=
            recovered.everyChangeReadUntil
                ? " Một số thay đổi sau lúc " + localTime(*recovered.everyChangeReadUntil) + " có thể đã mất."
                : " Những thay đổi gần đây nhất có thể đã mất.";
    if (recovered.lastCopyWritten)
        text += " Những thay đổi sau bản sao lưu lúc " + localTime(*recovered.lastCopyWritten) +
                " có thể đã mất.";
    if (!recovered.filesNotListed.empty())
        text += " Các bài không phát được trọn vẹn nên không được liệt kê: " +
                namedFew(recovered.filesNotListed, recovered.filesNotListed.size(), "bài khác") + ".";
    // The path last, as before: nothing after it reads as a part of it.
    return text + " Bản bị hỏng được giữ lại ở " + damagedCopy;
}

// The list's size is the count, so files beyond the named few appear as a number of others. An
// empty list would leave a gap after the colon; tellLibraryNotice calls this only with a filled
// one.
std::string AppDelegate::filesNotListedMessage(const std::vector<std::string>& names) {
    return "Có bài tải về không phát được trọn vẹn nên không được liệt kê trong mục \"Nhạc trong máy\": " +
           namedFew(names, names.size(), "bài khác") +
           ". Các tệp này vẫn được giữ nguyên trong thư mục tải về.";
}

std::string AppDelegate::libraryNotTakenBackMessage(const std::string& damagedFile) {
    return "Thư viện nhạc offline bị hỏng và lúc này chưa khôi phục được vì không ghi được vào bộ nhớ máy "
           "(có thể bộ nhớ đã đầy), nên mục \"Nhạc trong máy\" và các playlist đang trống. Hãy giải phóng bộ "
           "nhớ rồi mở lại ứng dụng để khôi phục. Thư viện bị hỏng vẫn được giữ nguyên ở " +
           damagedFile;
}

std::string AppDelegate::unwritableDataFolderMessage(const std::string& folder) {
    return "Không ghi được vào thư mục dữ liệu " + folder +
           " nên bài hát tải về, thư viện nhạc offline và cài đặt sẽ không được lưu.";
}

// Uses `processView` without a check, so it may run only after the overlay has been made.
void AppDelegate::tellUnwritableDataFolder() {
    auto& files = Foundation::FileManager::defaultManager();
    const auto folder = files.dataFolder();
    const auto why = files.cannotWriteIn(folder);
    // An empty error code means that the folder can be written, and then nothing is told.
    if (!why)
        return;
    Foundation::Log::error(kCategory, "The data folder cannot be written (" + why.message() + "), told once");
    processView->showNotice(unwritableDataFolderMessage(folder.string()), false, 0, kNoticeSeconds);
}

// Takes back before telling, because the notice reports what the recovery found. While there is no
// overlay the telling does nothing, and the launch calls it again later.
void AppDelegate::libraryStartedAfresh(const std::filesystem::path&) {
    // The launch has taken back what the damaged copy and the files tell, when the library was first
    // opened for that; else it is done now. The notice says where the damaged copy is.
    DownloadRecovery::takeBack();
    tellLibraryNotice();
}

void AppDelegate::tellLibraryNotice() {
    // Checked before the notice is taken, so a call that could not show it leaves it waiting.
    if (!processView)
        return;
    const auto notice = LibraryNotice::take();
    if (!notice)
        return;
    const LibraryNotice::Recovered& recovered = notice->recovered;
    // The text for a fresh library already names the files left out, so the second branch serves a
    // notice with such files but no damaged copy. A notice with neither shows nothing.
    if (notice->damagedCopy) {
        const std::string where = notice->damagedCopy->string();
        Foundation::Log::error(kCategory, "The local library started afresh; its damaged file is kept at " +
                                              where + ", taken back: " + std::to_string(recovered.songs) +
                                              " downloaded songs, " + std::to_string(recovered.playlists) +
                                              " playlists, " + std::to_string(recovered.historyRows) +
                                              " history rows; downloaded files not listed: " +
                                              std::to_string(recovered.filesNotListed.size()) +
                                              ", told once");
        processView->showNotice(libraryStartedAfreshMessage(where, recovered), false, 0, kNoticeSeconds);
    } else if (!recovered.filesNotListed.empty()) {
        Foundation::Log::error(
            kCategory, "Downloaded files not listed: " + std::to_string(recovered.filesNotListed.size()) +
                           ", told once");
        processView->showNotice(filesNotListedMessage(recovered.filesNotListed), false, 0, kNoticeSeconds);
    }
}

// Takes nothing back, unlike libraryStartedAfresh: it only tells where the damaged file stays and
// asks the user to free storage and reopen the app.
void AppDelegate::libraryNotTakenBack(const std::filesystem::path& damagedFile) {
    const std::string where = damagedFile.string();
    Foundation::Log::error(kCategory,
                           "The local library is damaged and cannot be taken back now; it stays at " + where +
                               ", to be taken back at the next start, told once");
    if (processView)
        processView->showNotice(libraryNotTakenBackMessage(where), false, 0, kNoticeSeconds);
}

// Only tells: no recovery is started here, and the path goes into neither the log nor the notice.
void AppDelegate::libraryFoundDamaged(const std::filesystem::path&) {
    Foundation::Log::error(kCategory, "The local library is found damaged while running, told once");
    if (processView)
        processView->showNotice(kLibraryFoundDamagedText, false, 0, kNoticeSeconds);
}

void AppDelegate::libraryWaitsForLock(const std::filesystem::path&) {
    Foundation::Log::error(kCategory,
                           "The local library is held by another program's lock; it opens once the "
                           "lock goes, told once");
    if (processView)
        processView->showNotice(kLibraryWaitsForLockText, false, 0, kNoticeSeconds);
}

void AppDelegate::libraryOpenedAfterLock(const std::filesystem::path&) {
    Foundation::Log::info(kCategory, "The local library is open now that the other program's lock went");
    libraryOpenedLate();
}

void AppDelegate::libraryOpenedWithRoom(const std::filesystem::path&) {
    Foundation::Log::info(kCategory, "The local library takes changes again now that the disk has room");
    libraryOpenedLate();
}

// Shared by the callbacks for a lock that went and for a disk with room again. Files are taken
// back first, so that the refreshed screen can read the restored rows. There may be no current
// screen, and its refresh listener is held weakly, so each is checked; without them the library is
// still brought up to date.
void AppDelegate::libraryOpenedLate() {
    DownloadRecovery::takeBack();
    tellLibraryNotice();
    if (const auto screen = BaseViewController::currentBaseViewController())
        if (const auto refresh = screen->onRefeshDataProtocol.lock())
            refresh->onRefeshData();
}

// The counts follow the table's order, not the order of the changes: a download and two plays give
// "2 lượt nghe và 1 bài tải về". A kind without an entry here is left out of the text, so a new
// kind needs one.
std::string AppDelegate::countedKinds(const std::vector<LibraryChange::Kind>& kinds) {
    using Kind = LibraryChange::Kind;
    static constexpr std::pair<Kind, const char*> kNames[] = {
        {Kind::play, "lượt nghe"},
        {Kind::songAddedToPlaylist, "bài thêm vào playlist"},
        {Kind::songDownloaded, "bài tải về"},
        {Kind::songRemovedFromPlaylist, "lần xóa bài khỏi playlist"},
        {Kind::songRemoved, "lần xóa bài hát"},
        {Kind::historyRemoved, "lần xóa lịch sử nghe nhạc"},
        {Kind::playlistRemoved, "lần xóa playlist"},
    };
    std::vector<std::string> counted;
    for (const auto& [kind, name] : kNames)
        if (const auto count = std::count(kinds.begin(), kinds.end(), kind); count > 0)
            counted.push_back(std::to_string(count) + " " + name);
    return joined(counted);
}

// The counted kinds open the sentence, so `kinds` must not be empty. One play reads "1 lượt nghe
// không lưu được vào thư viện nhạc offline."
std::string AppDelegate::changesNotWrittenMessage(const std::vector<LibraryChange::Kind>& kinds) {
    return countedKinds(kinds) + " không lưu được vào thư viện nhạc offline.";
}

std::string AppDelegate::changesHeldAtEndMessage(const std::vector<LibraryChange::Kind>& kinds,
                                                 bool keptForNextStart) {
    // Only changes kept for the next start are promised to be saved later; the others are told as
    // not saved.
    if (keptForNextStart)
        return countedKinds(kinds) +
               " chưa lưu được vì bộ nhớ máy đã đầy; ứng dụng sẽ lưu vào thư viện nhạc offline ở lần mở sau.";
    return countedKinds(kinds) + " không lưu được vào thư viện nhạc offline vì bộ nhớ máy đã đầy.";
}

void AppDelegate::libraryFull(const std::filesystem::path&) {
    Foundation::Log::error(kCategory,
                           "The disk holding the local library is full; changes are held, told once");
    if (processView)
        processView->showNotice(kLibraryFullText, false, 0, kNoticeSeconds);
}

void AppDelegate::libraryChangesInMemoryOnly(const std::filesystem::path&) {
    Foundation::Log::error(kCategory,
                           "Changes of the local library are held in memory only, nothing "
                           "kept on the disk: lost if the app is closed first, told once");
    if (processView)
        processView->showNotice(kChangesInMemoryOnlyText, false, 0, kNoticeSeconds);
}

void AppDelegate::libraryChangesHeldAtEnd(const std::vector<LibraryChange::Kind>& kinds,
                                          bool keptForNextStart) {
    // Built before the overlay is checked because the log carries it too; without an overlay, the
    // log line is all that remains of it.
    const std::string message = changesHeldAtEndMessage(kinds, keptForNextStart);
    Foundation::Log::error(kCategory,
                           "Changes of the local library held for want of room as the app quits, "
                           "told: " +
                               message);
    if (processView)
        processView->showNotice(message, false, 0, kNoticeSeconds);
}

void AppDelegate::libraryChangesNotWritten(const std::vector<LibraryChange::Kind>& kinds) {
    const std::string message = changesNotWrittenMessage(kinds);
    Foundation::Log::error(kCategory, "Changes of the local library never written, told once: " + message);
    if (processView)
        processView->showNotice(message, false, 0, kNoticeSeconds);
}

std::string AppDelegate::keptChangesUnreadableMessage(std::size_t changes) {
    // A count of 0 gives the wording without a number, "Các thay đổi"; a count of 3 gives "3 thay
    // đổi".
    const std::string which = changes > 0 ? std::to_string(changes) + " thay đổi" : "Các thay đổi";
    return which + " chờ lưu vào thư viện nhạc offline từ lần dùng trước không đọc được nên không lưu được.";
}

void AppDelegate::libraryKeptChangesUnreadable(const std::filesystem::path& keptAside, std::size_t changes) {
    const std::string message = keptChangesUnreadableMessage(changes);
    // The name of the file kept aside goes to the log only; the user's notice does not mention it.
    Foundation::Log::error(kCategory, "Changes kept for the local library cannot be read, kept aside as " +
                                          keptAside.filename().string() + ", told once: " + message);
    if (processView)
        processView->showNotice(message, false, 0, kNoticeSeconds);
}

// Stops the transfers an earlier run left behind and reports them: `cancelled` counts those
// stopped here, `lost` is the number the manager gives for those it lost, and `titles` gathers
// names of both. Without a downloads screen or a manager the result stays as constructed.
AppDelegate::Leftovers AppDelegate::cancelLeftoverDownloads() {
    Leftovers leftovers;
    if (!dowloadingViewController)
        return leftovers;
    auto manager = dowloadingViewController->downloadManager();
    if (!manager)
        return leftovers;
    // Cancelling may take a transfer off the list at once: each is found again by identity.
    auto transfers = manager->downloadingArray();
    // Walks a copy and looks up each transfer's present place, since positions can shift: once A
    // is gone from [A, B, C], B is at index 0, and a plain counter at 1 would cancel C and miss B.
    // A transfer already gone is skipped and not counted.
    for (const auto& transfer : transfers) {
        auto current = manager->downloadingArray();
        auto it = std::find(current.begin(), current.end(), transfer);
        if (it == current.end())
            continue;
        const auto index = static_cast<std::size_t>(it - current.begin());
        // Read before the cancel, after which this index may belong to another transfer.
        if (std::string title = manager->taskDescription(index); !title.empty())
            leftovers.titles.push_back(std::move(title));
        manager->cancelTaskAtIndex(index);
        ++leftovers.cancelled;
    }
    step("Leftover downloads cancelled: " + std::to_string(leftovers.cancelled));
    const auto lost = manager->lostTransfers();
    // Kept apart from `cancelled` because it can be unknown; the launch adds the two only when it
    // is set.
    leftovers.lost = lost.count;
    leftovers.titles.insert(leftovers.titles.end(), lost.descriptions.begin(), lost.descriptions.end());
    return leftovers;
}

// The colours and images go to the shared appearance object, while the title offset goes to the
// root navigation's own bar only, so `rootViewController` must exist by now.
void AppDelegate::styleNavigationBars() {
    auto& appearance = UINavigationBar::appearance();
    appearance.tintColor = UIColor::clear();
    appearance.barTintColor = UIColor::clear();
    appearance.isTranslucent = false;
    appearance.shadowImage = std::make_shared<UIImage>(CGSize{0, 0}, 1);
    appearance.backgroundImage = std::make_shared<UIImage>(CGSize{0, 0}, 1);
    appearance.backgroundImageSet = true;
    CGFloat offset = UIDevice::current().isAtLeast(11) ? 2.0 : -2.5;
    rootViewController->navigationBar()->setTitleVerticalPositionAdjustment(offset,
                                                                            UIBarMetrics::defaultMetrics);
    step("Navigation bars styled");
}

void AppDelegate::setNotchFlag() {
    isHaveBunnyEar = false;
    if (UIDevice::current().userInterfaceIdiom() == UIUserInterfaceIdiom::phone) {
        CGFloat height = UIScreen::main().nativeBounds().size.height;
        // Compares native pixels, not points, and only for an exact match. A phone of another
        // height keeps the flag false, as does a device that is not a phone.
        isHaveBunnyEar = height == 2436 || height == 2688 || height == 1792;
    }
    step(isHaveBunnyEar ? "Notched phone" : "No notch");
}

void AppDelegate::setUpAnalytics() {
    // Without the shared analytics object nothing is set up and the launch goes on; sendEvent and
    // sendScreenView check for it in the same way.
    auto* gai = Analytics::GAI::sharedInstance();
    if (!gai)
        return;
    gai->tracker(Foundation::BuildSettings::shared().get("analytics_id"));
    gai->setTrackUncaughtExceptions(true);
    gai->logger().logLevel = 4;
    step("Analytics tracker set up");
}

// This form offers the link to the Google client alone and returns its answer; the form with
// options offers it to both sign-in clients.
bool AppDelegate::openURL(UIApplication&, const std::string& url,
                          const std::optional<std::string>& sourceApplication,
                          const std::optional<std::string>& annotation) {
    return GoogleSignIn::GIDSignIn::sharedInstance().handleURL(url, sourceApplication, annotation);
}

bool AppDelegate::openURL(UIApplication& application, const std::string& url,
                          const UserInfoDictionary& options) {
    // Turns a missing option into nullopt, which keeps it apart from an option sent as empty text.
    auto entry = [&options](const char* key) -> std::optional<std::string> {
        auto it = options.find(key);
        return it == options.end() ? std::nullopt : std::optional<std::string>(it->second);
    };
    // Both clients get the link whatever the first one answers, and the method returns true in
    // either case.
    GoogleSignIn::GIDSignIn::sharedInstance().handleURL(
        url, entry("UIApplicationOpenURLOptionsSourceApplicationKey"),
        entry("UIApplicationOpenURLOptionsAnnotationKey"));
    FacebookSignIn::ApplicationDelegate::shared().openURL(application, url, options);
    return true;
}

void AppDelegate::didEnterBackground(UIApplication& application) {
    // A rate of 0 pauses the video without closing its player.
    if (auto video = PlayerViewBase::currentVideoPlayerView())
        video->setRate(0);
    if (auto copy = openLibrarysCopy()) {
        // The app is kept running until the copy is written.
        const auto task = application.beginBackgroundTaskWithName("LibraryBackup");
        // The background task ends in the copy's completion, so copyNow has to call back whatever
        // the outcome; otherwise the task stays open. The callback captures only the task's number
        // and fetches the application again.
        copy->copyNow([task] { UIApplication::shared().endBackgroundTask(task); });
    }
}

// Both steps ask only for a library already open, so quitting a run that used none does not open
// it.
void AppDelegate::willTerminate(UIApplication&) {
    // What waits for another connection's lock first, so that the copy holds it.
    if (auto library = DatabaseConnection::ifOpen())
        library->end();
    if (auto copy = openLibrarysCopy())
        copy->finishNow();
}

// Answers from the `orientationLock` field at the moment of the call, so a change of the field
// counts from the next question on.
unsigned AppDelegate::supportedInterfaceOrientations(UIApplication&, const std::shared_ptr<UIWindow>&) {
    return orientationLock;
}

void AppDelegate::remoteControlReceived(const UIEvent& event) {
    // Events of other types end here, before the table is searched.
    if (event.type() != UIEventType::remoteControl)
        return;
    // The notification each remote control's command is posted as.
    static constexpr std::pair<UIEventSubtype, const char*> kNotifications[] = {
        {UIEventSubtype::remoteControlPlay, "actionPlayMediaCenter"},
        {UIEventSubtype::remoteControlPause, "actionPauseMediaCenter"},
        {UIEventSubtype::remoteControlNextTrack, "actionNextMediaCenter"},
        {UIEventSubtype::remoteControlStop, "actionStopMediaCenter"},
        {UIEventSubtype::remoteControlPreviousTrack, "actionPrevMediaCenter"},
    };
    const auto* found =
        std::ranges::find(kNotifications, event.subtype(), &std::pair<UIEventSubtype, const char*>::first);
    // A subtype outside the table is logged and dropped, and no notification goes out.
    if (found == std::end(kNotifications)) {
        Foundation::Log::info(kCategory, "There is an issue with the control");
        return;
    }
    const char* name = found->second;
    // The command leaves as a named notification rather than a call to the player, so a name
    // changed in the table must be changed at its observers too.
    Foundation::NotificationCenter::defaultCenter().post(name);
}

void AppDelegate::didSignIn(GoogleSignIn::GIDSignIn&, const std::shared_ptr<GoogleSignIn::GIDGoogleUser>&,
                            const std::optional<Foundation::NSError>& error) {
    // A failure shows its message and stops here: neither the automatic login nor the return from
    // the login screen follows.
    if (error) {
        if (processView)
            processView->showMessage(kGoogleSignInFailedText, false, 0, 2);
        return;
    }
    if (leftViewController)
        leftViewController->autoLogin();
    auto current = BaseViewController::currentBaseViewController();
    // Only a login screen is closed, so a sign-in that ends while another screen shows, as the
    // silent one from the launch may, leaves the navigation alone. A null screen also fails the
    // cast, so `current` can be used below.
    if (!std::dynamic_pointer_cast<LoginViewControllerBase>(current))
        return;
    if (auto navigation = current->navigationController())
        navigation->popViewController(true);
}

void AppDelegate::audioRouteChangeListener(const Foundation::Notification& notification) {
    // Null when the notification has no reason or holds it as another type. Then nothing happens,
    // and the same goes for any reason other than an output device that went away.
    const auto* reason = notification.value<std::uint64_t>(AVFoundation::AVAudioSessionRouteChangeReasonKey);
    if (!reason || *reason != AVFoundation::AVAudioSessionRouteChangeReasonOldDeviceUnavailable)
        return;
    // The player is fetched when the delay has passed, not now, so one that is gone by then is
    // caught by the null check. The block captures nothing and does not depend on this object
    // staying alive.
    Foundation::RunLoop::main().asyncAfter(kRouteChangeDelay, [] {
        auto player = BaseViewController::sharedPlayerMp3();
        if (!player)
            return;
        if (GlobalEntity::isCheckHeadphone())
            player->remotePause();
        else
            player->remotePlay();
    });
}

// Sends the event with an empty label and no value. Without analytics or a default tracker it is
// dropped silently, so callers need no check of their own.
void sendEvent(const std::string& category, const std::string& action) {
    auto* gai = Analytics::GAI::sharedInstance();
    auto tracker = gai ? gai->defaultTracker() : nullptr;
    if (!tracker)
        return;
    tracker->send(Analytics::GAIDictionaryBuilder::createEvent(category, action, "", std::nullopt).build());
}

void sendScreenView(const std::string& screenName) {
    auto* gai = Analytics::GAI::sharedInstance();
    auto tracker = gai ? gai->defaultTracker() : nullptr;
    if (!tracker)
        return;
    // The screen view built below carries no name of its own, so the name must be set on the
    // tracker first. It stays set there and goes along with later events until the next screen
    // replaces it.
    tracker->set(Analytics::GAIFields::screenName, screenName);
    tracker->send(Analytics::GAIDictionaryBuilder::createScreenView().build());
}

}  // namespace lvt
