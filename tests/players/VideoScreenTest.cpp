// The video player screen in the launched app against the stub: opening a list's video, the clip's
// pictures, the next video at the end, the tabs' taps, offline videos, failures of the reply and the
// file, full screen and the status bar, appearances, and the screen's ads objects.

#include <gtest/gtest.h>

#include <numbers>

#include "VideoFixture.h"
#include "analytics/GAI.h"
#include "analytics/GAIFields.h"
#include "browse/BrowseFixture.h"
#include "browse/TabSongViewController.h"
#include "foundation/BuildSettings.h"
#include "foundation/FileManager.h"
#include "foundation/Log.h"
#include "players/TabLyricVideoViewController.h"
#include "players/TabTogetherKindVideoViewController.h"
#include "service/GlobalEntity.h"
#include "service/model/UserEntity.h"
#include "shell/Libs.h"
#include "support/AwaitTransfers.h"
#include "support/ToastLayer.h"
#include "uikit/UIApplication.h"
#include "uikit/UIScreen.h"

namespace lvt::testing {
namespace {

using Kind = AudioPlayerState::Kind;

// A song is started first so that there is something to pause; the screen is then reached through
// a row of a list page. The reply is held back for the loading checks and released, and the clip's
// colours are read at three moments of its running time.
TEST_F(VideoTest, AListVideoPausesTheSongAsksOnceAndShowsTheClipsColours) {
    auto songs = album(1);
    screen->playSong(songs[0], ListentType::clickItemHavePlaylist, songs, false, true);
    ASSERT_TRUE(playing("501"));
    // The signed-in user gives the request a session id; the log checks below prove that it is
    // written there as *** and not in clear.
    auto user = std::make_shared<UserEntity>();
    user->setSid("hidden-session-7");
    GlobalEntity::setCurrentUser(user);
    Foundation::LogCapture log;
    stub->clearRequests();

    // A list page of videos in a plain screen; its first row chosen opens the video screen.
    auto list = videos({"9001", "9002", "9003"});
    auto host = UIKit::make<HostScreen>();
    auto page = UIKit::make<TabSongViewController>(
        host, std::make_shared<TabEntity>("Video", "video", 1, "", ""),
        ConstantsLayoutId::LayoutId::VIDEO_TYPE_TWO_TABLEVIEW_CELL, ListentType::clickItemVideoHavePlaylist);
    host->show(page);
    app->rootViewController->pushViewController(host, false);
    page->onloadDataFinish(list);
    settle(0.1);
    // The clip's reply is held until the loading state has been seen.
    stub->setFault("POST", "/api/listen_info_music*", lvt::stub::Fault::delay(30));
    page->didSelectRowAt(*page->tableView.lock(), UIKit::IndexPath{0, 0});
    settle(1.0);  // the animated push
    auto shown =
        std::dynamic_pointer_cast<PlayerVideoViewController>(app->rootViewController->topViewController());
    ASSERT_TRUE(shown && shown->playerControlView);
    EXPECT_EQ(shown->trackList.size(), 3u);
    // Loading: the spinner, no play button.
    ASSERT_TRUE(shown->playerControlView);
    EXPECT_FALSE(shown->playerControlView->processLoading.lock()->isHidden());
    EXPECT_TRUE(shown->playerControlView->btnPlayPause.lock()->isHidden());
    // The song stops while the video's reply is still held, so it is the opening of the screen
    // that pauses it, not the start of the clip. The full player and the mini player must both
    // show their play picture by then.
    EXPECT_TRUE(player->playerAudio->state().is(Kind::paused));
    EXPECT_EQ(imageName(player->btnPlayPause), "img_play_mp3_another");
    EXPECT_EQ(imageName(bar->btnPlayPause), "img_play_mp3_bottom_black");

    // Two steps are needed: clearing the fault frees later requests, while the reply already held
    // back has to be released on its own.
    stub->clearFaults();
    stub->releaseHeldReplies();
    ASSERT_TRUE(ready(*shown, "9001"));
    EXPECT_EQ(videoRequests(), std::vector<std::string>{"POST 9001"});
    EXPECT_TRUE(shown->playerControlView->processLoading.lock()->isHidden());
    EXPECT_EQ(imageName(shown->playerControlView->btnPlayPause), "img_pause_mp3_white");
    EXPECT_EQ(shown->lblSongName.lock()->text(), "Clip 9001");
    EXPECT_EQ(shown->lblSingerName.lock()->text(), "Ca sĩ 9001");
    EXPECT_EQ(shown->lblQuanlity.lock()->text(),
              Libs::formatCount(1500) + " Lượt nghe - " + Libs::formatCount(20) + " Lượt tải");
    EXPECT_EQ(shown->playerControlView->lblSongName.lock()->text(), "Clip 9001");
    // The screen marks the very records this test holds, because the list shares pointers with it.
    // Marks set on copies would not be seen here.
    EXPECT_TRUE(list[0]->isPlay);
    EXPECT_FALSE(list[1]->isPlay);

    EXPECT_TRUE(log.contains("listen_info_music?sid=***s&music_id=9001type=video")) << log.text();
    EXPECT_FALSE(log.contains("hidden-session-7"));

    struct Case {
        double at;
        const char* colour;
    };
    for (const Case c : {Case{0.5, "red"}, Case{1.5, "green"}, Case{2.5, "blue"}}) {
        SCOPED_TRACE(c.at);
        auto item = layerOf(*shown)->player()->currentItem();
        // The wait is worked out from the item's own clock: with the clip at 0.6 and 1.5 wanted,
        // it is 0.9. Fixed waits would add up the time that the checks themselves take.
        settle(c.at - CoreMedia::CMTimeGetSeconds(item->currentTime()));
        ASSERT_TRUE(showsPictureAt(*shown, c.at));
        EXPECT_EQ(colourShown(*shown), c.colour);
    }
    EXPECT_NE(shown->view()->dump().find("[video 96x54 at 2.500]"), std::string::npos);
    EXPECT_EQ(shown->playerControlView->lblEntime.lock()->text(), "00:03");
}

// No button is touched: time alone runs each clip past its end, and the screen must ask for the
// next record, play it and move the playing mark. The last name in the loop is the first video
// again, which is the wrap.
TEST_F(VideoTest, TheEndOfEachClipPlaysTheNextAndTheLastWrapsToTheFirst) {
    auto list = videos({"9001", "9002", "9003"});
    auto shown = open(list[0], ListentType::clickItemVideoHavePlaylist, list);
    ASSERT_TRUE(ready(*shown, "9001"));
    for (const char* next : {"9002", "9003", "9001"}) {
        SCOPED_TRACE(next);
        stub->clearRequests();
        // Half a second more than the three-second clip, enough to pass its end but not that of
        // the one that follows.
        settle(3.5);
        ASSERT_TRUE(ready(*shown, next));
        EXPECT_EQ(videoRequests(), std::vector<std::string>{std::string("POST ") + next});
        for (const auto& entry : list)
            EXPECT_EQ(entry->isPlay, entry->musicId == next) << entry->musicId;
    }
}

// At its end a single video starts again from what the screen has: nothing is asked of the service, no
// file fetched again.
TEST_F(VideoTest, ASingleVideoIgnoresTheListAndStartsAgainAtItsEndFromWhatItHas) {
    auto list = videos({"9001", "9002"});
    auto shown = open(list[1], ListentType::clickItemVideoSingle, list);
    ASSERT_EQ(shown->trackList.size(), 1u);
    ASSERT_TRUE(ready(*shown, "9002"));
    ASSERT_TRUE(showsPictureAt(*shown, 0));
    // Transfers still under way must finish before the requests are forgotten, or a late part of
    // the first load would count as a new request.
    awaitTransfers();
    stub->clearRequests();
    // Kept to compare by pointer afterwards: the same item must be playing again, where a reload
    // would have made a new one.
    const auto item = layerOf(*shown)->player()->currentItem();
    settle(3.2);
    // Moving on from its start again, once the seek back there has settled.
    ASSERT_TRUE(waitFor(
        [&] {
            // Small steps are needed because the accepted window is short. Above 0 shows that the
            // clip moves again, and below 0.5 leaves room for the wait up to the sample that
            // follows.
            settle(0.01);
            const double at = CoreMedia::CMTimeGetSeconds(item->currentTime());
            return at > 0 && at < 0.5;
        },
        "the video from its start"));
    settle(0.5 - CoreMedia::CMTimeGetSeconds(item->currentTime()));
    ASSERT_TRUE(showsPictureAt(*shown, 0.5));
    EXPECT_EQ(colourShown(*shown), "red");
    EXPECT_EQ(layerOf(*shown)->player()->currentItem(), item);
    EXPECT_NE(shown->playerControlView->playerVideo->rate(), 0);
    EXPECT_EQ(imageName(shown->playerControlView->btnPlayPause), "img_pause_mp3_white");
    awaitTransfers();
    EXPECT_EQ(stub->requests().size(), 0u) << "nothing asked for again";
}

// Both taps change the video. After the one in the same-kind tab, the list there must equal its
// first state; after the one in the playlist tab, it must have changed to the new video's.
TEST_F(VideoTest, TheSameKindTabPlaysWithoutRefreshingTheRelatedListsThePlaylistTabRefreshes) {
    auto list = videos({"9001", "9002"});
    // The related ids differ per reply, which tells the refreshes apart: 9201 would appear if the
    // tap on 9101 refreshed the list, and 9301 must appear after the tap on 9002.
    answerVideo("9001", {"9101", "9102"});
    answerVideo("9101", {"9201"});
    answerVideo("9002", {"9301"});
    auto shown = open(list[0], ListentType::clickItemVideoHavePlaylist, list);
    ASSERT_TRUE(ready(*shown, "9001"));
    // The pages are found by position: 0 is the playlist and 3 the same-kind page. They are held
    // weakly there, hence the lock before the cast.
    auto kind = std::dynamic_pointer_cast<TabTogetherKindVideoViewController>(
        shown->listOnloadDataFinishProtocol.at(3).lock());
    ASSERT_TRUE(kind);
    auto ids = [](const SongList& l) {
        std::vector<std::string> out;
        for (const auto& s : l)
            out.push_back(s->musicId);
        return out;
    };
    ASSERT_EQ(ids(kind->songEntityArray), (std::vector<std::string>{"9101", "9102"}));

    shown->parentTabViewController->moveToViewController(3, false);
    settle(0.1);
    auto table = kind->tableViewSong.lock();
    // The table is laid out before a row is asked for, since a row without a cell cannot be
    // tapped; the ASSERT stops a tap on nothing.
    table->layoutIfNeeded();
    auto row = table->cellForRow(UIKit::IndexPath{0, 0});
    ASSERT_TRUE(row);
    UIKit::TouchInjector::tap(row);
    ASSERT_TRUE(ready(*shown, "9101"));
    settle(0.2);
    EXPECT_EQ(ids(kind->songEntityArray), (std::vector<std::string>{"9101", "9102"})) << "left as it was";

    auto playlist = std::dynamic_pointer_cast<TabVideoListViewController>(
        shown->listOnloadDataFinishProtocol.at(0).lock());
    shown->parentTabViewController->moveToViewController(0, false);
    settle(0.1);
    auto rows = playlist->tableViewSong.lock();
    rows->layoutIfNeeded();
    ASSERT_TRUE(rows->cellForRow(UIKit::IndexPath{0, 1}));
    UIKit::TouchInjector::tap(rows->cellForRow(UIKit::IndexPath{0, 1}));
    ASSERT_TRUE(ready(*shown, "9002"));
    ASSERT_TRUE(waitFor([&] { return ids(kind->songEntityArray) == std::vector<std::string>{"9301"}; },
                        "the same-kind list refreshed"));
}

// A record with isOnline false is played from its localUrl, taken relative to Documents. The test
// puts a real clip there and checks that the screen does without a request, the download buttons
// and the further tabs.
TEST_F(VideoTest, AnOfflineVideoPlaysItsFileWithTwoTabsNoDownloadAndNoRequest) {
    auto documents = Foundation::FileManager::defaultManager().documentsDirectory();
    std::filesystem::create_directories(documents / "mp3");
    // The name has a space and a letter outside ASCII, so a path garbled on its way to the player
    // would not find the file.
    std::filesystem::copy_file(fixturePath("media/colours.mp4"), documents / "mp3/clip tải.mp4");
    auto stored = video("9500");
    stored->isOnline = false;
    stored->localUrl = "mp3/clip tải.mp4";
    stored->musicBitrate = "720p";
    stub->clearRequests();

    auto shown = open(stored, ListentType::clickItemVideoSingle, std::nullopt);
    ASSERT_TRUE(ready(*shown, "9500"));
    EXPECT_TRUE(videoRequests().empty());
    EXPECT_EQ(shown->tabViewController.size(), 2u);
    EXPECT_TRUE(shown->btnDownload.lock()->isHidden());
    // Hiding the button is not enough, as a hidden view keeps its place in the layout; the width
    // constraint must go to 0 and the frame must follow.
    EXPECT_EQ(shown->widthConstraintButtonDownload.lock()->constant(), 0);
    EXPECT_EQ(shown->btnDownload.lock()->frame().size.width, 0);
    EXPECT_TRUE(shown->playerControlView->btnDownload.lock()->isHidden());
    ASSERT_EQ(shown->playerControlView->musicBitrateArrayEntity.size(), 1u);
    EXPECT_EQ(shown->playerControlView->musicBitrateArrayEntity[0]->musicBitrateName, "720p");
    auto lyric = std::dynamic_pointer_cast<TabLyricVideoViewController>(
        shown->listOnloadDataFinishProtocol.at(1).lock());
    EXPECT_EQ(lyric->lblProduced.lock()->text(), "Sáng tác: Nhạc sĩ 9500");
    ASSERT_TRUE(showsPictureAt(*shown, 0));
    EXPECT_EQ(colourShown(*shown), "red");
}

// A video with no file to play (its reply names none; its stored file lies outside Documents or is not
// there) loads nothing: its spinner stops, the listener is told and the log says why.
TEST_F(VideoTest, AVideoWithoutAFileLoadsNothingStopsItsSpinnerAndIsTold) {
    answerVideo("9502", {}, false);
    // Builds an offline record with the given path. The call needs this-> because the local
    // variable already hides the fixture's method of the same name inside its own initialiser.
    auto stored = [this](const char* path) {
        auto video = this->video("9501");
        video->isOnline = false;
        video->localUrl = path;
        return video;
    };
    struct Case {
        const char* name;
        std::shared_ptr<SongEntity> video;
        const char* cause;
    };
    const std::vector<Case> cases = {
        {"a reply that names no file", video("9502"), "its reply names no file"},
        {"stored outside Documents", stored("../outside.mp4"), "its file is not there under Documents"},
        {"stored but missing", stored("mp3/missing.mp4"), "its file is not there under Documents"},
        {"stored at an absolute path", stored("/etc/hostname"), "its file is not there under Documents"},
    };
    // One message covers two reasons: ../outside.mp4 and /etc/hostname leave Documents, while
    // mp3/missing.mp4 stays inside but is not there.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Foundation::LogCapture log;
        auto shown = open(c.video, ListentType::clickItemVideoSingle, std::nullopt);
        const std::string said = "The video " + c.video->musicId + " cannot be played: " + c.cause;
        ASSERT_TRUE(waitFor([&] { return log.contains(said); }, "the failure")) << log.text();
        settle(0.5);
        auto overlay = shown->playerControlView;
        EXPECT_FALSE(overlay->playerVideo->url());
        EXPECT_EQ(overlay->lblSongName.lock()->text().value_or(""), c.video->musicTitle);
        EXPECT_TRUE(overlay->processLoading.lock()->isHidden());
        EXPECT_FALSE(overlay->processLoading.lock()->isAnimating());
        EXPECT_FALSE(overlay->btnPlayPause.lock()->isHidden());
        // In a video's words, not a song's.
        EXPECT_NE(toastLayerText(overlay).find(PlayerControlView::kBadFileMessage), std::string::npos);
        EXPECT_EQ(toastLayerText(overlay).find(PlayerMp3ViewController::kBadFileMessage), std::string::npos);
        app->rootViewController->popViewController(false);
        settle(0.1);
    }
}

// Each case breaks the second video's reply or file; the screen stays. A reply that cannot be used keeps
// the video before; a video without a file, or whose file cannot be played, stops the one before, is
// told and can be asked for again.
TEST_F(VideoTest, ABadReplyOrFileLeavesTheScreenUsable) {
    // One way to break the second video, with what must follow. With told false the first video
    // stays as it was; with told true the screen has gone on to the second and reported its
    // failure.
    struct Case {
        const char* name;
        std::function<void()> breakIt;
        bool told;
        // The title left on the screen: the first clip's when the reply was of no use, the
        // second's once a usable reply came, even one without a file.
        const char* screenTitle;
        const char* cause;  // in the log, when told
        // Whether the play button gets the video going once the faults are cleared. That mends the
        // replaced file, but a reply that names no file stays as it is.
        bool itemStarts;
    };
    const std::vector<Case> cases = {
        {"reply dropped",
         [this] { stub->setFault("", "/api/listen_info_music*9002type=video*", stub::Fault::drop()); }, false,
         "Clip 9001", "", false},
        {"reply not JSON",
         [this] { stub->setFault("", "/api/listen_info_music*9002type=video*", stub::Fault::malformed()); },
         false, "Clip 9001", "", false},
        {"reply without data",
         [this] {
             // The request joins the id and type=video without a separator, so the query value to
             // match is 9002type=video. The first video's request differs and keeps its good
             // answer.
             auto route = stub::Route::withBody("*", "/api/listen_info_music", R"({"code": 200})");
             route.query = {{"music_id", "9002type=video"}};
             stub->addRoute(route);
         },
         false, "Clip 9001", "", false},
        {"video without files", [this] { answerVideo("9002", {}, false); }, true, "Clip 9002",
         "its reply names no file", false},
        {"file is a web page",
         [this] {
             stub->setFault("GET", "/media-host/video/9002/*", stub::Fault::replaced(404, "<html>no</html>"));
         },
         true, "Clip 9002", "The server answered with status 404", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        stub->clearFaults();
        Foundation::LogCapture log;
        auto list = videos({"9001", "9002"});
        // Broken after the list is made and before the screen opens, so the first video loads
        // whole and its end leads into the failure.
        c.breakIt();
        auto shown = open(list[0], ListentType::clickItemVideoHavePlaylist, list);
        ASSERT_TRUE(ready(*shown, "9001"));
        settle(3.5);
        ASSERT_TRUE(pollFor([&] { return videoRequests().size() >= 2; }, "the second request"));
        // Where the first title is to stay, this holds at once; it is the fixed wait further down
        // that gives a wrong change time to happen.
        ASSERT_TRUE(waitFor([&] { return shown->lblSongName.lock()->text() == c.screenTitle; }, "the reply"));
        if (c.told) {
            ASSERT_TRUE(waitFor([&] { return playingId(*shown) == "9002"; }, "the second video"));
            // The file's failure comes from a transfer in real time, later on a busy machine.
            ASSERT_TRUE(
                waitFor([&] { return log.contains("The video 9002 cannot be played"); }, "the failure"));
        }
        settle(1.0);
        auto overlay = shown->playerControlView;
        if (c.told) {
            // Told, with the reason in the log; no endless spinner, no video before under this one's name,
            // and the play button asks again.
            EXPECT_FALSE(overlay->isLoadded);
            EXPECT_EQ(overlay->lblSongName.lock()->text(), "Clip 9002");
            const auto& url = overlay->playerVideo->url();
            // The url may be empty, the new one or still the old one. The old one fails the check
            // when its rate is not 0, as the first clip would then be running under the second's
            // title.
            const bool before = url && url->path().find("/9001/") != std::string::npos;
            EXPECT_FALSE(before && overlay->playerVideo->rate() != 0) << "the video before stopped";
            EXPECT_TRUE(overlay->processLoading.lock()->isHidden());
            EXPECT_FALSE(overlay->btnPlayPause.lock()->isHidden());
            // In a video's words, not a song's.
            EXPECT_NE(toastLayerText(overlay).find(PlayerControlView::kBadFileMessage), std::string::npos);
            EXPECT_EQ(toastLayerText(overlay).find(PlayerMp3ViewController::kBadFileMessage),
                      std::string::npos);
            EXPECT_TRUE(log.contains(std::string("The video 9002 cannot be played: ") + c.cause))
                << log.text();
            // The faults go first, so that the new request made by the button meets a working
            // server.
            stub->clearFaults();
            overlay->btnPlayPauseTouchUpInside(*overlay->btnPlayPause.lock());
            if (c.itemStarts)
                EXPECT_TRUE(ready(*shown, "9002"));
            else
                EXPECT_FALSE(overlay->isLoadded);
        } else {
            EXPECT_EQ(overlay->lblSongName.lock()->text(), "Clip 9001");
            EXPECT_TRUE(overlay->playerVideo->player());
        }
        EXPECT_EQ(shown->lblSongName.lock()->text(), c.screenTitle);
        // Back still works.
        overlay->btnBackTouchUpInside(*overlay->btnBack.lock());
        settle(0.5);
        EXPECT_NE(app->rootViewController->topViewController(), shown);
        stub->clearRequests();
    }
}

// Goes in and out of full screen by the button, with a swipe in between, then in once more to
// leave by the back button. isFullscreen turns true at the end of the animation but false at its
// start, so it is read both right after the tap and after the wait.
TEST_F(VideoTest, FullScreenRotatesTheVideoAreaASwipeDownIsIgnoredThereTheBackButtonCloses) {
    auto list = videos({"9001"});
    auto shown = open(list[0], ListentType::clickItemVideoSingle, std::nullopt);
    ASSERT_TRUE(ready(*shown, "9001"));
    const auto screenBounds = UIKit::UIScreen::main().bounds();
    auto overlay = shown->playerControlView;
    overlay->btnFullScreenTouchUpInside(*overlay->btnFullScreen.lock());
    EXPECT_FALSE(shown->isFullscreen) << "only when the animation ends";
    settle(0.35);
    ASSERT_TRUE(shown->isFullscreen);
    auto container = shown->videoViewContainer.lock();
    const auto rotation = container->transform();
    // A quarter turn: b is the sine and a the cosine of 90 degrees, so 1 and 0. The tolerance is
    // there because a computed cosine may come out as a tiny number instead of 0.
    EXPECT_NEAR(rotation.b, 1, 1e-9);
    EXPECT_NEAR(rotation.a, 0, 1e-9);
    EXPECT_EQ(container->frame(), screenBounds);
    // Inside the turned container the overlay lies along the long side, so width and height swap:
    // a 375 by 667 screen needs an overlay of 667 by 375.
    EXPECT_EQ(overlay->frame().size, (UIKit::CGSize{screenBounds.size.height, screenBounds.size.width}));

    UIKit::TouchInjector::swipe(overlay, UIKit::UISwipeGestureRecognizerDirectionDown);
    settle(0.5);
    EXPECT_EQ(app->rootViewController->topViewController(), shown) << "a swipe down stays in full screen";

    overlay->btnFullScreenTouchUpInside(*overlay->btnFullScreen.lock());
    EXPECT_FALSE(shown->isFullscreen) << "at once on the way out";
    settle(0.35);
    const double w = screenBounds.size.width;
    // Back at the top of the screen in the shape 16 to 9: a width of 320 gives a height of 180.
    EXPECT_EQ(container->frame(), (UIKit::CGRect{0, 0, w, w * 9 / 16}));
    EXPECT_EQ(overlay->frame(), (UIKit::CGRect{0, 0, w, w * 9 / 16}));
    EXPECT_EQ(imageName(overlay->btnFullScreen), "img_fullscreen");

    overlay->btnFullScreenTouchUpInside(*overlay->btnFullScreen.lock());
    settle(0.35);
    overlay->btnBackTouchUpInside(*overlay->btnBack.lock());
    settle(0.5);
    EXPECT_NE(app->rootViewController->topViewController(), shown) << "back closes even in full screen";
}

// Without a notch the bar is hidden on the screen and in full screen alike; with one it shows on
// the normal screen and goes in full screen. Leaving full screen must restore the former state,
// and closing the screen must show the bar again.
TEST_F(VideoTest, TheStatusBarFollowsTheNotch) {
    struct Case {
        bool notch;
        bool hiddenOnScreen;
        bool hiddenInFullScreen;
    };
    auto list = videos({"9001"});
    for (const Case c : {Case{false, true, true}, Case{true, false, true}}) {
        SCOPED_TRACE(c.notch);
        app->isHaveBunnyEar = c.notch;
        auto shown = open(list[0], ListentType::clickItemVideoSingle, std::nullopt);
        ASSERT_TRUE(ready(*shown, "9001"));
        EXPECT_EQ(UIKit::UIApplication::shared().isStatusBarHidden(), c.hiddenOnScreen);
        shown->toggleFullScreen();
        settle(0.35);
        EXPECT_EQ(UIKit::UIApplication::shared().isStatusBarHidden(), c.hiddenInFullScreen);
        shown->toggleFullScreen();
        settle(0.35);
        EXPECT_EQ(UIKit::UIApplication::shared().isStatusBarHidden(), c.hiddenOnScreen);
        if (c.notch) {
            EXPECT_EQ(shown->videoViewContainer.lock()->frame().origin.y,
                      PlayerVideoViewController::kNotchTop);
        }
        app->rootViewController->popViewController(false);
        settle(0.2);
        EXPECT_FALSE(UIKit::UIApplication::shared().isStatusBarHidden());
    }
}

// viewDidAppear is called by hand, as when a covered screen comes back. Each call must build a new
// overlay and shut down the one it replaces, or old timers and players would go on behind it.
TEST_F(VideoTest, EachAppearanceLeavesOneOverlayAndOneTimer) {
    auto list = videos({"9001"});
    auto shown = open(list[0], ListentType::clickItemVideoSingle, std::nullopt);
    ASSERT_TRUE(ready(*shown, "9001"));
    // Holding the overlays here keeps the replaced ones alive after the screen has let go of them,
    // so that their timers and players can still be looked at.
    std::vector<std::shared_ptr<PlayerControlView>> overlays{shown->playerControlView};
    for (int i = 0; i < 2; ++i) {
        overlays.back()->toggleControls();
        shown->viewDidAppear(false);
        overlays.push_back(shown->playerControlView);
    }
    overlays.back()->toggleControls();
    auto container = shown->videoViewContainer.lock();
    std::size_t onScreen = 0;
    for (const auto& v : container->subviews())
        onScreen += std::dynamic_pointer_cast<PlayerControlView>(v) != nullptr;
    EXPECT_EQ(onScreen, 1u);
    // Written as i + 1 < size to leave out the last overlay, the current one: of three, 0 and 1
    // are checked.
    for (std::size_t i = 0; i + 1 < overlays.size(); ++i) {
        EXPECT_FALSE(overlays[i]->timer->isValid());
        EXPECT_FALSE(overlays[i]->playerVideo->player()) << "stopped";
    }
    EXPECT_TRUE(overlays.back()->timer->isValid());
    EXPECT_EQ(PlayerViewBase::currentVideoPlayerView(), overlays.back()->playerVideo);
}

// The ads content address points at the stub, so a fetch would show among its requests. After the
// close, nothing may keep the screen alive.
TEST_F(VideoTest, AClosedScreenIsReleasedAndItsAdsContentIsNeverFetched) {
    Foundation::BuildSettings::shared().set("video_ads_content_url", stub->baseUrl() + "content/sample.m3u8");
    auto list = videos({"9001"});
    // Outlives the block below, whose end drops the test's own strong pointer; expired then means
    // that nobody else holds one.
    std::weak_ptr<PlayerVideoViewController> weak;
    {
        auto shown = open(list[0], ListentType::clickItemVideoSingle, std::nullopt);
        weak = shown;
        ASSERT_TRUE(ready(*shown, "9001"));
        ASSERT_TRUE(shown->adsLoader && shown->adsPlayer && shown->contentPlayhead);
        EXPECT_EQ(shown->adsPlayer->parent(), shown);
        EXPECT_FALSE(shown->adsManager);
        settle(1.0);
        shown->close(false);
    }
    settle(1.0);
    EXPECT_TRUE(weak.expired()) << "the overlay and the tabs hold the screen weakly";
    for (const auto& request : stub->requests())
        EXPECT_NE(request.path, "/content/sample.m3u8");
}

TEST_F(VideoTest, TheScreenViewAndTabChangesAreSent) {
    auto list = videos({"9001"});
    auto shown = open(list[0], ListentType::clickItemVideoSingle, std::nullopt);
    // Tab events count from this position on; hits sent while the screen opened are left out of
    // the actions.
    const std::size_t before = Analytics::GAI::sharedInstance()->hits().size();
    shown->onTabChanged(0, 2);
    // The change to 7 must send nothing, so the expected list has just the one action, from the
    // change to tab 2.
    shown->onTabChanged(2, 7);
    std::vector<std::string> actions;
    bool screenView = false;
    const auto hits = Analytics::GAI::sharedInstance()->hits();
    // The walk covers the old hits too, because the screen view was sent when the screen opened,
    // before the mark taken above.
    for (std::size_t i = 0; i < hits.size(); ++i) {
        const auto& hit = hits[i];
        auto category = hit.find(Analytics::GAIFields::eventCategory);
        if (i >= before && category != hit.end() &&
            category->second == PlayerVideoViewController::kEventCategory)
            actions.push_back(hit.at(Analytics::GAIFields::eventAction));
        auto name = hit.find("&cd");
        screenView =
            screenView || (name != hit.end() && name->second == PlayerVideoViewController::kScreenName);
    }
    EXPECT_TRUE(screenView);
    EXPECT_EQ(actions, std::vector<std::string>{"User đã chuyển qua tab Cùng ca sĩ"});
}

}  // namespace
}  // namespace lvt::testing
