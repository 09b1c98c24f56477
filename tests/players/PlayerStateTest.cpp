// The audio player shows what plays: a song whose bytes have not come shows it is loading, on the
// player and on the mini player, until it plays or fails; pausing or resuming with nothing loaded
// (before any song, after a video, after a song that failed, which only a play tries again) leaves the
// play buttons as they are; and
// the mini player shows only while a song is loaded or on its way.

#include <gtest/gtest.h>

#include <functional>

#include "VideoFixture.h"
#include "support/AwaitTransfers.h"
#include "uikit/NSLayoutConstraint.h"
#include "uikit/UIAccessibility.h"

namespace lvt::testing {
namespace {

using Kind = AudioPlayerState::Kind;

class PlayerStateTest : public VideoTest {
  protected:
    void SetUp() override {
        VideoTest::SetUp();
        stub->addRoute(stub::Route::withBody("*", "/api/code_ads/ios_preroll", "", 404));
    }

    // What a button says to whoever does not see it: "Phát", "Tạm dừng", or "" when it is hidden.
    static std::string says(const std::weak_ptr<UIKit::UIButton>& weak) {
        auto button = weak.lock();
        return button && !button->isHidden() ? UIKit::accessibilityLabel(*button) : "";
    }
    static bool turns(const std::weak_ptr<UIKit::UIActivityIndicatorView>& weak) {
        auto spinner = weak.lock();
        return spinner && !spinner->isHidden() && spinner->isAnimating();
    }
    bool reaches(Kind kind, const std::string& what) {
        return waitFor(
            [&] {
                settle(0.1);
                return player->playerAudio->state().is(kind);
            },
            what);
    }
};

TEST_F(PlayerStateTest, ASongWhoseBytesHaveNotComeShowsItIsLoadingUntilItPlaysOrFails) {
    struct Case {
        const char* name;
        stub::Fault fault;  // held until released
        Kind outcome;
        const char* then;  // what the play buttons say after
    };
    auto refusedLate = stub::Fault::withStatus(403);
    refusedLate.delaySeconds = 600;
    const std::vector<Case> cases = {
        {"the bytes come", stub::Fault::delay(600).only(1), Kind::playing, "Tạm dừng"},
        {"the file is refused", refusedLate.only(1), Kind::failed, "Phát"},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string id = "71" + std::to_string(++n);
        auto song = onlineSong(id);
        stub->clearFaults();
        stub->clearRequests();
        stub->setFault("GET", "/" + songFile + "*", c.fault);
        screen->playSong(song, ListentType::clickItemSingle, SongList{song}, true, true);
        ASSERT_TRUE(waitFor([&] { return songPlaying() == id; }, "the listen reply"));
        ASSERT_TRUE(pollFor([&] { return mediaFetched(); }, "the file asked for"));
        settle(1.0);

        // Loading: the spinners stand in the play buttons' places, on the player and the mini player.
        EXPECT_TRUE(player->playerAudio->state().is(Kind::buffering));
        EXPECT_TRUE(turns(player->processLoading));
        EXPECT_EQ(says(player->btnPlayPause), "");
        EXPECT_TRUE(turns(bar->processLoading));
        EXPECT_EQ(says(bar->btnPlayPause), "");

        stub->releaseHeldReplies();
        ASSERT_TRUE(reaches(c.outcome, "the outcome"));
        settle(0.5);
        EXPECT_FALSE(turns(player->processLoading));
        EXPECT_EQ(says(player->btnPlayPause), c.then);
        EXPECT_FALSE(turns(bar->processLoading));
        EXPECT_EQ(says(bar->btnPlayPause), c.then);
        player->stopPlayback();
        settle(3);  // the toast's time
    }
}

TEST_F(PlayerStateTest, PauseAndResumeWithNothingLoadedLeaveThePlayButtons) {
    // Every way the player is paused or resumed from outside it: a route change (headphones out, with
    // or without pausing on it), the mini player's button, the lock screen's play. The last two play a
    // song that failed again (PlayerBrokenFileTest).
    struct Outside {
        const char* name;
        std::function<void()> act;
        bool playsAFailedSongAgain;
    };
    const std::vector<Outside> outside = {
        {"route change, resume", [this] { player->remotePlay(); }, false},
        {"route change, pause", [this] { player->remotePause(); }, false},
        {"the mini player's button", [this] { bar->btnPlayPauseTouchUpInside(*bar->btnPlayPause.lock()); },
         true},
        {"the lock screen's play", [this] { player->actionPlayMediaCenter(); }, true},
    };
    struct Case {
        const char* name;
        std::function<void()> before;
        bool songFailed = false;
    };
    auto watchVideo = [this] {
        auto clip = videos({"9101"});
        auto shown = open(clip[0], ListentType::clickItemVideoSingle, std::nullopt);
        ASSERT_TRUE(ready(*shown, "9101"));
        app->rootViewController->popViewController(false);
        settle(0.5);
    };
    const std::vector<Case> cases = {
        {"before any song", [] {}},
        {"after a video", watchVideo},
        {"after a song that failed, and a video",
         [&] {
             auto song = onlineSong("7201");
             stub->setFault("GET", "/" + songFile + "*", stub::Fault::withStatus(403));
             screen->playSong(song, ListentType::clickItemSingle, SongList{song}, true, true);
             ASSERT_TRUE(reaches(Kind::failed, "the song failing"));
             stub->clearFaults();
             settle(3);  // the toast's time
             watchVideo();
         },
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        c.before();
        const auto state = player->playerAudio->state().kind();
        for (const auto& [how, act, playsAgain] : outside) {
            if (c.songFailed && playsAgain)
                continue;
            SCOPED_TRACE(how);
            act();
            settle(0.5);
            EXPECT_EQ(says(player->btnPlayPause), "Phát");
            EXPECT_EQ(says(bar->btnPlayPause), "Phát");
            EXPECT_EQ(player->playerAudio->state().kind(), state) << "the engine as it was";
        }
    }
}

// The mini player stays closed after a first song without a file to play, also once a video watched
// meanwhile has been closed; it shows a song the engine could not play (its play button tries it
// again) and one that plays, and closes once the player lets go of its song.
TEST_F(PlayerStateTest, TheMiniPlayerShowsOnlyWhileASongIsLoadedOrOnItsWay) {
    auto slot = screen->miniPlayerSlot();
    ASSERT_TRUE(slot);
    const auto shows = [&] {
        auto height = slot->constraintWithIdentifier(BaseViewController::kMiniPlayerHeightConstraint);
        return !slot->isHidden() && height && height->constant() > 0;
    };
    EXPECT_FALSE(shows()) << "before any song";

    stub::Route noFile = stub::Route::withBody(
        "*", "/api/listen_info_music",
        R"({"code": 200, "message": "", "data": {"music": {"music_id": "7301", "music_title": "Không file",)"
        R"( "file_urls": [{"url": "", "label": "128kbps"}]}}})");
    noFile.query = {{"music_id", "7301type=music"}};
    stub->addRoute(noFile);
    auto first = std::make_shared<SongEntity>();
    first->musicId = "7301";
    screen->playSong(first, ListentType::clickItemSingle, std::nullopt, true, true);
    ASSERT_TRUE(pollFor([&] { return listenRequests().size() == 1; }, "the listen request"));
    awaitTransfers();
    settle(0.5);
    EXPECT_FALSE(shows()) << "after a first song without a file";
    auto clip = videos({"9301"});
    auto shown = open(clip[0], ListentType::clickItemVideoSingle, std::nullopt);
    ASSERT_TRUE(ready(*shown, "9301"));
    app->rootViewController->popViewController(false);
    settle(0.5);
    ASSERT_EQ(app->rootViewController->topViewController(), screen);
    EXPECT_FALSE(shows()) << "after a video watched and closed";

    auto failing = onlineSong("7302");
    stub->setFault("GET", "/" + songFile + "*", stub::Fault::withStatus(403));
    screen->playSong(failing, ListentType::clickItemSingle, SongList{failing}, false, true);
    ASSERT_TRUE(reaches(Kind::failed, "the song failing"));
    stub->clearFaults();
    EXPECT_TRUE(shows()) << "a song the engine could not play";

    auto song = onlineSong("7303");
    screen->playSong(song, ListentType::clickItemSingle, SongList{song}, false, true);
    ASSERT_TRUE(playing("7303"));
    EXPECT_TRUE(shows()) << "a song playing";
    player->stopPlayback();
    EXPECT_FALSE(shows()) << "once the player let go of its song";
    settle(3);  // the toast's time
}

}  // namespace
}  // namespace lvt::testing
