// The video overlay on a playing clip: showing and hiding its controls, the time slider, the play/pause
// images, likes, the quality chosen by network and setting, and a quality picked mid-clip.

#include <gtest/gtest.h>

#include "VideoFixture.h"
#include "coretelephony/CTTelephonyNetworkInfo.h"
#include "service/GlobalEntity.h"
#include "service/model/UserEntity.h"
#include "support/ToastLayer.h"
#include "systemconfiguration/InjectedReachabilityProvider.h"
#include "systemconfiguration/ReachabilityProvider.h"
#include "uikit/UIViewAnimation.h"

namespace lvt::testing {
namespace {

using namespace UIKit;

// Drives the overlay of a playing clip through injected touches, direct handler calls and
// hand-made player reports, then checks its controls, its player and the requests that reached the
// stub. SetUp registers the replies for two videos before any screen asks for them. A test that
// needs a clip calls start() first, because group() and mediaTime() go through the overlay it
// fills in. The network and setting test skips start() and builds an overlay of its own, with no
// screen around it.
class VideoOverlayTest : public VideoTest {
  protected:
    void SetUp() override {
        VideoTest::SetUp();
        list = videos({"9001", "9002"});
    }
    // Opens the first video and waits until it is ready.
    void start() {
        shown = open(list[0], ListentType::clickItemVideoHavePlaylist, list);
        ASSERT_TRUE(ready(*shown, "9001"));
        overlay = shown->playerControlView;
    }
    // Reads the clock of the player's item, so a seek is checked on the media itself and not on
    // the label or slider.
    double mediaTime() const {
        return CoreMedia::CMTimeGetSeconds(overlay->playerVideo->player()->currentItem()->currentTime());
    }
    std::shared_ptr<UIView> group() const { return overlay->viewGroupControlVideo.lock(); }

    SongList list;
    std::shared_ptr<PlayerVideoViewController> shown;
    std::shared_ptr<PlayerControlView> overlay;
};

TEST_F(VideoOverlayTest, ATapShowsTheControlsWhichHideFiveSecondsLaterWithTheQualityList) {
    start();
    EXPECT_TRUE(group()->isHidden());
    // With the recorder emptied, last() below can only come from the tap, not from the opening of
    // the screen.
    UIViewAnimationRecorder::shared().clear();
    ASSERT_TRUE(TouchInjector::tap(overlay));
    EXPECT_TRUE(overlay->isShowControl);
    EXPECT_FALSE(group()->isHidden());
    EXPECT_EQ(group()->alpha(), 1);
    ASSERT_TRUE(UIViewAnimationRecorder::shared().last());
    EXPECT_DOUBLE_EQ(UIViewAnimationRecorder::shared().last()->duration, PlayerControlView::kShowDuration);

    ASSERT_TRUE(TouchInjector::tap(overlay->btnMusicBitrate.lock()));
    EXPECT_FALSE(overlay->tableViewMusicBitrate.lock()->isHidden()) << "the quality button shows the list";
    EXPECT_FALSE(group()->isHidden()) << "a button's tap leaves the controls";
    // The two waits straddle the five seconds: at 4.9 s the controls are still there, at 5.1 s
    // they are hidden.
    settle(4.9);
    EXPECT_FALSE(group()->isHidden());
    settle(0.2);
    EXPECT_TRUE(group()->isHidden());
    EXPECT_EQ(group()->alpha(), 0);
    EXPECT_TRUE(overlay->tableViewMusicBitrate.lock()->isHidden());
    // The flag gets another half second, so it need not fall in the same step that hides the
    // group.
    settle(0.5);
    EXPECT_FALSE(overlay->isShowControl);

    // Shown again, a second tap hides them at once.
    ASSERT_TRUE(TouchInjector::tap(overlay));
    // No settle follows this tap, so the group and the flag must both change within the tap
    // itself.
    ASSERT_TRUE(TouchInjector::tap(overlay));
    EXPECT_TRUE(group()->isHidden());
    EXPECT_FALSE(overlay->isShowControl);
}

TEST_F(VideoOverlayTest, DraggingTheSliderShowsItsTimeIgnoresReportsAndSeeksOnRelease) {
    start();
    ASSERT_TRUE(TouchInjector::tap(overlay));
    // The clip is paused before the drag, so that the rate of 1 after the release shows the seek
    // restarting it.
    overlay->btnPlayPauseTouchUpInside(*overlay->btnPlayPause.lock());
    EXPECT_EQ(imageName(overlay->btnPlayPause), "img_play_mp3_white") << "at once";
    settle(0.1);
    EXPECT_EQ(overlay->playerVideo->rate(), 0);

    auto slider = overlay->sliderTimer.lock();
    // Touches are given in window coordinates, which is what converting to a null view yields.
    const CGPoint origin = slider->convertPointTo(CGPoint{0, 0}, nullptr);
    const CGFloat y = origin.y + slider->bounds().size.height / 2;
    // From the thumb at 0 to two thirds of the track, held, then let go.
    auto drag = std::make_shared<TouchSequence>(CGPoint{origin.x + 12, y});
    // Two thirds of the 3 s clip is about 2 s, hence the "00:02" below.
    drag->moveBy(CGPoint{slider->bounds().size.width * 2 / 3, 0});
    EXPECT_TRUE(overlay->isSliderMoving);
    const std::string dragged = *overlay->lblCurrentTime.lock()->text();
    EXPECT_EQ(dragged, "00:02");
    // A report of 0.2 s would turn the label into "00:00" if it were let through during the drag.
    overlay->currentTimeDidChange(*overlay->playerVideo, 0.2);
    EXPECT_EQ(*overlay->lblCurrentTime.lock()->text(), dragged) << "reports wait for the release";
    // Taken while the finger is still down; after the release the time reports may move the slider
    // again.
    const float target = slider->value();
    drag->end();
    EXPECT_FALSE(overlay->isSliderMoving);
    // The clip plays on after the seek, so the clock is polled for a value within 0.05 s of the
    // target, not an exact one.
    ASSERT_TRUE(waitFor([&] { return std::abs(mediaTime() - target) < 0.05; }, "the seek"));
    EXPECT_EQ(overlay->playerVideo->rate(), 1) << "a paused video plays again";
    EXPECT_EQ(imageName(overlay->btnPlayPause), "img_pause_mp3_white");

    // Released before the video is ready: back to 0, no seek.
    overlay->isLoadded = false;
    // The slider must stand away from 0 first, or the check for 0 would pass without any reset.
    slider->setValue(1.0);
    overlay->sliderPhase(UITouchPhase::ended);
    EXPECT_EQ(slider->value(), 0);
}

// A touch that moves no thumb, on the track or on the thumb, leaves the reports moving the time.
TEST_F(VideoOverlayTest, ATapOnTheSliderLeavesTheTimeMoving) {
    start();
    ASSERT_TRUE(TouchInjector::tap(overlay));
    auto slider = overlay->sliderTimer.lock();
    // Both rectangles are in the slider's own coordinates; the tap below converts the chosen point
    // to the window's.
    const auto track = slider->trackRect(slider->bounds());
    const auto thumb = slider->thumbRect(slider->bounds(), track, slider->value());
    for (const auto& [what, at] : std::vector<std::pair<const char*, CGPoint>>{
             {"the track, far from the thumb", {track.minX() + track.size.width * 0.9, track.midY()}},
             {"the thumb", {thumb.midX(), thumb.midY()}}}) {
        SCOPED_TRACE(what);
        ASSERT_TRUE(TouchInjector::tap(slider->convertPointTo(at, nullptr)));
        EXPECT_FALSE(overlay->isSliderMoving);
        // Two reports with different texts show the label following them: 3.2 gives "00:03" and
        // 0.2 gives "00:00", the fraction being dropped. The round ends at "00:00", so the next
        // one has to change the label again.
        overlay->currentTimeDidChange(*overlay->playerVideo, 3.2);
        EXPECT_EQ(*overlay->lblCurrentTime.lock()->text(), "00:03");
        overlay->currentTimeDidChange(*overlay->playerVideo, 0.2);
        EXPECT_EQ(*overlay->lblCurrentTime.lock()->text(), "00:00");
    }
}

TEST_F(VideoOverlayTest, ThePlayPauseImageFollowsTheRateReport) {
    start();
    struct Case {
        float rate;
        const char* image;
    };
    // Of these rates just 1 gives the pause image; 0.5 and 2 show the play image although they are
    // not 0.
    for (const Case c : {Case{0, "img_play_mp3_white"}, Case{1, "img_pause_mp3_white"},
                         Case{0.5, "img_play_mp3_white"}, Case{2, "img_play_mp3_white"}}) {
        SCOPED_TRACE(c.rate);
        overlay->rateDidChange(*overlay->playerVideo, c.rate);
        EXPECT_EQ(imageName(overlay->btnPlayPause), c.image);
    }
}

TEST_F(VideoOverlayTest, LikingNeedsASignInAndAnUnlikeSendsTheKeyId) {
    start();
    stub->clearRequests();
    overlay->btnLikeTouchUpInside(*overlay->btnLike.lock());
    settle(0.5);
    EXPECT_NE(toastLayerText(overlay).find(PlayerControlView::kNotSignedInMessage), std::string::npos);
    EXPECT_FALSE(overlay->songEntityPlay->isLike);
    // Together with the 0.5 s above this makes 2.5 s, past the 2 seconds the message stays.
    settle(2.0);
    EXPECT_EQ(overlay->dump().find(PlayerControlView::kNotSignedInMessage), std::string::npos)
        << "gone after 2 seconds";

    auto user = std::make_shared<UserEntity>();
    user->setSid("session-9");
    GlobalEntity::setCurrentUser(user);
    // The record gives id and music_id the same value, so id is changed here to tell which of them
    // the request carries: 55501, not 9001.
    overlay->songEntityPlay->id = "55501";
    // Starting from a liked video makes the tap an unlike, sent as type "false".
    overlay->songEntityPlay->isLike = true;
    overlay->btnLikeTouchUpInside(*overlay->btnLike.lock());
    EXPECT_FALSE(overlay->songEntityPlay->isLike) << "flipped at once";
    // The like flips before the service has answered, so the request has to be waited for.
    ASSERT_TRUE(pollFor(
        [&] {
            for (const auto& r : stub->requests())
                if (r.path == "/api/music/favourite")
                    return true;
            return false;
        },
        "the unlike request"));
    for (const auto& r : stub->requests()) {
        if (r.path == "/api/music/favourite") {
            EXPECT_EQ(r.queryValue("music_id"), "55501");
            EXPECT_EQ(r.queryValue("type"), "false");
            EXPECT_EQ(r.queryValue("type_of"), "video");
        }
    }
}

TEST_F(VideoOverlayTest, AnUnlikeTheServiceRefusesPutsTheHeartBackAndSaysSo) {
    start();
    auto user = std::make_shared<UserEntity>();
    user->setSid("session-9");
    GlobalEntity::setCurrentUser(user);
    stub->setFault("POST", "/api/music/favourite*", stub::Fault::withStatus(500));
    EXPECT_FALSE(overlay->btnLike.lock()->isSelected());
    // Seeds the like in the service's own list; the refresh then brings the button in line with
    // it.
    SongLikeService::shared()->setFavourites({overlay->songEntityPlay}, "video");
    overlay->refreshLikeButton();
    ASSERT_TRUE(overlay->songEntityPlay->isLike);
    EXPECT_TRUE(overlay->btnLike.lock()->isSelected()) << "the heart shows the like";
    overlay->btnLikeTouchUpInside(*overlay->btnLike.lock());
    EXPECT_FALSE(overlay->songEntityPlay->isLike);
    // The tap clears the like at once and the 500 reply restores it later, in the video, on the
    // button and in the service's list.
    ASSERT_TRUE(waitFor([&] { return overlay->songEntityPlay->isLike; }, "the heart back"));
    EXPECT_TRUE(overlay->btnLike.lock()->isSelected());
    EXPECT_TRUE(SongLikeService::shared()->isLiked(overlay->songEntityPlay->keyId()));
    EXPECT_NE(toastLayerText(overlay).find(SongLikeServiceBase::kFailedText), std::string::npos);
}

TEST_F(VideoOverlayTest, TheFileFollowsTheNetworkAndTheSetting) {
    using namespace SystemConfiguration;
    constexpr SCNetworkReachabilityFlags wifi = kSCNetworkReachabilityFlagsReachable;
    // Mobile data is the reachable flag with the WWAN flag added.
    constexpr SCNetworkReachabilityFlags cell = wifi | kSCNetworkReachabilityFlagsIsWWAN;
    struct Case {
        const char* name;
        SCNetworkReachabilityFlags flags;
        bool listen3G;
        int preference;
        const char* file;
        const char* active;
    };
    // The preference is an index into the four rows, 1 being 480, 2 being 720 and 3 being 1080.
    // Mobile data that is not allowed overrides preference 2 with 360p. In the last case row 480
    // stays active, but the record has no 480p file, so the 360p one is played.
    const std::vector<Case> cases = {
        {"mobile data, preference 2", cell, false, 2, "360p", "360"},
        {"mobile data allowed, preference 3", cell, true, 3, "1080p", "1080"},
        {"wifi, preference 2", wifi, false, 2, "720p", "720"},
        {"wifi, the default preference", wifi, false, -1, "360p", "480"},
    };
    auto provider = std::make_shared<InjectedReachabilityProvider>();
    ReachabilityProvider::setCurrent(provider);
    CoreTelephony::CTTelephonyNetworkInfo::setCurrentRadioAccessTechnology(
        CoreTelephony::CTRadioAccessTechnologyLTE);
    auto overlayAlone = make<PlayerControlView>(CGRect{0, 0, 375, 211});
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        provider->setFlags(c.flags);
        GlobalEntity::setIsCheckListen3G(c.listen3G);
        // A preference of -1 stands for the default and is stored as 1.
        if (c.preference >= 0)
            GlobalEntity::setMusicBitrateVideo(c.preference);
        else
            GlobalEntity::setMusicBitrateVideo(1);
        overlayAlone->songEntityPlay = video("9001");
        const std::string url = overlayAlone->videoUrl();
        EXPECT_NE(url.find(std::string("/") + c.file + ".mp4"), std::string::npos) << url;
        overlayAlone->qualityList();
        ASSERT_EQ(overlayAlone->musicBitrateArrayEntity.size(), 4u);
        // The names of all active rows are joined, so two active rows, or none, fail the
        // comparison as well as a wrong one.
        std::string active;
        for (const auto& row : overlayAlone->musicBitrateArrayEntity)
            if (*row->isActive)
                active += row->musicBitrateName;
        EXPECT_EQ(active, c.active);
    }
    // Without files there is nothing to play, and the preference is kept as the index.
    overlayAlone->songEntityPlay = std::make_shared<SongEntity>();
    GlobalEntity::setMusicBitrateVideo(3);
    provider->setFlags(wifi);
    EXPECT_EQ(overlayAlone->videoUrl(), "");
    EXPECT_EQ(overlayAlone->musicBitrate, 3);
}

TEST_F(VideoOverlayTest, APickedQualityResumesAtTheSamePlaceOnceWhenReady) {
    start();
    // Waits out what is left until 2.5 s: with the clock at 0.1 it settles for 2.4 s.
    settle(2.5 - mediaTime());
    ASSERT_TRUE(showsPictureAt(*shown, 2.5));
    const double at = overlay->playerVideo->currentTime();
    overlay->btnMusicBitrateTouchUpInside(*overlay->btnMusicBitrate.lock());
    auto table = overlay->tableViewMusicBitrate.lock();
    // The table needs a layout pass before cellForRow can return a cell.
    table->layoutIfNeeded();
    auto row = table->cellForRow(IndexPath{0, 3});
    ASSERT_TRUE(row);
    stub->clearRequests();
    overlay->selectQuality(3);
    EXPECT_TRUE(table->isHidden());
    EXPECT_TRUE(overlay->isChangeMusicBitrate);
    // The position is kept until the new file is ready, then used for one seek, and the change
    // flag is cleared.
    EXPECT_EQ(overlay->currentTimerMusicBitrateChange, at);
    EXPECT_NE(overlay->playerVideo->url()->absoluteString().find("/1080p.mp4"), std::string::npos);
    EXPECT_TRUE(*overlay->musicBitrateArrayEntity[3]->isActive);
    EXPECT_FALSE(*overlay->musicBitrateArrayEntity[1]->isActive);
    ASSERT_TRUE(waitFor([&] { return overlay->isLoadded; }, "the new file ready"));
    EXPECT_FALSE(overlay->isChangeMusicBitrate);
    ASSERT_TRUE(waitFor([&] { return std::abs(mediaTime() - at) < 0.02; }, "the same place"));
    ASSERT_TRUE(waitFor(
        [&] {
            auto layer = layerOf(*shown);
            return layer->isReadyForDisplay() &&
                   CoreMedia::CMTimeGetSeconds(layer->currentFrameTime()) >= at - 0.01;
        },
        "the picture of the same place in the new file"));
    // The clip is blue in its last second, so a picture from 2.5 s on must be blue; a restart from
    // 0 would show red.
    EXPECT_EQ(colourShown(*shown), "blue");
    // A later ready report does not jump back there.
    overlay->playerVideo->setCurrentTime(0.5);
    ASSERT_TRUE(waitFor([&] { return mediaTime() < 1.0; }, "the seek to 0.5"));
    // Repeats the ready report by hand. With the change flag already cleared, the clock must stay
    // near 0.5 and not return to 2.5.
    overlay->playerItemStatusDidChange(*overlay->playerVideo, AVFoundation::AVPlayerItemStatus::readyToPlay,
                                       std::nullopt);
    settle(0.1);
    EXPECT_LT(mediaTime(), 1.0);

    // The downloaded form of a row without a URL only hides the list.
    overlay->musicBitrateArrayEntity = {std::make_shared<MusicBitrateEntity>("720p", " ", 0, true)};
    // An unchanged player object shows that picking the row loaded nothing; its URL is a single
    // space, not an empty string.
    auto before = overlay->playerVideo->player();
    overlay->selectQuality(0);
    EXPECT_EQ(overlay->playerVideo->player(), before);
}

}  // namespace
}  // namespace lvt::testing
