// Journeys through the app, end to end. A journey whose screens are not built yet is skipped with the
// reason; the screens' own work turns it on.

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <numbers>
#include <optional>
#include <sstream>
#include <vector>

#include "JourneyTest.h"
#include "ScreenActions.h"
#include "ScreenDump.h"
#include "TerminalSession.h"
#include "WindowPicture.h"
#include "adsclient/AdView.h"
#include "adsclient/AdsManager.h"
#include "avfoundation/AVPlayerLayer.h"
#include "avfoundation/AudioSink.h"
#include "browse/BXHViewController.h"
#include "browse/CategoryViewController.h"
#include "browse/DetailPlaylistViewController.h"
#include "browse/SearchViewController.h"
#include "browse/TabSongViewController.h"
#include "database/OfflineSongService.h"
#include "foundation/Log.h"
#include "library/ParentPlaylistTabViewController.h"
#include "library/PopupRemoveMultipleSongViewController.h"
#include "library/SongInDeviceViewController.h"
#include "players/AudioSmallView.h"
#include "players/PlayerControlView.h"
#include "players/PlayerMp3ViewController.h"
#include "players/PlayerVideoViewController.h"
#include "players/PlayerView.h"
#include "players/TabPlaylistMp3ViewController.h"
#include "service/ConstantsJson.h"
#include "service/GlobalEntity.h"
#include "service/JsonMapper.h"
#include "service/ServiceHttpClient.h"
#include "service/model/SongListenEntity.h"
#include "shell/AppDelegate.h"
#include "shell/Constants.h"
#include "shell/IntroduceViewController.h"
#include "shell/MainViewController.h"
#include "shell/SwipeNavigationController.h"
#include "sidedrawer/SideDrawerController.h"
#include "support/OddReplies.h"
#include "support/PrerollAdWait.h"
#include "support/PrintedScreens.h"
#include "support/TestSupport.h"
#include "support/UnreachedViews.h"
#include "tabstrip/ButtonBarView.h"
#include "ui/CheckConnectView.h"
#include "uikit/UIApplication.h"
#include "uikit/UIButton.h"
#include "uikit/UILabel.h"
#include "uikit/UIScreen.h"
#include "uikit/UIScrollView.h"
#include "uikit/UITableView.h"
#include "uikit/UITableViewCell.h"
#include "uikit/UITextField.h"
#include "uikit/UITouchInjection.h"
#include "uikit/UIWebView.h"
#include "uikit/UIWindow.h"
#include "usernotifications/UNUserNotificationCenter.h"

namespace {

// The centre of the visible label that reads exactly `text`, or of the field that asks for it (the
// harness's own search gives the first element whose text holds it, which can be a whole panel).
UIKit::CGPoint labelPoint(const std::shared_ptr<UIKit::UIView>& root, const std::string& text) {
    if (root->isHidden())
        return {-1, -1};
    if (auto label = std::dynamic_pointer_cast<UIKit::UILabel>(root); label && label->text() == text)
        return UIKit::TouchInjector::centerInWindow(label);
    if (auto field = std::dynamic_pointer_cast<UIKit::UITextField>(root); field && field->placeholder == text)
        return UIKit::TouchInjector::centerInWindow(field);
    for (const auto& child : root->subviews()) {
        auto point = labelPoint(child, text);
        if (point.x >= 0)
            return point;
    }
    return {-1, -1};
}

// Keeps what the players play, one take per item, to tell by ear which song played.
class Ear : public AVFoundation::AudioSink {
  public:
    bool open(int sampleRate, int channels) override {
        std::lock_guard lock(mutex_);
        takes_.push_back({sampleRate, channels, {}});
        return true;
    }
    void write(const std::int16_t* samples, std::size_t frames) override {
        std::lock_guard lock(mutex_);
        if (!takes_.empty())
            takes_.back().samples.insert(takes_.back().samples.end(), samples,
                                         samples + frames * static_cast<std::size_t>(takes_.back().channels));
    }
    void close() override {}

    // Takes so far: the sink is opened anew for each item.
    std::size_t takes() const {
        std::lock_guard lock(mutex_);
        return takes_.size();
    }

    // The loudest frequency (100 to 1000 Hz, by 2 Hz) of the last take's first half second; 0 while
    // that half second has not been played.
    double lastTakeTone() const {
        std::lock_guard lock(mutex_);
        if (takes_.empty())
            return 0;
        const auto& take = takes_.back();
        const auto frames = static_cast<std::size_t>(take.rate / 2);
        if (take.samples.size() < frames * static_cast<std::size_t>(take.channels))
            return 0;
        double loudest = 0, tone = 0;
        for (double f = 100; f <= 1000; f += 2) {
            double re = 0, im = 0;
            for (std::size_t i = 0; i < frames; ++i) {
                const double v = take.samples[i * static_cast<std::size_t>(take.channels)];
                const double angle = 2 * std::numbers::pi * f * static_cast<double>(i) / take.rate;
                re += v * std::cos(angle);
                im += v * std::sin(angle);
            }
            if (re * re + im * im > loudest) {
                loudest = re * re + im * im;
                tone = f;
            }
        }
        return tone;
    }

  private:
    struct Take {
        int rate = 0;
        int channels = 1;
        std::vector<std::int16_t> samples;
    };
    mutable std::mutex mutex_;
    std::vector<Take> takes_;
};

// The ad's view over the player, while one shows.
std::shared_ptr<AdsClient::AdView> adOver(const lvt::PlayerMp3ViewController& player) {
    auto ad = player.prerollAds ? player.prerollAds->adsManager() : nullptr;
    return ad ? ad->adView() : nullptr;
}

// The steps the account journeys share, through the home header's menu button (where the back header
// has its back button).
class Journeys : public lvt::testing::JourneyTest {
  protected:
    static constexpr UIKit::CGPoint menuButton{33, 42};

    // The first view of class V under `root` that `accept` takes, depth first.
    template <class V>
    static std::shared_ptr<V> find(const std::shared_ptr<UIKit::UIView>& root,
                                   const std::function<bool(V&)>& accept = {}) {
        if (auto view = std::dynamic_pointer_cast<V>(root);
            view && !view->isHidden() && (!accept || accept(*view)))
            return view;
        for (const auto& child : root->subviews()) {
            if (auto found = find<V>(child, accept))
                return found;
        }
        return nullptr;
    }
    static std::shared_ptr<UIKit::UIWindow> window() { return lvt::AppDelegate::shared()->window; }

    void tapLabel(const std::string& text) {
        const auto point = labelPoint(lvt::AppDelegate::shared()->window, text);
        ASSERT_GE(point.x, 0) << text;
        tapAt(point);
        settle();
    }

    // Taps the home page's row of `title` once it shows; the shared player it plays in.
    std::shared_ptr<lvt::PlayerMp3ViewController> tapHomeRow(const std::string& title) {
        if (!waitFor([&] { return shows(title); }, "the home page's row"))
            return nullptr;
        const auto row = labelPoint(window(), title);
        if (row.x < 0)
            return nullptr;
        tapAt(row);
        return std::dynamic_pointer_cast<lvt::PlayerMp3ViewController>(
            lvt::BaseViewController::sharedPlayerMp3());
    }

    // With the sign-in screen up: the stub's test account, then the menu open on its banner.
    void signInWithTheTestAccount() {
        tapLabel("Tên đăng nhập");
        type("thuhuong92");
        tapLabel("Mật khẩu");
        type("matkhau-01", true);
        ASSERT_TRUE(waitFor([] { return lvt::GlobalEntity::currentUser() != nullptr; }, "the sign-in"));
        settle(3);
        tapAt(menuButton);
        settle();
        EXPECT_TRUE(shows("Thu Hương"));
    }

    // The pre-roll ad that a signed-out listener's song brings over the player ends before the player's
    // buttons answer again.
    void waitForTheAdToEnd(const lvt::PlayerMp3ViewController& player) {
        ASSERT_TRUE(lvt::testing::waitForThePrerollAdToEnd(player)) << "the ad's end and a song playing";
    }

    // Taps the home page's row of a song and waits until the player plays it.
    std::shared_ptr<lvt::PlayerMp3ViewController> playFromHome(const std::string& title) {
        using namespace lvt;
        EXPECT_TRUE(waitFor([&] { return shows(title); }, "the home page's row of " + title));
        auto window = AppDelegate::shared()->window;
        auto row = labelPoint(window, title);
        if (row.y > window->bounds().size.height - 80) {  // below the fold: the page scrolls it up
            ScreenActions::scroll({window->bounds().size.width / 2, 400}, {0, row.y - 400});
            settle();
            row = labelPoint(window, title);
        }
        EXPECT_GE(row.x, 0) << title;
        tapAt(row);
        auto player =
            std::dynamic_pointer_cast<PlayerMp3ViewController>(BaseViewController::sharedPlayerMp3());
        if (!player)
            return nullptr;
        EXPECT_TRUE(waitFor(
            [&] {
                settle(0.1);
                auto name = player->lblSongName.lock();
                return player->isShowPlayerMp3 && name && name->text() == title && player->playerAudio &&
                       player->playerAudio->state().is(AudioPlayerState::Kind::playing);
            },
            title + " playing in the player"));
        return player;
    }

    // From a screen pushed from the menu: back home, the menu, its last row.
    void signOutFromTheMenu() {
        tapAt(menuButton);  // the back button there
        settle();
        tapAt(menuButton);
        settle();
        lvt::ScreenActions::scroll({125, 400}, {0, -300});
        settle();
        tapLabel("Đăng xuất");
        EXPECT_FALSE(lvt::GlobalEntity::currentUser());
    }
};
using SampleJourneys = lvt::testing::SampleJourneyTest;

// The home page shows its sections; a tapped new song plays in the full player, which pauses; closing
// it leaves the mini player showing the song.
TEST_F(Journeys, HomeToPlayerAndBackToTheMiniPlayer) {
    using namespace lvt;
    lvt::testing::answerWithoutPrerollAds(*stub);
    ASSERT_TRUE(waitFor([&] { return shows("Lạc Trôi") && shows("Sky Tour"); }, "the home page's sections"));
    for (const char* section :
         {"Bài hát mới", "Bảng xếp hạng", "VIỆT NAM", "Album mới", "Chủ đề", "Video hot"})
        EXPECT_TRUE(shows(section)) << section;
    step("home");

    auto window = UIKit::UIApplication::shared().keyWindow();
    const auto row = labelPoint(window, "Lạc Trôi");
    ASSERT_GE(row.x, 0);
    tapAt(row);
    settle(1);
    auto player = std::dynamic_pointer_cast<PlayerMp3ViewController>(BaseViewController::sharedPlayerMp3());
    ASSERT_TRUE(player);
    ASSERT_TRUE(waitFor(
        [&] {
            settle(0.1);
            return player->isShowPlayerMp3 && player->playerAudio &&
                   player->playerAudio->state().is(AudioPlayerState::Kind::playing);
        },
        "the tapped song playing in the player"));
    EXPECT_TRUE(shows("Lạc Trôi"));
    EXPECT_TRUE(shows("Sơn Tùng M-TP"));
    step("player");

    waitForTheAdToEnd(*player);
    tapAt(UIKit::TouchInjector::centerInWindow(player->btnPlayPause.lock()));
    ASSERT_TRUE(waitFor(
        [&] {
            settle(0.1);
            return player->playerAudio->state().is(AudioPlayerState::Kind::paused);
        },
        "the song paused"));
    step("paused");

    tapAt(UIKit::TouchInjector::centerInWindow(player->btnClosePlayerMp3TouchUpInside.lock()));
    settle(1);
    EXPECT_FALSE(player->isShowPlayerMp3);
    auto bar = std::dynamic_pointer_cast<AudioSmallView>(BaseViewController::sharedAudioSmallView());
    ASSERT_TRUE(bar);
    EXPECT_EQ(bar->lblSongName.lock()->text(), "Lạc Trôi");
    EXPECT_FALSE(bar->isHidden());
    step("mini-player");
}

// Signed out, a song brings its pre-roll ad over the player: the ad's pictures, the time it has left and
// its progress show until it ends, and nothing of it is left; then the player's buttons answer clicks.
TEST_F(Journeys, ASignedOutListenerSeesTheAdThenUsesThePlayer) {
    using namespace lvt;
    auto player = playFromHome("Lạc Trôi");
    ASSERT_TRUE(player);
    ASSERT_TRUE(waitFor(
        [&] {
            settle(0.1);
            auto ad = adOver(*player);
            auto layer = ad ? std::dynamic_pointer_cast<AVFoundation::AVPlayerLayer>(ad->layer()) : nullptr;
            return layer && layer->isReadyForDisplay() && ad->badge()->text() != "Quảng cáo";
        },
        "the ad's first pictures"));
    auto ad = adOver(*player);
    EXPECT_EQ(ad->superview(), player->view()) << "over the player's whole view";
    EXPECT_EQ(ad->frame(), player->view()->bounds());
    EXPECT_EQ(player->view()->subviews().back(), ad) << "on top of the player";
    EXPECT_EQ(ad->badge()->text(), "Quảng cáo · 0:02");
    step("ad");

    // The ad's picture is in the window where its view is: one of the clip's saturated colours.
    auto window = AppDelegate::shared()->window;
    const auto centre = UIKit::TouchInjector::centerInWindow(ad);
    auto picture = WindowPicture::paint(*window, 2);
    const auto colour = picture->pixel(static_cast<int>(centre.x * 2), static_cast<int>(centre.y * 2));
    const double strongest = std::max({colour.red, colour.green, colour.blue});
    const double weakest = std::min({colour.red, colour.green, colour.blue});
    EXPECT_GT(strongest - weakest, 0.6) << colour.red << " " << colour.green << " " << colour.blue;

    // Its time left and progress move with the ad.
    const float before = ad->progressBar()->progress();
    for (int i = 0; i < 100 && ad->badge()->text() == "Quảng cáo · 0:02"; ++i) {
        Foundation::RunLoop::main().runUntil([] { return false; }, 0.01);
        settle(0.1);
    }
    EXPECT_EQ(ad->badge()->text(), "Quảng cáo · 0:01");
    EXPECT_GT(ad->progressBar()->progress(), before);
    step("ad-playing");

    waitForTheAdToEnd(*player);
    EXPECT_FALSE(adOver(*player));
    EXPECT_EQ(ad->superview(), nullptr);
    EXPECT_FALSE(shows("Quảng cáo"));
    EXPECT_EQ(player->lblSongName.lock()->text(), "Lạc Trôi") << "the song outlasts its ad";
    step("ad-ended");

    tapAt(UIKit::TouchInjector::centerInWindow(player->btnPlayPause.lock()));
    ASSERT_TRUE(waitFor(
        [&] {
            settle(0.1);
            return player->playerAudio->state().is(AudioPlayerState::Kind::paused);
        },
        "the song paused by a click"));
    step("paused");
    tapAt(UIKit::TouchInjector::centerInWindow(player->btnClosePlayerMp3TouchUpInside.lock()));
    settle(1);
    EXPECT_FALSE(player->isShowPlayerMp3) << "closed by a click on the chevron";
    step("closed");
}

// Two songs of the sample catalogue, tapped one after the other: each shows its own title and singer
// and sounds its own key note.
TEST_F(Journeys, TwoSongsOfTheCatalogueShowAndSoundEachItsOwn) {
    using namespace lvt;
    lvt::testing::answerWithoutPrerollAds(*stub);
    auto ear = std::make_shared<Ear>();
    AVFoundation::AudioSink::setDefaultFactory([ear] { return ear; });
    struct Song {
        std::string title, singer;
        double key;  // the song's first note, Hz
        std::string length;
    } songs[] = {{"Lạc Trôi", "Sơn Tùng M-TP", 220, "00:34"}, {"Hồng Nhan", "Jack", 294, "00:33"}};
    for (const auto& song : songs) {
        SCOPED_TRACE(song.title);
        const auto takesBefore = ear->takes();
        auto player = playFromHome(song.title);
        ASSERT_TRUE(player);
        ASSERT_TRUE(waitFor(
            [&] {
                settle(0.1);
                return ear->takes() > takesBefore && ear->lastTakeTone() > 0;
            },
            "half a second of the song"));
        EXPECT_NEAR(ear->lastTakeTone(), song.key, 4);
        settle(1);
        EXPECT_EQ(player->lblSongName.lock()->text(), song.title);
        EXPECT_EQ(player->lblSingerName.lock()->text(), song.singer);
        EXPECT_EQ(player->lblEntime.lock()->text(), song.length);
        step("playing-" + song.title);
        tapAt(UIKit::TouchInjector::centerInWindow(player->btnClosePlayerMp3TouchUpInside.lock()));
        settle(1);
        ASSERT_FALSE(player->isShowPlayerMp3);
    }
}

// A tapped notification of a song plays it at once; the mini player opens the full player, whose time
// moves; closing it leaves the mini player showing the song.
TEST_F(Journeys, ANotifiedSongPlaysAndTheMiniPlayerOpensThePlayer) {
    lvt::testing::answerWithoutPrerollAds(*stub);
    using namespace lvt;
    step("home");
    UserNotifications::UNNotificationResponse response;
    response.notification.identifier = "push-1";
    response.notification.content.userInfo = {
        {"is_notification_song", "true"}, {"music_id", "1000123"}, {"music_title_url", "lac-troi"}};
    ASSERT_TRUE(UserNotifications::UNUserNotificationCenter::current().simulateResponse(response));
    auto player = std::dynamic_pointer_cast<PlayerMp3ViewController>(BaseViewController::sharedPlayerMp3());
    ASSERT_TRUE(player);
    ASSERT_TRUE(waitFor(
        [&] {
            settle(0.1);
            return player->playerAudio->state().is(AudioPlayerState::Kind::playing);
        },
        "the notified song playing"));
    settle(0.5);
    EXPECT_TRUE(shows("Lạc Trôi"));
    step("mini-player");

    auto bar = std::dynamic_pointer_cast<AudioSmallView>(BaseViewController::sharedAudioSmallView());
    ASSERT_TRUE(bar);
    tapAt(UIKit::TouchInjector::centerInWindow(bar->lblSongName.lock()));
    settle(1);
    ASSERT_TRUE(player->isShowPlayerMp3);
    EXPECT_TRUE(shows("Sơn Tùng M-TP"));
    EXPECT_TRUE(shows("00:34"));
    EXPECT_FALSE(shows("\"00:00\"")) << "the elapsed time has moved";
    step("player");

    waitForTheAdToEnd(*player);
    tapAt(UIKit::TouchInjector::centerInWindow(player->btnClosePlayerMp3TouchUpInside.lock()));
    settle(1);
    EXPECT_FALSE(player->isShowPlayerMp3);
    EXPECT_TRUE(shows("Lạc Trôi"));
    step("closed");
}

// The home header's search button opens the search; typing a singer's name shows what the catalogue holds
// of the singer; Return opens the full results, where a tapped song starts playing in the player.
TEST_F(Journeys, SearchATitleAndPlayAResult) {
    using namespace lvt;
    auto app = AppDelegate::shared();
    ASSERT_TRUE(app && app->mainViewController && app->mainViewController->homeNavBar);
    step("home");

    tapAt(UIKit::TouchInjector::centerInWindow(app->mainViewController->homeNavBar->btnSearch.lock()));
    settle(1);
    type("Sơn");
    ASSERT_TRUE(waitFor(
        [&] {
            settle(0.1);
            return shows("Nghệ sĩ");
        },
        "the suggestions"));
    EXPECT_TRUE(shows("Bài hát"));
    EXPECT_TRUE(shows("Sky Tour"));
    step("suggestions");

    type(" Tùng", true);
    settle(1);
    ASSERT_TRUE(waitFor(
        [&] {
            settle(0.1);
            return shows("Artist") && shows("Em Của Ngày Hôm Qua");
        },
        "the results"));
    EXPECT_FALSE(shows("Hồng Nhan")) << "a song of another singer";
    step("results");

    tap("Lạc Trôi");
    auto player = std::dynamic_pointer_cast<PlayerMp3ViewController>(BaseViewController::sharedPlayerMp3());
    ASSERT_TRUE(player);
    ASSERT_TRUE(waitFor(
        [&] {
            settle(0.1);
            return player->playerAudio->state().is(AudioPlayerState::Kind::playing);
        },
        "the song playing"));
    settle(1);
    EXPECT_TRUE(player->isShowPlayerMp3);
    EXPECT_TRUE(shows("Lạc Trôi"));
    step("player");
}

// A downloaded song is listed by the local library and plays from its file once the service is gone.
TEST_F(Journeys, DownloadASongAndPlayItOffline) {
    Foundation::LogCapture log;
    auto reply = lvt::ServiceHttpClient::get(lvt::ConstantsJson::listenInfoUrl("1000123", "music"));
    ASSERT_TRUE(waitFor([&] { return reply.task.isCompleted(); }, "the listen information"));
    ASSERT_TRUE(reply.task.isSucceeded());
    auto listen = lvt::JsonMapper::map<lvt::SongListenEntity>(reply.task.result());
    ASSERT_TRUE(listen && listen->data && listen->data->music);
    auto app = lvt::AppDelegate::shared();
    app->mainViewController->showPopupDownload(listen->data->music);
    settle();
    tap("Download 2 MP3 320kbps");
    // The stored song's cover comes slowly: it is still on its way when the service goes.
    const std::string coverPath = "/media-host/cover/1000123.jpg";
    stub->setFault("GET", coverPath, lvt::stub::Fault::trickle(100));
    const std::size_t queuedAt = stub->requestCount();
    tap("Tải về");
    step("download-queued");
    ASSERT_TRUE(waitFor([&] { return !lvt::OfflineSongService::shared()->getDownloadedSongs().empty(); },
                        "the song to be stored"));
    settle();

    app->sideDrawerController()->showLeftView(false);
    settle();
    ASSERT_TRUE(waitFor([&] { return shows("Nhạc trong máy"); }, "the menu's rows"));
    tapAt(labelPoint(app->window, "Nhạc trong máy"));
    settle();
    EXPECT_TRUE(shows("Bài hát"));
    EXPECT_TRUE(shows("Video"));
    ASSERT_TRUE(shows("Lạc Trôi"));
    step("local-library");

    // The service goes while the cover of the stored song is on its way; the next journey downloads again.
    ASSERT_TRUE(lvt::testing::pollFor(
        [&] {
            const auto requests = stub->requests();
            return std::any_of(requests.begin() + static_cast<std::ptrdiff_t>(queuedAt), requests.end(),
                               [&](const auto& r) { return r.path == coverPath; });
        },
        "the cover to be asked for"));
    stub->stop();
    EXPECT_TRUE(waitFor([&] { return log.contains("Cover download failed"); }, "the cover to fail"));
    tapAt(labelPoint(app->window, "Lạc Trôi"));
    auto player =
        std::dynamic_pointer_cast<lvt::PlayerMp3ViewController>(lvt::BaseViewController::sharedPlayerMp3());
    ASSERT_TRUE(player);
    ASSERT_TRUE(waitFor(
        [&] {
            settle(0.1);
            return player->playerAudio->state().is(lvt::AudioPlayerState::Kind::playing);
        },
        "the stored song playing"));
    settle(1);
    EXPECT_TRUE(shows("Lạc Trôi"));
    step("playing-offline");
}

// No built screen lists songs yet: the sheet is opened on the screen in front the way the song action
// sheet opens it, for the song the listen information describes.
TEST_F(Journeys, DownloadASongAndWatchItOnTheDownloadsScreen) {
    stub->setFault("GET", "/media-host/mp3/*", lvt::stub::Fault::trickle(8000));
    auto reply = lvt::ServiceHttpClient::get(lvt::ConstantsJson::listenInfoUrl("1000123", "music"));
    ASSERT_TRUE(waitFor([&] { return reply.task.isCompleted(); }, "the listen information"));
    ASSERT_TRUE(reply.task.isSucceeded());
    auto listen = lvt::JsonMapper::map<lvt::SongListenEntity>(reply.task.result());
    ASSERT_TRUE(listen && listen->data && listen->data->music);
    auto song = listen->data->music;
    song->music320FileSize = "9342812";
    step("start");

    auto app = lvt::AppDelegate::shared();
    app->mainViewController->showPopupDownload(song);
    settle();
    ASSERT_TRUE(shows("Lạc Trôi"));
    ASSERT_TRUE(shows("Download 2 MP3 320kbps"));
    tap("Download 2 MP3 320kbps");
    step("download-sheet");
    tap("Tải về");
    settle(0.5);
    EXPECT_TRUE(shows("Đã thêm bài hát vào danh sách tải"));
    step("queued");

    app->sideDrawerController()->showLeftView(false);
    settle();
    step("menu");
    ASSERT_TRUE(waitFor([&] { return shows("Đang tải"); }, "the menu's rows"));
    tap("Đang tải");
    settle();
    step("downloads-screen");
    ASSERT_TRUE(shows("Lạc Trôi"));
    // Sizes are reported at most every so often on the app's clock, so the clock moves while the bytes come.
    ASSERT_TRUE(waitFor(
        [&] {
            settle(0.2);
            return shows(" KB/");
        },
        "the first sizes"));
    settle(0.2);
    EXPECT_TRUE(shows("Dừng"));
    step("downloading");

    ASSERT_TRUE(waitFor([&] { return !lvt::OfflineSongService::shared()->getDownloadedSongs().empty(); },
                        "the song to be stored"));
    settle();
    EXPECT_FALSE(shows("Dừng"));
    step("finished");
    const auto stored = lvt::OfflineSongService::shared()->getDownloadedSongs();
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(stored[0]->musicBitrate, "320");
}

// The stub's favourites start empty and hold the song once it has been liked.
TEST_F(Journeys, SignInLikeASongAndSignOut) {
    lvt::stub::Route empty = lvt::stub::Route::withBody(
        "POST", "/api/user/music_favourite", R"({"code":200,"data":{"musicFavourite":{"data":[]}}})");
    stub->addRoute(empty);
    tapAt(menuButton);
    settle();
    tapLabel("Đăng nhập");
    signInWithTheTestAccount();
    step("signed-in-menu");
    lvt::AppDelegate::shared()->sideDrawerController()->hideLeftView(false);
    settle();

    UserNotifications::UNNotificationResponse response;
    response.notification.identifier = "push-like";
    response.notification.content.userInfo = {
        {"is_notification_song", "true"}, {"music_id", "1000123"}, {"music_title_url", "lac-troi"}};
    ASSERT_TRUE(UserNotifications::UNUserNotificationCenter::current().simulateResponse(response));
    auto player =
        std::dynamic_pointer_cast<lvt::PlayerMp3ViewController>(lvt::BaseViewController::sharedPlayerMp3());
    ASSERT_TRUE(player);
    ASSERT_TRUE(waitFor([&] { return player->playerAudio->state().is(lvt::AudioPlayerState::Kind::playing); },
                        "the song playing"));
    auto bar =
        std::dynamic_pointer_cast<lvt::AudioSmallView>(lvt::BaseViewController::sharedAudioSmallView());
    ASSERT_TRUE(bar);
    tapAt(UIKit::TouchInjector::centerInWindow(bar->lblSongName.lock()));
    settle(1);
    ASSERT_TRUE(player->isShowPlayerMp3);
    lvt::stub::Route liked;
    liked.method = "POST";
    liked.path = "/api/user/music_favourite";
    liked.file = "api/favourite_music.json";
    stub->addRoute(liked);
    tapAt(UIKit::TouchInjector::centerInWindow(player->btnLike.lock()));
    ASSERT_TRUE(waitFor(
        [&] {
            const auto all = stub->requests();
            return std::any_of(all.begin(), all.end(),
                               [](const auto& r) { return r.path == "/api/music/favourite"; });
        },
        "the like"));
    settle(2);
    step("liked");
    tapAt(UIKit::TouchInjector::centerInWindow(player->btnClosePlayerMp3TouchUpInside.lock()));
    settle(1);

    tapAt(menuButton);
    settle();
    tapLabel("Bài hát yêu thích");
    ASSERT_TRUE(waitFor([&] { return shows("Lạc Trôi") && shows("Bài hát"); }, "the favourites"));
    settle();
    step("favourites");

    signOutFromTheMenu();
    step("signed-out");
}

// Against the local service a like stays: the heart stays filled once the player asks again and when it
// loads the song anew, and the favourites list the song; a playlist made online is listed.
TEST_F(Journeys, ALikeAndAPlaylistMadeOnlineStayWithTheAccount) {
    using namespace lvt;
    tapAt(menuButton);
    settle();
    tapLabel("Đăng nhập");
    signInWithTheTestAccount();
    AppDelegate::shared()->sideDrawerController()->hideLeftView(false);
    settle();

    auto player = std::dynamic_pointer_cast<PlayerMp3ViewController>(BaseViewController::sharedPlayerMp3());
    ASSERT_TRUE(player);
    const auto play = [&](const std::string& id, const std::string& title) {
        UserNotifications::UNNotificationResponse response;
        response.notification.identifier = "push-" + id;
        response.notification.content.userInfo = {
            {"is_notification_song", "true"}, {"music_id", id}, {"music_title_url", "bai-hat"}};
        ASSERT_TRUE(UserNotifications::UNUserNotificationCenter::current().simulateResponse(response));
        ASSERT_TRUE(waitFor(
            [&] {
                settle(0.1);
                auto name = player->lblSongName.lock();
                return name && name->text() == title && player->playerAudio &&
                       player->playerAudio->state().is(AudioPlayerState::Kind::playing);
            },
            title + " playing"));
        if (!player->isShowPlayerMp3) {
            auto bar = std::dynamic_pointer_cast<AudioSmallView>(BaseViewController::sharedAudioSmallView());
            ASSERT_TRUE(bar);
            tapAt(UIKit::TouchInjector::centerInWindow(bar->lblSongName.lock()));
            settle(1);
        }
        ASSERT_TRUE(player->isShowPlayerMp3);
    };
    const auto heartFilled = [&] { return player->btnLike.lock()->isSelected(); };
    const auto favouritesAsked = [&] {
        const auto all = stub->requests();
        return std::count_if(all.begin(), all.end(),
                             [](const auto& r) { return r.path == "/api/user/music_favourite"; });
    };

    play("1000124", "Em Của Ngày Hôm Qua");
    EXPECT_FALSE(heartFilled());
    const auto askedBefore = favouritesAsked();
    tapAt(UIKit::TouchInjector::centerInWindow(player->btnLike.lock()));
    ASSERT_TRUE(
        waitFor([&] { return favouritesAsked() > askedBefore; }, "the favourites asked after the like"));
    settle(2);
    step("liked");
    EXPECT_TRUE(heartFilled());

    play("1000127", "Bạc Phận");
    EXPECT_FALSE(heartFilled());
    play("1000124", "Em Của Ngày Hôm Qua");
    step("liked-song-again");
    EXPECT_TRUE(heartFilled());
    tapAt(UIKit::TouchInjector::centerInWindow(player->btnClosePlayerMp3TouchUpInside.lock()));
    settle(1);

    tapAt(menuButton);
    settle();
    tapLabel("Bài hát yêu thích");
    ASSERT_TRUE(
        waitFor([&] { return shows("Em Của Ngày Hôm Qua") && shows("Hồng Nhan"); }, "the favourites"));
    settle();
    step("favourites");
    tapAt(menuButton);  // back
    settle();

    tapAt(menuButton);
    settle();
    tapLabel("Playlist");
    ASSERT_TRUE(waitFor([&] { return shows("Nhạc Chill Cuối Tuần"); }, "the account's playlists"));
    tapLabel("Tạo playlist");
    tapLabel("Nhập tên playlist");
    type("Nhạc Của Hương");
    tapLabel("OK");
    ASSERT_TRUE(waitFor([&] { return shows("Nhạc Của Hương"); }, "the new playlist listed"));
    settle();
    step("playlist-made");
    EXPECT_TRUE(shows("Nhạc Chill Cuối Tuần"));
}

TEST_F(Journeys, SignInChangeASettingAndSignOut) {
    step("home");
    tapAt(menuButton);
    settle();
    step("menu");
    auto window = lvt::AppDelegate::shared()->window;
    tapLabel("Đăng nhập");
    step("sign-in");
    tapLabel("Đăng ký");
    EXPECT_TRUE(shows("Nhập lại mật khẩu"));
    step("registration");
    tapLabel("Đăng nhập");
    signInWithTheTestAccount();
    EXPECT_TRUE(shows("Đăng xuất"));
    step("signed-in-menu");
    EXPECT_TRUE(lvt::ScreenActions::scroll({125, 400}, {0, 300}));  // the settings row is further down
    settle();
    tapLabel("Cài đặt");
    step("settings");
    const auto row = labelPoint(window, "Nghe nhạc bằng 3G/4G");
    tapAt({346, row.y});
    settle();
    EXPECT_TRUE(lvt::GlobalEntity::isCheckListen3G());
    step("switch-flipped");
    tapAt(labelPoint(window, "Chất lượng nhạc\nBạn đang chọn chất lượng mặc định là 128kbps"));
    settle();
    EXPECT_TRUE(shows("Chọn chất lượng nghe bài hát"));
    step("quality-popup");
    tapLabel("Huỷ");
    EXPECT_FALSE(shows("Chọn chất lượng nghe bài hát"));
    signOutFromTheMenu();
    step("signed-out");
}

// Every screen under the header, the home page and those the header's search, the menu and its pages open,
// lies wholly below the header's background, which reaches a little below the bar drawn over it: nothing of a
// screen starts under it.
// The first list in sight under `root` (the outermost scrolling view) begins right where what lies above it
// ends: the header's background (`top`, in the window) or the lowest view drawn above the list, never an
// empty band.
void expectTheListRightUnderWhatIsAboveIt(const std::shared_ptr<UIKit::UIView>& root, UIKit::CGFloat top) {
    using UIKit::UIView;
    const auto inWindow = [](const std::shared_ptr<UIView>& view) {
        return view->convertRectTo(view->bounds(), nullptr);
    };
    const UIKit::CGFloat width = lvt::AppDelegate::shared()->window->bounds().size.width;
    std::shared_ptr<UIView> list;
    const std::function<void(const std::shared_ptr<UIView>&)> findList = [&](const auto& view) {
        if (list || view->isHidden())
            return;
        const auto frame = inWindow(view);
        if (std::dynamic_pointer_cast<UIKit::UIScrollView>(view) && frame.size.height > 0 &&
            frame.minX() < width && frame.maxX() > 0) {
            list = view;
            return;
        }
        for (const auto& child : view->subviews())
            findList(child);
    };
    findList(root);
    if (!list)
        return;  // a screen without a list
    const auto listFrame = inWindow(list);
    UIKit::CGFloat above = top;
    const std::function<void(const std::shared_ptr<UIView>&)> visit = [&](const auto& view) {
        if (view->isHidden() || view == list)
            return;
        const auto frame = inWindow(view);
        if (!list->isDescendant(view.get()) && frame.size.width > 0 && frame.size.height > 0 &&
            frame.maxY() <= listFrame.minY() + 0.5 && frame.minX() < listFrame.maxX() &&
            frame.maxX() > listFrame.minX())
            above = std::max(above, frame.maxY());
        for (const auto& child : view->subviews())
            visit(child);
    };
    visit(root);
    EXPECT_NEAR(listFrame.minY(), above, 0.5) << list->className() << " begins at " << listFrame.minY();
}

TEST_F(Journeys, EveryScreenUnderTheHeaderBeginsWhereItsBackgroundEnds) {
    using namespace lvt;
    static constexpr UIKit::CGPoint searchButton{345, 42};
    struct Screen {
        std::string name;
        std::function<void()> open;
        bool signedIn = false;       // opened once signed in
        bool chooser = false;        // its "Chỉnh sửa" opens the song chooser
        std::string loaded = {};     // what it shows once its list has come
        std::string playlist = {};   // its row that opens a playlist's page
        bool makesPlaylist = false;  // `playlist` is made on the device first, by its "Tạo playlist"
    };
    // The menu's row that reads `row` (the `nth` of those that do), scrolled to first when `furtherDown`.
    const auto fromTheMenu = [this](std::string row, int nth = 1, bool furtherDown = false) {
        return [this, row, nth, furtherDown] {
            tapAt(menuButton);
            settle();
            if (furtherDown) {
                ScreenActions::scroll({125, 400}, {0, 300});  // the menu's last rows
                settle();
            }
            std::vector<std::shared_ptr<UIKit::UILabel>> labels;
            const std::function<void(const std::shared_ptr<UIKit::UIView>&)> collect = [&](const auto& view) {
                if (auto label = std::dynamic_pointer_cast<UIKit::UILabel>(view);
                    label && label->text() == row)
                    labels.push_back(label);
                for (const auto& child : view->subviews())
                    collect(child);
            };
            collect(window());
            ASSERT_GE(labels.size(), static_cast<std::size_t>(nth)) << row;
            tapAt(UIKit::TouchInjector::centerInWindow(labels[static_cast<std::size_t>(nth - 1)]));
            settle();
        };
    };
    const std::vector<Screen> screens{
        {"home", [] {}},
        {"search",
         [this] {
             tapAt(searchButton);
             settle();
         }},
        {"sign-in", fromTheMenu("Đăng nhập")},
        {"recent-songs", fromTheMenu("Bài hát vừa nghe"), false, true},
        {"songs-on-the-device", fromTheMenu("Nhạc trong máy"), false, true},
        {"offline-playlists", fromTheMenu("Playlist", 2), false, false, "", "Nhạc Đi Đường", true},
        {"downloads", fromTheMenu("Đang tải")},
        {"charts", fromTheMenu("Bảng Xếp Hạng")},
        {"video-clips", fromTheMenu("Video Clip")},
        {"online-playlists", fromTheMenu("Playlist"), true, false, "Nhạc Chill Cuối Tuần",
         "Nhạc Chill Cuối Tuần"},
        {"favourites", fromTheMenu("Bài hát yêu thích"), true, true, "Hồng Nhan"},
        {"genre-au-my", fromTheMenu("Âu Mỹ", 1, true)},
        {"genre-chau-a", fromTheMenu("Châu Á", 1, true)},
        {"settings", fromTheMenu("Cài đặt", 1, true)},
        {"about", fromTheMenu("Giới thiệu", 1, true)},
    };
    ASSERT_TRUE(waitFor([&] { return shows("Lạc Trôi"); }, "the home page"));
    auto navigation = AppDelegate::shared()->rootViewController;
    auto home = navigation->topViewController();
    for (const auto& screen : screens) {
        SCOPED_TRACE(screen.name);
        if (screen.signedIn && !GlobalEntity::currentUser()) {
            tapAt(menuButton);
            settle();
            ScreenActions::scroll({125, 300}, {0, -300});  // the menu's first rows
            settle();
            tapLabel("Đăng nhập");
            signInWithTheTestAccount();
            AppDelegate::shared()->sideDrawerController()->hideLeftView(false);
            settle();
            while (navigation->topViewController() != home && ScreenActions::goBack())
                settle();
            ASSERT_EQ(navigation->topViewController(), home);
        }
        screen.open();
        auto top = navigation->topViewController();
        ASSERT_TRUE(top && top->isViewLoaded());
        EXPECT_EQ(top == home, screen.name == "home");
        if (!screen.loaded.empty()) {
            ASSERT_TRUE(waitFor([&] { return shows(screen.loaded); }, screen.name + "' list"));
        }
        settle(2);
        step(screen.name);
        EXPECT_EQ(lvt::testing::viewsDrawnWhereNoTouchReaches(window()), std::vector<std::string>{});
        const auto bar = navigation->navigationBar();
        ASSERT_FALSE(bar->isHidden());
        const auto background = bar->backgroundView();
        const UIKit::CGFloat headerBottom = background->convertRectTo(background->bounds(), nullptr).maxY();
        EXPECT_DOUBLE_EQ(headerBottom, 70);
        std::vector<std::shared_ptr<UIKit::UIView>> content{top->view()};
        for (const auto& view : top->view()->subviews())
            if (!view->isHidden())
                content.push_back(view);
        for (const auto& view : content)
            EXPECT_GE(view->convertRectTo(view->bounds(), nullptr).minY(), headerBottom) << view->className();
        expectTheListRightUnderWhatIsAboveIt(top->view(), headerBottom);
        if (screen.chooser) {
            // The chooser lies over the whole window, its title row at its top.
            auto library = std::dynamic_pointer_cast<SongInDeviceViewController>(top);
            ASSERT_TRUE(library && library->parentPlaylistTabViewController);
            tap("Chỉnh sửa");
            settle();
            auto chooser = std::dynamic_pointer_cast<PopupRemoveMultipleSongViewController>(
                library->parentPlaylistTabViewController->presentedViewController());
            ASSERT_TRUE(chooser);
            step(screen.name + "-chooser");
            EXPECT_EQ(lvt::testing::viewsDrawnWhereNoTouchReaches(window()), std::vector<std::string>{});
            expectTheListRightUnderWhatIsAboveIt(chooser->view(), 0);
            tap("Quay lại");
            settle();
            ASSERT_FALSE(library->parentPlaylistTabViewController->presentedViewController());
        }
        if (screen.makesPlaylist) {
            tapLabel("Tạo playlist");
            tapLabel("Nhập tên playlist");
            type(screen.playlist);
            tapLabel("OK");
            settle();
        }
        if (!screen.playlist.empty()) {
            // The playlist's page, and its chooser of songs to add, whose search field shows for an online
            // playlist's.
            ASSERT_TRUE(waitFor([&] { return shows(screen.playlist); }, "the playlist's row"));
            tap(screen.playlist);
            settle(2);
            auto page =
                std::dynamic_pointer_cast<DetailPlaylistViewController>(navigation->topViewController());
            ASSERT_TRUE(page);
            if (!screen.makesPlaylist) {
                ASSERT_TRUE(waitFor([&] { return !page->songEntityArray.empty(); }, "the playlist's songs"));
            }
            settle(2);
            step(screen.name + "-playlist");
            EXPECT_EQ(lvt::testing::viewsDrawnWhereNoTouchReaches(window()), std::vector<std::string>{});
            expectTheListRightUnderWhatIsAboveIt(page->view(), headerBottom);
            tap("Thêm bài hát");
            settle();
            auto chooser = std::dynamic_pointer_cast<PopupRemoveMultipleSongViewController>(
                page->presentedViewController());
            ASSERT_TRUE(chooser);
            EXPECT_EQ(chooser->txtSearch.lock()->isHidden(), screen.makesPlaylist);
            step(screen.name + "-playlist-chooser");
            expectTheListRightUnderWhatIsAboveIt(chooser->view(), 0);
            tap("Quay lại");
            settle();
            ASSERT_TRUE(ScreenActions::goBack());
            settle();
            ASSERT_EQ(navigation->topViewController(), top);
        }
        if (top != home) {
            ASSERT_TRUE(ScreenActions::goBack());
            settle();
            ASSERT_EQ(navigation->topViewController(), home);
        }
    }
}

// Journeys against the odd replies a real service sends now and then, served over the sample catalogue.
class OddReplyJourneys : public Journeys {
  protected:
    void SetUp() override {
        Journeys::SetUp();
        lvt::testing::serveOddReplies(*stub);
    }

    // The texts of the labels on the screen.
    static void labelTexts(const std::shared_ptr<UIKit::UIView>& root, std::vector<std::string>& texts) {
        if (root->isHidden())
            return;
        if (auto label = std::dynamic_pointer_cast<UIKit::UILabel>(root))
            texts.push_back(label->text().value_or(""));
        for (const auto& child : root->subviews())
            labelTexts(child, texts);
    }

    // Scrolls the list under `point` by `delta` and checks that the window's picture above `bottom` (the
    // header and tab strip over the list) is the same as before: the rows stay inside their list.
    void scrollKeepingTheTopAsItWas(UIKit::CGPoint point, UIKit::CGFloat delta, UIKit::CGFloat bottom) {
        const auto before = lvt::WindowPicture::paint(*window(), 1);
        ASSERT_TRUE(lvt::ScreenActions::scroll(point, {0, delta}));
        settle();
        const auto after = lvt::WindowPicture::paint(*window(), 1);
        int changed = 0;
        for (int y = 0; y < static_cast<int>(bottom); ++y) {
            for (int x = 0; x < static_cast<int>(before->width()); ++x)
                changed += before->pixel(x, y) == after->pixel(x, y) ? 0 : 1;
        }
        EXPECT_EQ(changed, 0) << "pixels above y " << bottom << " changed by the scroll";
    }
};

// A charts reply with some odd charts shows the charts it could read. The scrolled rows stay under the
// header and the tab strip, and view counts that are no number ("NaN", "1e400") show nothing.
TEST_F(OddReplyJourneys, PartlyOddChartsShowTheChartsThatCanBeRead) {
    lvt::testing::answerWithoutPrerollAds(*stub);
    tapAt(menuButton);
    settle();
    tapLabel("Bảng Xếp Hạng");
    ASSERT_TRUE(waitFor(
        [&] {
            settle(0.1);
            return shows("Bài Hát Lạ");
        },
        "the readable charts"));
    settle();
    EXPECT_TRUE(shows("BXH Việt Nam"));
    EXPECT_TRUE(shows("BXH Âu Mỹ"));
    EXPECT_FALSE(find<lvt::CheckConnectView>(window())) << "the failure view is for unreadable replies";
    step("charts");

    auto strip = find<TabStrip::ButtonBarView>(window());
    ASSERT_TRUE(strip);
    scrollKeepingTheTopAsItWas({187, 500}, 150, strip->convertRectTo(strip->bounds(), nullptr).maxY());
    step("charts-scrolled");

    tapLabel("Video BXH Việt Nam");
    ASSERT_TRUE(waitFor(
        [&] {
            settle(0.1);
            return shows("Lượt xem quá lớn");
        },
        "the chart's videos"));
    std::vector<std::string> texts;
    labelTexts(window(), texts);
    for (const auto& text : texts) {
        for (const char* odd : {"nan", "inf", "NaN", "1e400"})
            EXPECT_EQ(text.find(odd), std::string::npos) << text;
    }
    step("chart-videos");
}

// An artist whose pictures cannot be shown, opened after one whose pictures could, shows the
// placeholders in the player's artist header.
TEST_F(OddReplyJourneys, AnArtistWithUnusablePicturesAfterOneWithGoodOnes) {
    lvt::testing::answerWithoutPrerollAds(*stub);
    auto app = lvt::AppDelegate::shared();
    auto openArtist = [&](const std::string& query, const std::string& artist, const std::string& name) {
        tapAt(UIKit::TouchInjector::centerInWindow(app->mainViewController->homeNavBar->btnSearch.lock()));
        settle(1);
        type(query);
        auto search = std::dynamic_pointer_cast<lvt::SearchViewController>(
            app->rootViewController->topViewController());
        ASSERT_TRUE(search);
        // The artist's row, not a song of the artist's.
        const auto artistRow = [&] {
            auto table = search->groups()[3].table.lock();
            return table ? labelPoint(table, artist) : UIKit::CGPoint{-1, -1};
        };
        ASSERT_TRUE(waitFor(
            [&] {
                settle(0.1);
                return artistRow().x >= 0;
            },
            "the artist among the suggestions"));
        step(name + "-search");
        tapAt(artistRow());
        settle();
        auto player = std::dynamic_pointer_cast<lvt::PlayerMp3ViewController>(
            lvt::BaseViewController::sharedPlayerMp3());
        ASSERT_TRUE(player);
        ASSERT_TRUE(waitFor(
            [&] {
                settle(0.1);
                auto queue = player->tabPlaylistViewController;
                auto header = queue ? queue->artistName.lock() : nullptr;
                return player->isShowPlayerMp3 && header && header->text() == artist;
            },
            "the artist's header"));
        settle(2);
    };
    auto player =
        std::dynamic_pointer_cast<lvt::PlayerMp3ViewController>(lvt::BaseViewController::sharedPlayerMp3());
    ASSERT_TRUE(player);
    const auto placeholder = lvt::Constants::defaultSongImage();

    openArtist("Sơn Tùng", "Sơn Tùng M-TP", "good-pictures");
    auto queue = player->tabPlaylistViewController;
    ASSERT_TRUE(waitFor(
        [&] {
            settle(0.1);
            return queue->artistAvatar.lock()->image() != placeholder &&
                   queue->artistCover.lock()->image() != placeholder;
        },
        "the first artist's pictures"));
    player->parentTabViewController->moveToViewController(0, false);
    settle();
    step("artist-with-pictures");
    tapAt(UIKit::TouchInjector::centerInWindow(player->btnClosePlayerMp3TouchUpInside.lock()));
    settle(1);
    lvt::ScreenActions::goBack();
    settle(1);

    openArtist("Nghệ Sĩ Lạ", "Nghệ Sĩ Lạ", "unusable-pictures");
    settle(2);
    EXPECT_EQ(queue->artistAvatar.lock()->image(), placeholder);
    EXPECT_EQ(queue->artistCover.lock()->image(), placeholder);
    player->parentTabViewController->moveToViewController(0, false);
    settle();
    step("artist-without-pictures");
}

// A playlist of 2,000 songs: the last rows show their whole numbers, and the rows scroll under the
// playlist's header without covering it.
TEST_F(OddReplyJourneys, APlaylistOfTwoThousandSongs) {
    tapAt(menuButton);
    settle();
    tapLabel("Đăng nhập");
    signInWithTheTestAccount();
    tapLabel("Playlist");
    ASSERT_TRUE(waitFor(
        [&] {
            settle(0.1);
            return shows("Hai Nghìn Bài Hát");
        },
        "the user's playlists"));
    step("playlists");
    tapLabel("Hai Nghìn Bài Hát");
    ASSERT_TRUE(waitFor(
        [&] {
            settle(0.1);
            return shows("2000 bài hát") && shows("Bài hát số 1");
        },
        "the playlist's songs"));
    step("playlist");
    // The count's row begins where the header's background ends, with no blank band between them.
    auto count = find<UIKit::UILabel>(window(), [](UIKit::UILabel& l) { return l.text() == "2000 bài hát"; });
    ASSERT_TRUE(count && count->superview());
    const auto header = lvt::AppDelegate::shared()->rootViewController->navigationBar()->backgroundView();
    EXPECT_DOUBLE_EQ(count->superview()->convertRectTo(count->superview()->bounds(), nullptr).minY(),
                     header->convertRectTo(header->bounds(), nullptr).maxY());

    auto table = find<UIKit::UITableView>(
        window(), [](UIKit::UITableView& t) { return t.numberOfRowsInSection(0) == 2000; });
    ASSERT_TRUE(table);
    const auto top = table->convertRectTo(table->bounds(), nullptr).minY();
    scrollKeepingTheTopAsItWas({187, top + 200}, 300, top);
    ASSERT_TRUE(lvt::ScreenActions::scroll({187, top + 200}, {0, 200000}));
    settle();
    EXPECT_TRUE(shows("Bài hát số 2000"));
    auto number = find<UIKit::UILabel>(window(), [](UIKit::UILabel& l) { return l.text() == "1994"; });
    ASSERT_TRUE(number);
    EXPECT_LE(number->intrinsicContentSize().width, number->bounds().width()) << "the number is cut";
    step("playlist-end");
}

// The pixels of `a` and `b` that differ in the rectangle from (0, 0) to (width, height) points.
int differingPixels(const CoreGraphics::CGImage& a, const CoreGraphics::CGImage& b, int width, int height) {
    int differing = 0;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x)
            differing += a.pixel(x, y) == b.pixel(x, y) ? 0 : 1;
    }
    return differing;
}

// The menu opened while the pager shows its second page (moved there by a touch on its title) is drawn
// above every page: with the pages hidden, the menu's part of the picture is the same.
TEST_F(Journeys, TheMenuOverTheSecondPageIsDrawnAboveThePages) {
    using namespace lvt;
    ASSERT_TRUE(waitFor([&] { return shows("Lạc Trôi"); }, "the home page"));
    auto strip = find<TabStrip::ButtonBarView>(window());
    ASSERT_TRUE(strip && strip->cell(1));
    tapAt(UIKit::TouchInjector::centerInWindow(strip->cell(1)));
    ASSERT_TRUE(waitFor(
        [&] {
            settle(0.1);
            return labelPoint(window(), "Nhạc Trẻ Hot").x >= 0;
        },
        "the topic page"));
    step("topic-page");
    tapAt(menuButton);
    settle();
    auto drawer = SideDrawer::sideMenuController(*window()->rootViewController());
    ASSERT_TRUE(drawer && drawer->isLeftViewVisible());
    step("menu-over-topic-page");

    const auto withPages = WindowPicture::paint(*window(), 1);
    auto pages = drawer->rootViewController()->view();
    pages->setHidden(true);
    const auto alone = WindowPicture::paint(*window(), 1);
    pages->setHidden(false);
    EXPECT_EQ(
        differingPixels(*withPages, *alone, static_cast<int>(drawer->leftViewWidth()), withPages->height()),
        0)
        << "the pages show through the menu";
}

// The menu's Video Clip: its first page lists this year's videos and a tapped one plays in the video
// player with the page's list; a touch on the title "Video mới" lists the new ones, and a tapped one
// plays alone.
TEST_F(Journeys, AVideoClipFromTheMenuPlays) {
    using namespace lvt;
    ASSERT_TRUE(waitFor([&] { return shows("Lạc Trôi"); }, "the home page"));
    tapAt(menuButton);
    settle();
    tapLabel("Video Clip");
    auto navigation = AppDelegate::shared()->rootViewController;
    auto category = std::dynamic_pointer_cast<CategoryViewController>(navigation->topViewController());
    ASSERT_TRUE(category);
    const auto rows = [&](std::size_t page) {
        auto list = std::dynamic_pointer_cast<TabSongViewController>(category->tabViewController.at(page));
        return list ? list->songEntityArray.size() : 0u;
    };
    ASSERT_TRUE(waitFor(
        [&] {
            settle(0.1);
            return rows(0) == 4 && shows("Hồng Nhan");
        },
        "this year's videos"));
    step("video-clips");

    // The video player on top, playing `id`.
    const auto playing = [&](const std::string& id) -> std::shared_ptr<PlayerVideoViewController> {
        std::shared_ptr<PlayerVideoViewController> video;
        const bool plays = waitFor(
            [&] {
                settle(0.1);
                video = std::dynamic_pointer_cast<PlayerVideoViewController>(navigation->topViewController());
                auto overlay = video ? video->playerControlView : nullptr;
                return overlay && overlay->songEntityPlay && overlay->songEntityPlay->musicId == id &&
                       overlay->playerVideo && overlay->playerVideo->rate() != 0;
            },
            "video " + id + " playing");
        return plays ? video : nullptr;
    };
    tap("Lạc Trôi");
    auto first = playing("1000123");
    ASSERT_TRUE(first);
    EXPECT_EQ(first->trackList.size(), 4u) << "the page's videos";
    EXPECT_TRUE(shows("Sơn Tùng M-TP"));
    step("video-playing");

    ASSERT_TRUE(ScreenActions::goBack());
    settle();
    ASSERT_EQ(navigation->topViewController(), category);
    // Back from the player (which hid the navigation bar), the titles lie below the bar: a touch on
    // one moves to its page.
    tap("Video mới");
    ASSERT_TRUE(waitFor(
        [&] {
            settle(0.1);
            return rows(1) == 3;
        },
        "the new videos"));
    EXPECT_EQ(category->parentTabViewController->currentIndex(), 1);
    settle();
    step("new-videos");
    tap("Hồng Nhan");
    auto alone = playing("1000126");
    ASSERT_TRUE(alone);
    EXPECT_EQ(alone->trackList.size(), 1u) << "the video alone";
    step("new-video-playing");
}

// Without an answer from the service the home screen shows the no-connection view, whose reload button
// stands out; once the service answers, the button loads the home page.
class NoServiceJourneys : public Journeys {
  protected:
    lvt::DesktopApp::MakeDelegate appDelegate() override {
        lvt::stub::Fault silent;
        silent.dropConnection = true;
        stub->setFault("", "/api/home*", silent);
        return Journeys::appDelegate();
    }
};

TEST_F(NoServiceJourneys, TheNoConnectionViewShowsItsReloadButton) {
    using namespace lvt;
    ASSERT_TRUE(waitFor(
        [&] {
            settle(0.1);
            return find<CheckConnectView>(window()) != nullptr;
        },
        "the no-connection view"));
    settle();
    step("no-connection");
    auto view = find<CheckConnectView>(window());
    auto button = find<UIKit::UIButton>(view);
    ASSERT_TRUE(button);
    EXPECT_EQ(button->currentTitle(), "Thử lại");
    // The title's strokes show: a white title on the white view would leave every pixel alike.
    const auto picture = WindowPicture::paint(*window(), 1);
    const auto frame = button->convertRectTo(button->bounds(), nullptr);
    const auto background =
        picture->pixel(static_cast<int>(frame.minX()) - 4, static_cast<int>(frame.midY()));
    int unlike = 0;
    for (int y = static_cast<int>(frame.minY()); y < static_cast<int>(frame.maxY()); ++y) {
        for (int x = static_cast<int>(frame.minX()); x < static_cast<int>(frame.maxX()); ++x)
            unlike += picture->pixel(x, y) == background ? 0 : 1;
    }
    EXPECT_GT(unlike, 50) << "the button's title does not show on the view";

    stub->clearFaults();
    tapAt(UIKit::TouchInjector::centerInWindow(button));
    ASSERT_TRUE(waitFor(
        [&] {
            settle(0.1);
            return shows("Lạc Trôi");
        },
        "the home page"));
    EXPECT_FALSE(find<CheckConnectView>(window()));
    step("reloaded");
}

// Replies that cannot be read show the failure view with its retry, as a failed request does: home under
// an HTML error page sent as a reply, the charts under a garbage body. The retry loads each.
class UnreadableReplyJourneys : public Journeys {
  protected:
    void beforeLaunch() override {
        stub->setFault(
            "GET", "/api/home",
            lvt::stub::Fault::replaced(200, "<html><body><h1>502 Bad Gateway</h1></body></html>").only(1));
    }

    // Waits for the failure view of `screen`, checks that its retry shows, and pictures it.
    void expectTheFailureView(const lvt::BaseViewController& screen, const std::string& name) {
        ASSERT_TRUE(waitFor(
            [&] {
                settle(0.1);
                return screen.checkConnectView != nullptr;
            },
            "the failure view of " + name));
        settle();
        EXPECT_TRUE(shows("Kiểm tra kết nối internet"));
        EXPECT_TRUE(shows("Thử lại"));
        step(name + "-unreadable");
    }
};

TEST_F(UnreadableReplyJourneys, HomeAndChartsShowTheFailureViewWhoseRetryLoadsThem) {
    auto app = lvt::AppDelegate::shared();
    auto home = app->mainViewController;
    expectTheFailureView(*home, "home");
    tap("Thử lại");
    ASSERT_TRUE(waitFor(
        [&] {
            settle(0.1);
            return home->homeReply() && shows("Lạc Trôi") && shows("Sky Tour");
        },
        "the home page after the retry"));
    settle(2);
    EXPECT_FALSE(home->checkConnectView);
    step("home-after-retry");

    stub->setFault("GET", "/api/nhac-hot.html", lvt::stub::Fault::malformed().only(1));
    tapAt(menuButton);
    settle();
    tapLabel("Bảng Xếp Hạng");
    auto charts =
        std::dynamic_pointer_cast<lvt::BXHViewController>(app->rootViewController->topViewController());
    ASSERT_TRUE(charts);
    expectTheFailureView(*charts, "charts");
    tap("Thử lại");
    ASSERT_TRUE(waitFor(
        [&] {
            settle(0.1);
            return charts->chartsReply() && shows("Video BXH Việt Nam");
        },
        "the charts after the retry"));
    settle(2);
    EXPECT_FALSE(charts->checkConnectView);
    step("charts-after-retry");
}

// A person at the terminal browses, plays, pauses, downloads, searches, signs in and out by typed
// commands alone. Each command prints at most one screen (once it has settled), and an element keeps
// its number from one screen to the next while it stays on the screen.
TEST_F(Journeys, ATerminalRunPrintsOneScreenPerCommandWithSteadyNumbers) {
    using namespace lvt;
    lvt::testing::answerWithoutPrerollAds(*stub);
    std::ostringstream out;
    TerminalSession session(out);
    std::size_t commands = 0;
    // Looks at the screen as the terminal's loop would, while the clock moves on.
    const auto look = [&](double seconds) {
        settle(seconds);
        session.update();
    };
    // A command, the work it causes until `done`, and the screen it prints once it has settled.
    const auto command = [&](const std::string& line, const std::function<bool()>& done = {},
                             const std::string& what = {}) {
        SCOPED_TRACE(line);
        const auto before = out.str().size();
        ++commands;
        EXPECT_FALSE(session.execute(line).quit);
        Foundation::RunLoop::main().runUntilIdle();
        if (done) {
            EXPECT_TRUE(waitFor(
                [&] {
                    look(0.1);
                    return done();
                },
                what));
        }
        EXPECT_TRUE(waitFor(
            [&] {
                look(0.05);
                return !session.isScreenDue();
            },
            "the screen"));
        const auto answer = out.str().substr(before);
        for (const char* refusal : {"Nothing to touch", "There is no element", "has left the screen",
                                    "Unknown command", "reached nothing", "Nothing takes", "Nothing focused"})
            EXPECT_EQ(answer.find(refusal), std::string::npos) << answer;
    };
    const auto player = [] {
        return std::dynamic_pointer_cast<PlayerMp3ViewController>(BaseViewController::sharedPlayerMp3());
    };
    const auto playing = [&](AudioPlayerState::Kind kind) {
        auto p = player();
        return p && p->playerAudio && p->playerAudio->state().is(kind);
    };

    ASSERT_TRUE(waitFor(
        [&] {
            look(0.1);
            return shows("Lạc Trôi") && !session.isScreenDue();
        },
        "the home page"));
    command(
        "tap \"Lạc Trôi\"", [&] { return playing(AudioPlayerState::Kind::playing); }, "the song playing");
    waitForTheAdToEnd(*player());
    command(
        "tap \"Tạm dừng\"", [&] { return playing(AudioPlayerState::Kind::paused); }, "the song paused");
    command(
        "tap \"Tải về\"", [&] { return shows("Download 2 MP3 320kbps"); }, "the download sheet");
    command("tap \"Download 2 MP3 320kbps\"");
    command(
        "tap \"Tải về\"", [] { return !OfflineSongService::shared()->getDownloadedSongs().empty(); },
        "the song to be stored");
    command(
        "tap \"Đóng\"", [&] { return !player()->isShowPlayerMp3; }, "the player closed");
    command("tap \"Tìm kiếm\"");
    command(
        "type Sơn Tùng", [&] { return shows("Nghệ sĩ"); }, "the suggestions");
    command(
        "return", [&] { return shows("Artist") && shows("Em Của Ngày Hôm Qua"); }, "the results");
    command("back");
    command(
        "tap \"Menu\"", [&] { return shows("Đăng nhập"); }, "the menu");
    command("tap \"Đăng nhập\"");
    command("tap \"(Tên đăng nhập)\"");
    command("type thuhuong92");
    command("tap \"(Mật khẩu)\"");
    command("type matkhau-01");
    command(
        "return", [] { return GlobalEntity::currentUser() != nullptr; }, "the sign-in");
    command("wait 3");
    command(
        "tap \"Menu\"", [&] { return shows("Thu Hương"); }, "the signed-in menu");
    // The sign-out row is at the top of the menu: a scroll away and back leaves the rows their numbers.
    command("scroll 300");
    command("scroll -300");
    command(
        "tap \"Đăng xuất\"", [] { return !GlobalEntity::currentUser(); }, "the sign-out");

    const auto printed = out.str();
    std::ofstream(outputFolder() / "terminal.txt") << printed;
    const auto screens = lvt::testing::printedScreens(printed);
    EXPECT_LE(screens.size(), commands + 1) << "more than one screen for a command";
    EXPECT_GE(screens.size(), commands / 2) << "commands that changed the screen printed nothing";
    lvt::testing::expectStableNumbers(screens);
}

// Before any song no mini player shows: the home's rows reach down to the window's bottom, and the row
// drawn lowest on the first screen ("Người Lạ Ơi", in its last 50 points) is numbered and plays when tapped.
TEST_F(Journeys, TheHomesLowestRowBeforeAnySongIsNumberedAndPlays) {
    using namespace lvt;
    lvt::testing::answerWithoutPrerollAds(*stub);
    std::ostringstream out;
    TerminalSession session(out);
    ASSERT_TRUE(waitFor(
        [&] {
            settle(0.1);
            session.update();
            return shows("Người Lạ Ơi") && !session.isScreenDue();
        },
        "the home page"));
    auto row = ScreenDump(window()).elementWithText("Người Lạ Ơi");
    ASSERT_TRUE(row);
    const auto frame = row->convertRectTo(row->bounds(), nullptr);
    EXPECT_GT(frame.maxY(), window()->bounds().maxY() - 50) << "the row is drawn in the window's last points";
    const auto screens = lvt::testing::printedScreens(out.str());
    ASSERT_FALSE(screens.empty());
    const auto& elements = screens.back().elements;
    EXPECT_TRUE(std::any_of(elements.begin(), elements.end(), [](const auto& element) {
        return element.second.className == "SongTypeOneTableViewCell" && element.second.text == "Người Lạ Ơi";
    })) << "the row is numbered";
    EXPECT_EQ(lvt::testing::viewsDrawnWhereNoTouchReaches(window()), std::vector<std::string>{});

    const auto before = out.str().size();
    EXPECT_FALSE(session.execute("tap \"Người Lạ Ơi\"").quit);
    EXPECT_EQ(out.str().find("Nothing to touch", before), std::string::npos) << out.str().substr(before);
    const auto player = [] {
        return std::dynamic_pointer_cast<PlayerMp3ViewController>(BaseViewController::sharedPlayerMp3());
    };
    ASSERT_TRUE(waitFor(
        [&] {
            settle(0.1);
            auto p = player();
            return p && p->playerAudio && p->playerAudio->state().is(AudioPlayerState::Kind::playing);
        },
        "the song playing"));
    EXPECT_EQ(player()->songListenEntity->data->music->musicTitle, "Người Lạ Ơi");
}

// The harness itself, on the screen the app shows for now: touches at screen points, typing, and a
// record of every step.
TEST_F(SampleJourneys, TheHarnessDrivesTheScreenAndRecordsEachStep) {
    step("start");
    ASSERT_TRUE(shows("Bài hát 1"));
    tap("Bài hát 2");
    EXPECT_TRUE(shows("Đang phát: Bài hát 2"));
    step("row-tapped");
    tapAt({180, 82});  // the search field
    type("Mỹ Tâm", true);
    EXPECT_TRUE(shows("Tìm: Mỹ Tâm"));
    step("searched");
    EXPECT_TRUE(std::filesystem::exists(outputFolder() / "01-start.txt"));
    EXPECT_TRUE(std::filesystem::exists(outputFolder() / "03-searched.txt"));
}

}  // namespace

// An album whose list holds one song first, in the middle and last, played from its tile: each track
// plays to its end and the next starts, to the fourth, with the queue page marking the row that plays.
TEST_F(Journeys, AnAlbumHoldingASongThreeTimesPlaysToItsFourthTrack) {
    using namespace lvt;
    lvt::testing::answerWithoutPrerollAds(*stub);
    // Songs of a second (while they play, the waits move the clock no faster than real time), each with its
    // own listen reply.
    const std::string file = "media/one-second.mp3";
    stub->addRoute(
        stub::Route::withBody("GET", "/" + file, lvt::testing::readFixture(file), 200, "audio/mpeg"));
    auto record = [&](const std::string& id, const std::string& title) {
        return Json{{"music_id", id},
                    {"music_title", title},
                    {"music_artist", "Ban Nhạc Lặp"},
                    {"file_urls", {{{"url", stub->baseUrl() + file + "?bai=" + id}, {"label", "128kbps"}}}}};
    };
    const std::vector<std::pair<std::string, std::string>> songs = {{"6001", "Bài Mở Đầu"},
                                                                    {"6002", "Bài Giữa"},
                                                                    {"6001", "Bài Mở Đầu"},
                                                                    {"6003", "Bài Cuối"},
                                                                    {"6001", "Bài Mở Đầu"}};
    Json playlist = Json::array();
    for (const auto& [id, title] : songs)
        playlist.push_back(record(id, title));
    for (const auto& [id, title] : songs) {
        stub::Route route = stub::Route::withBody(
            "*", "/api/listen_info_music",
            Json{{"code", 200}, {"message", ""}, {"data", {{"music", record(id, title)}}}}.dump());
        route.query = {{"music_id", id + "type=music"}};
        stub->addRoute(route);
    }
    stub->addRoute(stub::Route::withBody(
        "POST", "/api/nghe-album_info_id",
        Json{{"code", 200}, {"data", {{"music", record("6001", "Bài Mở Đầu")}, {"playlist", playlist}}}}
            .dump()));

    ASSERT_TRUE(waitFor([&] { return shows("Sky Tour"); }, "the album's tile"));
    tap("Sky Tour");
    auto player = std::dynamic_pointer_cast<PlayerMp3ViewController>(BaseViewController::sharedPlayerMp3());
    ASSERT_TRUE(player);
    int track = 0;
    for (const auto& [place, title] : std::vector<std::pair<int, std::string>>{
             {0, "Bài Mở Đầu"}, {1, "Bài Giữa"}, {2, "Bài Mở Đầu"}, {3, "Bài Cuối"}}) {
        ++track;
        SCOPED_TRACE("track " + std::to_string(track));
        ASSERT_TRUE(waitFor(
            [&] {
                settle(0.1);
                auto name = player->lblSongName.lock();
                return name && name->text() == title && player->indexPlaying == place &&
                       player->playerAudio->state().is(AudioPlayerState::Kind::playing);
            },
            title + " playing at place " + std::to_string(place)));
        for (std::size_t i = 0; i < player->track_list.size(); ++i)
            EXPECT_EQ(player->track_list[i]->isPlay, static_cast<int>(i) == place) << "row " << i;
        step("track-" + std::to_string(track));
    }
    player->parentTabViewController->moveToViewController(0, false);
    settle(0.5);
    EXPECT_EQ(player->track_list.size(), 5u);
    EXPECT_TRUE(shows("Bài Cuối"));
    step("queue-at-the-fourth-track");
}

// From the home, a song and "next" five times: six songs of the catalogue, each another, though each
// song's suggestions start with the one the listener came from.
TEST_F(Journeys, ATapAndFiveNextsFromTheHomePlaySixDifferentSongs) {
    using namespace lvt;
    lvt::testing::answerWithoutPrerollAds(*stub);
    auto player = tapHomeRow("Lạc Trôi");
    ASSERT_TRUE(player);
    std::vector<std::string> played;
    for (int move = 0; move <= 5; ++move) {
        SCOPED_TRACE("move " + std::to_string(move));
        ASSERT_TRUE(waitFor(
            [&] {
                settle(0.1);
                auto title = player->lblSongName.lock()->text().value_or("");
                return player->isShowPlayerMp3 &&
                       std::find(played.begin(), played.end(), title) == played.end() &&
                       player->playerAudio->state().is(AudioPlayerState::Kind::playing);
            },
            "another song playing"))
            << ::testing::PrintToString(played);
        played.push_back(player->lblSongName.lock()->text().value_or(""));
        step("song-" + std::to_string(move + 1));
        if (move < 5)
            tapAt(UIKit::TouchInjector::centerInWindow(player->btnNext.lock()));
    }
    EXPECT_EQ(played, (std::vector<std::string>{"Lạc Trôi", "Em Của Ngày Hôm Qua", "Người Lạ Ơi", "Hồng Nhan",
                                                "Bạc Phận", "Có Chắc Yêu Là Đây"}));
}

// A song whose file the service refuses: the listener reads that it cannot be played, the player waits
// with its play button, and "next" plays the next song of the queue.
TEST_F(Journeys, ASongWhoseFileIsRefusedIsToldAndTheNextOnePlays) {
    using namespace lvt;
    lvt::testing::answerWithoutPrerollAds(*stub);
    stub->setFault("GET", "/media-host/mp3/1000123/*", stub::Fault::withStatus(403));
    Foundation::LogCapture log;
    auto player = tapHomeRow("Lạc Trôi");
    ASSERT_TRUE(player);
    ASSERT_TRUE(waitFor(
        [&] {
            settle(0.1);
            return player->isShowPlayerMp3 && shows("Không thể phát được bài hát này");
        },
        "the message"));
    EXPECT_TRUE(player->playerAudio->state().is(AudioPlayerState::Kind::failed));
    EXPECT_TRUE(log.contains("cannot be played: The server answered with status 403")) << log.text();
    EXPECT_EQ(player->lblSongName.lock()->text(), "Lạc Trôi");
    step("refused");

    tapAt(UIKit::TouchInjector::centerInWindow(player->btnNext.lock()));
    ASSERT_TRUE(waitFor(
        [&] {
            settle(0.1);
            return player->lblSongName.lock()->text() == "Em Của Ngày Hôm Qua" &&
                   player->playerAudio->state().is(AudioPlayerState::Kind::playing);
        },
        "the next song playing"));
    step("next-song");
}

// The about page from the menu: once its page came, the page's first words are drawn at the top of the
// area below the header, as the same words alone are drawn in a web view of that size.
class AboutPageJourneys : public Journeys {
  protected:
    std::shared_ptr<UIKit::UIWebView> openTheAboutPage() {
        if (!waitFor([&] { return shows("Lạc Trôi"); }, "the home page"))
            return nullptr;
        tapAt(menuButton);
        settle();
        lvt::ScreenActions::scroll({125, 400}, {0, 300});  // the menu's last rows
        settle();
        tapLabel("Giới thiệu");
        auto about = std::dynamic_pointer_cast<lvt::IntroduceViewController>(
            lvt::AppDelegate::shared()->rootViewController->topViewController());
        auto web = about ? about->pageView() : nullptr;
        if (!web || !waitFor(
                        [&] {
                            settle(0.1);
                            return web->pageSource().has_value() && !web->isLoading();
                        },
                        "the about page"))
            return nullptr;
        settle();
        return web;
    }

    // Pixels of the window's picture (scale 1) in the top `height` points of `web` that differ from a
    // web view of its size showing `firstWords` alone; -1 when the area is blank. Nothing else (the
    // header's background) lies over the page.
    int differenceFromFirstWords(const UIKit::UIWebView& web, const std::string& firstWords, int height) {
        const auto picture = lvt::WindowPicture::paint(*window(), 1);
        const auto area = web.convertRectTo(web.bounds(), nullptr);
        auto alone = UIKit::make<UIKit::UIWebView>(UIKit::CGRect{{0, 0}, area.size});
        auto frame = UIKit::make<UIKit::UIWindow>(UIKit::CGRect{{0, 0}, area.size});
        frame->addSubview(alone);
        alone->loadHTMLString(firstWords, std::nullopt);
        frame->layoutIfNeeded();
        const auto expected = frame->snapshot(1);
        const int left = static_cast<int>(area.minX()), top = static_cast<int>(area.minY());
        int differing = 0;
        bool blank = true;
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < static_cast<int>(area.width()); ++x) {
                const auto shown = picture->pixel(left + x, top + y);
                blank = blank && shown == picture->pixel(left, top);
                differing += shown == expected->pixel(x, y) ? 0 : 1;
            }
        }
        return blank ? -1 : differing;
    }
};

TEST_F(AboutPageJourneys, TheAboutPageShowsItsFirstWords) {
    auto web = openTheAboutPage();
    ASSERT_TRUE(web);
    step("about-page");
    EXPECT_EQ(web->pageText().rfind("Lyravontel", 0), 0u) << web->pageText();
    EXPECT_EQ(differenceFromFirstWords(*web, "<h1>Lyravontel</h1>", 70), 0);
}

// An about page with a link: a tap on the link's words opens its address (read against the page's)
// outside the app and leaves the page as it was; a tap on the page's other words opens nothing.
class AboutPageWithALinkJourneys : public AboutPageJourneys {
  protected:
    void beforeLaunch() override {
        stub->addRoute(lvt::stub::Route::withBody("GET", "/app/gioithieu.php",
                                                  "<h1>Lyravontel</h1><p>Nghe nhạc mọi lúc, mọi "
                                                  "nơi.</p><p><a href=\"lien-he.html\">Liên hệ</a></p>",
                                                  200, "text/html"));
    }

    // The centre of the ink in the window's picture over `web` that `take` picks first, from the top.
    UIKit::CGPoint inkOver(const UIKit::UIWebView& web,
                           const std::function<bool(const CoreGraphics::CGColor&)>& take) {
        const auto picture = lvt::WindowPicture::paint(*window(), 1);
        const auto area = web.convertRectTo(web.bounds(), nullptr);
        std::optional<UIKit::CGRect> box;
        for (int y = static_cast<int>(area.minY()); y < static_cast<int>(area.maxY()); ++y)
            for (int x = static_cast<int>(area.minX()); x < static_cast<int>(area.maxX()); ++x)
                if (take(picture->pixel(x, y))) {
                    const UIKit::CGRect pixel{static_cast<double>(x), static_cast<double>(y), 1, 1};
                    if (box && y > box->maxY() + 3)
                        return {box->midX(), box->midY()};
                    box = box ? box->unionWith(pixel) : pixel;
                }
        return box ? UIKit::CGPoint{box->midX(), box->midY()} : UIKit::CGPoint{-1, -1};
    }
    static bool linkInk(const CoreGraphics::CGColor& c) { return c.blue - c.red > 0.25; }
    static bool wordInk(const CoreGraphics::CGColor& c) {
        return c.red + c.green + c.blue < 1.5 && !linkInk(c);
    }
};

TEST_F(AboutPageWithALinkJourneys, ATappedLinkOpensOutsideAndThePageStays) {
    auto web = openTheAboutPage();
    ASSERT_TRUE(web);
    step("about-page-with-a-link");
    auto& application = UIKit::UIApplication::shared();
    const auto opened = application.openedURLs();
    const auto about = lvt::AppDelegate::shared()->rootViewController->topViewController();
    const auto before = lvt::WindowPicture::paint(*window(), 1);
    // The page's own link is never asked of the service (other screens' requests may still come in).
    const auto linkRequests = [&] {
        const auto all = stub->requests();
        return std::count_if(all.begin(), all.end(),
                             [](const auto& r) { return r.path.find("lien-he") != std::string::npos; });
    };

    const auto words = inkOver(*web, wordInk);
    ASSERT_GE(words.x, 0);
    tapAt(words);
    settle();
    EXPECT_EQ(application.openedURLs(), opened) << "a tap on the heading";

    const auto link = inkOver(*web, linkInk);
    ASSERT_GE(link.x, 0);
    tapAt(link);
    settle();
    step("link-tapped");
    auto expected = opened;
    expected.push_back(lvt::ConstantsJson::staticHost() + "app/lien-he.html");
    EXPECT_EQ(application.openedURLs(), expected);
    EXPECT_EQ(lvt::AppDelegate::shared()->rootViewController->topViewController(), about);
    EXPECT_FALSE(web->isLoading());
    EXPECT_EQ(linkRequests(), 0);
    const auto after = lvt::WindowPicture::paint(*window(), 1);
    int differing = 0;
    for (int y = 0; y < after->height(); ++y)
        for (int x = 0; x < after->width(); ++x)
            differing += after->pixel(x, y) == before->pixel(x, y) ? 0 : 1;
    EXPECT_EQ(differing, 0);
}

// A page the static host does not have: its reply's text, as the host's own "not found" page says it.
class MissingAboutPageJourneys : public AboutPageJourneys {
  protected:
    void beforeLaunch() override {
        stub->addRoute(
            lvt::stub::Route::withBody("GET", "/app/gioithieu.php", "Not Found", 404, "text/plain"));
    }
};

TEST_F(MissingAboutPageJourneys, AMissingAboutPageShowsTheHostsAnswer) {
    auto web = openTheAboutPage();
    ASSERT_TRUE(web);
    step("missing-about-page");
    EXPECT_EQ(web->statusCode(), 404);
    EXPECT_EQ(differenceFromFirstWords(*web, "Not Found", 50), 0);
}

namespace {

// The journeys on a tablet's screen: every screen laid out for its width.
class TabletJourneys : public Journeys {
  protected:
    void beforeLaunch() override {
        UIKit::UIScreen::main().setSize({768, 1024});
        UIKit::UIDevice::current().setUserInterfaceIdiom(UIKit::UIUserInterfaceIdiom::pad);
        Journeys::beforeLaunch();
    }

    // What is laid out for a narrower screen in `root` and its views: a row as wide as the window whose
    // controls on its right (past its first third: not a leading check box or radio button) end short of
    // its right edge or past it, and a sheet or a bar as wide as the window whose buttons, side by side,
    // do. Each named with its class and where its controls end.
    static std::vector<std::string> laidOutNarrower(const std::shared_ptr<UIKit::UIView>& root) {
        using namespace UIKit;
        const CGFloat width = window()->bounds().width();
        constexpr CGFloat margin = 24;  // the most a right-hand control keeps from the edge
        std::vector<std::string> found;
        const std::function<void(const std::shared_ptr<UIView>&)> visit = [&](const auto& view) {
            if (view->isHidden())
                return;
            const bool row = std::dynamic_pointer_cast<UITableViewCell>(view) != nullptr;
            std::vector<CGRect> controls;
            const std::function<void(const std::shared_ptr<UIView>&)> collect = [&](const auto& v) {
                for (const auto& child : v->subviews()) {
                    if (child->isHidden())
                        continue;
                    if (std::dynamic_pointer_cast<UIControl>(child))
                        controls.push_back(child->convertRectTo(child->bounds(), view));
                    else if (row)
                        collect(child);
                }
            };
            collect(view);
            if (std::abs(view->bounds().width() - width) < 0.5 && controls.size() >= (row ? 1u : 2u)) {
                CGFloat right = 0;
                for (const auto& c : controls)
                    right = std::max(right, c.maxX());
                if ((right > width / 3 && right < width - margin) || right > width)
                    found.push_back(view->className() + " ends at " + std::to_string(right));
            }
            for (const auto& child : view->subviews())
                visit(child);
        };
        visit(root);
        return found;
    }
};

// On a tablet the home's rows, the song's sheets (its actions, its download qualities), the player with
// its queue and the settings' quality chooser keep their controls at the right edge of the tablet's width.
TEST_F(TabletJourneys, RowsSheetsAndThePlayerKeepTheirControlsAtTheRightEdge) {
    using namespace lvt;
    lvt::testing::answerWithoutPrerollAds(*stub);
    ASSERT_TRUE(waitFor([&] { return shows("Lạc Trôi"); }, "the home page"));
    settle();
    step("home");
    EXPECT_EQ(laidOutNarrower(window()), std::vector<std::string>{});

    auto row = ScreenDump(window()).elementWithText("Lạc Trôi");
    ASSERT_TRUE(row);
    auto more = find<UIKit::UIButton>(row);
    ASSERT_TRUE(more);
    const auto at = more->convertRectTo(more->bounds(), nullptr);
    tapAt({at.midX(), at.midY()});
    ASSERT_TRUE(waitFor(
        [&] {
            settle(0.1);
            return shows("Chia sẻ");
        },
        "the song's actions"));
    settle();
    step("actions");
    tapLabel("Tải về");
    ASSERT_TRUE(waitFor(
        [&] {
            settle(0.1);
            return shows("Download 1");
        },
        "the download sheet"));
    settle();
    step("download-sheet");
    EXPECT_EQ(laidOutNarrower(window()), std::vector<std::string>{});
    tapLabel("Huỷ");
    settle();

    auto player = tapHomeRow("Lạc Trôi");
    ASSERT_TRUE(player);
    ASSERT_TRUE(waitFor(
        [&] {
            settle(0.1);
            return player->isShowPlayerMp3 && shows("KAR");
        },
        "the player"));
    settle(2);
    step("player");
    EXPECT_EQ(laidOutNarrower(window()), std::vector<std::string>{});
    tapAt(UIKit::TouchInjector::centerInWindow(player->btnClosePlayerMp3TouchUpInside.lock()));
    settle(2);

    tapAt(menuButton);
    settle();
    tapLabel("Cài đặt");
    settle();
    auto quality = ScreenDump(window()).elementWithText("Chất lượng nhạc");
    ASSERT_TRUE(quality);
    tapAt(UIKit::TouchInjector::centerInWindow(quality));
    settle();
    step("quality-chooser");
    ASSERT_TRUE(shows("Đồng ý"));
    EXPECT_EQ(laidOutNarrower(window()), std::vector<std::string>{});
}

}  // namespace
