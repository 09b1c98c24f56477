// The player screen's pre-roll ads in the launched app: each song a signed-out listener starts brings an
// ad over the player while the music plays on; a signed-in listener's songs bring no ad request at all.

#include <gtest/gtest.h>

#include "AdRoad.h"
#include "PlayerFixture.h"
#include "adsclient/AdsCallRecord.h"
#include "service/GlobalEntity.h"
#include "service/model/UserEntity.h"
#include "uikit/UITouchInjection.h"

namespace lvt::testing {
namespace {

using AdsClient::AdsCallRecord;
using Lines = std::vector<std::string>;

class PlayerAdsTest : public PlayerTest {
  protected:
    // The requests of the ad road that reached the stub (list and documents), by raw target.
    Lines adTargets() const {
        Lines list;
        for (const auto& r : stub->requests()) {
            if (r.path.starts_with("/api/code_ads") || r.path.starts_with("/ads/"))
                list.push_back(r.target);
        }
        return list;
    }
    bool runUntil(const std::function<bool()>& done, const std::string& what) {
        // An ad's clip is decoded beside the clock: a loaded machine may take long for it. The songs under
        // the ads last long enough that the clock may run ten times as fast as real time meanwhile: the
        // song does not run out before the clip (and start the next song's ad) even when the clip's
        // decoder falls behind.
        return runClockUntil(done, what, 60, 0.1);
    }
    std::shared_ptr<UIKit::UIView> adView() const {
        auto manager = player->prerollAds->adsManager();
        return manager ? manager->adView() : nullptr;
    }
};

TEST_F(PlayerAdsTest, EachSongOfASignedOutListenerBringsAnAdOverThePlayingPlayer) {
    songFile = "media/songs/1000123.mp3";
    auto songs = album(3);
    screen->playSong(songs[0], ListentType::clickItemHavePlaylist, songs, true, true);
    for (std::size_t song = 1; song <= 3; ++song) {
        SCOPED_TRACE(song);
        const std::string id = "50" + std::to_string(song);
        ASSERT_TRUE(runUntil(
            [&] {
                return adView() && adView()->superview() == player->view() && songPlaying() == id &&
                       player->playerAudio->state().is(AudioPlayerState::Kind::playing);
            },
            "the ad over the player while the song plays"));
        ASSERT_TRUE(runUntil(
            [&] {
                return AdsCallRecord::linesStartingWith("event ALL_ADS_COMPLETED").size() == song ||
                       !AdsCallRecord::linesStartingWith("error ").empty();
            },
            "the ad's end"))
            << ::testing::PrintToString(AdsCallRecord::lines());
        ASSERT_EQ(AdsCallRecord::linesStartingWith("error "), Lines{}) << "the ad played to its end";
        Foundation::RunLoop::main().runUntilIdle();
        EXPECT_FALSE(adView() && adView()->superview()) << "the ad view went at the clip's end";
        if (song < 3) {
            ASSERT_TRUE(UIKit::TouchInjector::tap(player->btnNext.lock())) << "the next button is free again";
        }
    }

    EXPECT_EQ(adTargets(), kThreeSongsAdTargets);
    for (const auto& r : stub->requests()) {
        if (r.path.starts_with("/ads/vast/"))
            expectBrowserFields(r);
    }
    EXPECT_EQ(AdsCallRecord::linesStartingWith("AdsLoader.requestAds ").size(), 3u) << "one request per tag";
    EXPECT_EQ(listenRequests(), (Lines{"501", "502", "503"}));
}

TEST_F(PlayerAdsTest, ASignedInListenerStartsTenSongsWithoutAnyAdRequest) {
    auto user = std::make_shared<UserEntity>();
    user->id = "42";
    user->setSid("sid-42");
    user->isUpdated = true;
    GlobalEntity::setCurrentUser(user);
    auto songs = album(10);
    screen->playSong(songs[0], ListentType::clickItemHavePlaylist, songs, true, true);
    ASSERT_TRUE(playing("501"));
    for (int i = 1; i < 10; ++i) {
        player->btnNextTouchUpInside(*player->btnNext.lock());
        ASSERT_TRUE(playing(songs[static_cast<std::size_t>(i)]->musicId));
    }
    settle();
    EXPECT_EQ(listenRequests().size(), 10u);
    EXPECT_TRUE(adTargets().empty());
    EXPECT_TRUE(AdsCallRecord::lines().empty());
    EXPECT_FALSE(adView());
}

}  // namespace
}  // namespace lvt::testing
