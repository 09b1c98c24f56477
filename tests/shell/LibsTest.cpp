/*
 * Checks the static helpers of Libs, and Units, against platform state that the tests set by hand:
 * reachability flags and radio technology, a media library, files on disk and toasts. Each of
 * those tests prepares its state, calls the helper and compares the result, while the number
 * helpers need no setup. The reachability provider, the media library and the toast manager are
 * shared objects, so a test sets what it depends on before it calls the helper.
 */
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

#include "coretelephony/CTTelephonyNetworkInfo.h"
#include "foundation/FileManager.h"
#include "foundation/RunLoop.h"
#include "hud/ToastManager.h"
#include "mediaplayer/MPMediaLibrary.h"
#include "mediaplayer/MPNowPlayingInfoCenter.h"
#include "shell/Libs.h"
#include "shell/Units.h"
#include "support/TestSupport.h"
#include "systemconfiguration/InjectedReachabilityProvider.h"
#include "systemconfiguration/ReachabilityProvider.h"
#include "uikit/UIViewController.h"

using lvt::Libs;
using namespace SystemConfiguration;

// The flags decide before the radio does. A missing reachable flag or a required connection means
// "offline", and reachable without the cellular flag means "wifi" even with an LTE radio. Only on
// a cellular link does the radio technology choose between 2G, 3G and 4G.
TEST(LibsNetworkType, FlagsAndRadioTechnology) {
    constexpr SCNetworkReachabilityFlags reachable = kSCNetworkReachabilityFlagsReachable;
    constexpr SCNetworkReachabilityFlags cellular = reachable | kSCNetworkReachabilityFlagsIsWWAN;
    struct Case {
        SCNetworkReachabilityFlags flags;
        // None: no radio technology is reported, and a cellular link then counts as "3G".
        std::optional<std::string> radio;
        // None: a technology the helper does not know gives no kind at all, unlike a missing one,
        // so callers must handle an empty result.
        std::optional<std::string> kind;
    };
    const Case cases[] = {
        {0, std::nullopt, "offline"},
        {reachable | kSCNetworkReachabilityFlagsConnectionRequired, std::nullopt, "offline"},
        {reachable, CoreTelephony::CTRadioAccessTechnologyLTE, "wifi"},
        {cellular, std::nullopt, "3G"},
        {cellular, CoreTelephony::CTRadioAccessTechnologyEdge, "2G"},
        {cellular, CoreTelephony::CTRadioAccessTechnologyeHRPD, "3G"},
        {cellular, CoreTelephony::CTRadioAccessTechnologyLTE, "4G"},
        {cellular, "CTRadioAccessTechnologyNRNSA", std::nullopt},
    };
    auto provider = std::make_shared<InjectedReachabilityProvider>();
    ReachabilityProvider::setCurrent(provider);
    for (const Case& c : cases) {
        provider->setFlags(c.flags);
        CoreTelephony::CTTelephonyNetworkInfo::setCurrentRadioAccessTechnology(c.radio);
        EXPECT_EQ(Libs::networkType(), c.kind) << c.flags << " " << c.radio.value_or("no radio");
    }
    // The flags are put back to plain wifi, so "offline" in the next two checks can only come from
    // the failed read and from the missing reference.
    provider->setFlags(reachable);
    provider->scriptReads({true});
    EXPECT_EQ(Libs::networkType(), "offline") << "unreadable flags";
    provider->setCreationFails(true);
    EXPECT_EQ(Libs::networkType(), "offline") << "no reachability reference";
}

TEST(LibsDeviceLibrary, SongsAreMatchedByTheirExactAssetUrl) {
    auto& library = MediaPlayer::MPMediaLibrary::defaultMediaLibrary();
    auto plain = std::make_shared<MediaPlayer::MPMediaItem>();
    plain->assetURL = Foundation::URL::fromString("ipod-library://item/item.mp3?id=1");
    plain->title = "Bài một";
    plain->artist = "Ca sĩ";
    auto pictured = std::make_shared<MediaPlayer::MPMediaItem>();
    pictured->assetURL = Foundation::URL::fromString("ipod-library://item/item.mp3?id=2");
    pictured->genre = "Pop";
    // The handler draws at whatever size it is asked for, so the size of the resulting image shows
    // which size the helper requested.
    pictured->artwork = std::make_shared<MediaPlayer::MPMediaItemArtwork>(
        UIKit::CGSize{6, 4},
        [](UIKit::CGSize size) { return UIKit::UIImage::filled(size, UIKit::UIColor::red()); });
    library.setContents({std::make_shared<MediaPlayer::MPMediaItem>(), plain, pictured});

    // The ids differ only in the query part of the URL, so a match has to take the query into
    // account.
    EXPECT_TRUE(Libs::isDeviceLibrarySong("ipod-library://item/item.mp3?id=2"));
    EXPECT_FALSE(Libs::isDeviceLibrarySong("ipod-library://item/item.mp3?id=3"));
    EXPECT_TRUE(Libs::isDeviceLibrarySong("")) << "a song without asset URL counts as the empty text";

    const lvt::SongMetadata first = Libs::deviceSongMetadata("ipod-library://item/item.mp3?id=1");
    EXPECT_EQ(std::get<std::string>(first.at(MediaPlayer::MPMediaItemPropertyTitle)), "Bài một");
    // Missing texts and missing artwork are reported differently: the genre key is there with an
    // empty text, while the artwork key is left out. Code that reads the artwork has to test for
    // the key first.
    EXPECT_EQ(std::get<std::string>(first.at(MediaPlayer::MPMediaItemPropertyGenre)), "");
    EXPECT_EQ(first.count(MediaPlayer::MPMediaItemPropertyArtwork), 0u);
    const lvt::SongMetadata second = Libs::deviceSongMetadata("ipod-library://item/item.mp3?id=2");
    const auto artwork =
        std::get<std::shared_ptr<UIKit::UIImage>>(second.at(MediaPlayer::MPMediaItemPropertyArtwork));
    EXPECT_EQ(artwork->size(), (UIKit::CGSize{6, 4})) << "drawn at the artwork's own size";
    EXPECT_TRUE(Libs::deviceSongMetadata("nothing").empty());

    // The items are still in the library; without access the helpers must answer as if it were
    // empty.
    library.setAccessible(false);
    EXPECT_FALSE(Libs::isDeviceLibrarySong("ipod-library://item/item.mp3?id=1"));
    EXPECT_TRUE(Libs::deviceSongMetadata("ipod-library://item/item.mp3?id=1").empty());
}

TEST(LibsFiles, OnlyNamesInsideTheDocumentsFolder) {
    const auto& files = Foundation::FileManager::defaultManager();
    ASSERT_TRUE(files.writeAtomically(files.documentsDirectory() / "song.mp3", "x"));
    // Written outside the documents folder so that the last check fails on the path, not because
    // the file is missing.
    ASSERT_TRUE(files.writeAtomically(files.dataFolder() / "secret.txt", "x"));
    EXPECT_TRUE(Libs::fileExists("song.mp3"));
    EXPECT_FALSE(Libs::fileExists("other.mp3"));
    EXPECT_FALSE(Libs::fileExists("../secret.txt"));
}

// The first toast is showing and the second waits in the queue, so both lists must be emptied
// before the new message appears. The activity indicator is kept apart from them and is not
// touched.
TEST(LibsToast, ShowMessageReplacesTheToastsOfTheView) {
    auto controller = UIKit::make<UIKit::UIViewController>();
    const auto view = controller->view();
    HUD::makeToast(view, "cũ");
    HUD::makeToast(view, "đang chờ");
    HUD::makeToastActivity(view);
    Libs::showMessage(controller, "Kiểm tra kết nối internet");
    auto& toasts = HUD::ToastManager::shared();
    Foundation::RunLoop::main().advance(0.5);
    ASSERT_EQ(toasts.activeToasts(view).size(), 1u);
    EXPECT_TRUE(toasts.queuedToasts(view).empty());
    EXPECT_TRUE(toasts.toastActivity(view)) << "the activity indicator stays";
    const auto toast = toasts.activeToasts(view).front();
    EXPECT_EQ(toast->title(), "Thông báo");
    EXPECT_EQ(toast->message(), "Kiểm tra kết nối internet");
    EXPECT_EQ(toast->messageLabel()->font().fontName(), "SFProDisplay-Regular");
    EXPECT_EQ(toast->messageLabel()->font().pointSize(), 14);
    EXPECT_EQ(toast->messageLabel()->textAlignment(), UIKit::NSTextAlignment::center);
    // Together with the half second above this makes 4.5 seconds, enough for the 3 seconds of
    // display and the fading.
    Foundation::RunLoop::main().advance(4);
    EXPECT_TRUE(toasts.activeToasts(view).empty()) << "gone after 3 seconds";
}

TEST(LibsNumbers, TheDataModelHelpersUnderTheShellNames) {
    // 999999 / 1000 is 999.999 and is cut to one decimal; rounding would give 1000.0k.
    EXPECT_EQ(Libs::formatCount(999999), "999.9k");
    EXPECT_EQ(Libs::formatDuration(3600), "01:00:00");
    EXPECT_EQ(Libs::mapIntOrString(lvt::Json{{"n", "7"}}, "n"), 7);
    // One byte short of 1024 * 1024 * 1024. The unit is chosen from the byte count before
    // rounding, so 1023.999999 MB prints as 1024.00 MB and only the next byte turns it into 1.00
    // GB.
    EXPECT_EQ(lvt::Units(1073741823).readableUnit(), "1024.00 MB");
    EXPECT_EQ(lvt::Units(1073741824).readableUnit(), "1.00 GB");
}
