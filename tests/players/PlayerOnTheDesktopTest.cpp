// The player as the desktop's media controls show and drive it, over a private session bus: what they
// say (the status, the position) follows what the player does, a failed or stopped song included.

#include <gtest/gtest.h>

#include <sdbus-c++/sdbus-c++.h>

#include "PlayerFixture.h"
#include "mediaplayer/DesktopMediaControls.h"
#include "mediaplayer/MPNowPlayingInfoCenter.h"
#include "support/PrivateSessionBus.h"

namespace lvt::testing {
namespace {

constexpr const char* kPlayer = "org.mpris.MediaPlayer2.Player";
using Metadata = std::map<std::string, sdbus::Variant>;

class PlayerOnTheDesktopTest : public PlayerTest {
  protected:
    void SetUp() override {
        if (!bus.whyNot().empty())
            GTEST_SKIP() << bus.whyNot();
        PlayerTest::SetUp();
        songFile = "media/songs/1000123.mp3";  // minutes long: its position runs while the test looks
        stub->addRoute(stub::Route::withBody("*", "/api/code_ads/ios_preroll", "", 404));
    }
    void TearDown() override {
        desktop.reset();
        connection.reset();
        if (stub)
            PlayerTest::TearDown();
    }

    // Connects the desktop's side once the player is on the bus.
    void connectDesktop() {
        auto controls = MediaPlayer::MPNowPlayingInfoCenter::defaultCenter().desktopControls();
        ASSERT_TRUE(controls);
        ASSERT_TRUE(waitFor(
            [&] {
                settle(0.01);
                return controls->isPublished();
            },
            "the player on the bus"));
        connection = sdbus::createSessionBusConnectionWithAddress(bus.address());
        desktop = sdbus::createProxy(*connection, MediaPlayer::DesktopMediaControls::kBusName,
                                     MediaPlayer::DesktopMediaControls::kObjectPath);
    }
    std::string status() {
        return desktop->getProperty("PlaybackStatus").onInterface(kPlayer).get<std::string>();
    }
    std::int64_t position() {
        return desktop->getProperty("Position").onInterface(kPlayer).get<std::int64_t>();
    }
    std::string title() {
        auto metadata = desktop->getProperty("Metadata").onInterface(kPlayer).get<Metadata>();
        return metadata.count("xesam:title") ? metadata["xesam:title"].get<std::string>() : "";
    }
    void press(const char* method) { desktop->callMethod(method).onInterface(kPlayer); }
    // Waits, the song time running in tenths of a second, until the controls say `expected`.
    bool says(const std::string& expected) {
        return waitFor(
            [&] {
                settle(0.1);
                return status() == expected;
            },
            "the controls saying " + expected);
    }
    // Whether the position stands still over some seconds of song time.
    bool positionStill() {
        const auto before = position();
        settle(3);
        return position() == before;
    }

    PrivateSessionBus bus;
    std::unique_ptr<sdbus::IConnection> connection;
    std::unique_ptr<sdbus::IProxy> desktop;
};

TEST_F(PlayerOnTheDesktopTest, TheControlsSayWhatThePlayerDoesFromAFailedSongOn) {
    const std::string file = stub->baseUrl() + songFile + "?broken=951";
    auto failing = songAnswered("951", R"({"code": 200, "message": "", "data": {"music": {"music_id": "951",)"
                                       R"( "music_title": "Bài hỏng", "file_urls": [{"url": ")" +
                                           file + R"(", "label": "128kbps"}]}}})");
    GlobalEntity::setMusicRandom(false);
    GlobalEntity::setMusicRepeat(0);
    SongList queue{failing, onlineSong("902")};
    stub->setFault("GET", "/" + songFile + "?broken=951*", stub::Fault::withStatus(403));
    screen->playSong(queue[0], ListentType::clickItemHavePlaylist, queue, true, true);
    ASSERT_TRUE(waitFor(
        [&] {
            settle(0.1);
            return player->playerAudio->state().is(AudioPlayerState::Kind::failed);
        },
        "the song failing"));
    connectDesktop();

    // The failed song: stopped, its position standing.
    EXPECT_EQ(title(), "Bài hỏng");
    EXPECT_EQ(status(), "Stopped");
    EXPECT_TRUE(positionStill());
    // Pause and stop leave it so.
    for (const char* method : {"Pause", "Stop"}) {
        SCOPED_TRACE(method);
        press(method);
        settle(1);
        EXPECT_EQ(status(), "Stopped");
        EXPECT_TRUE(positionStill());
    }

    // Play tries it again; its file comes this time.
    stub->clearFaults();
    press("Play");
    ASSERT_TRUE(says("Playing"));
    ASSERT_TRUE(playing("951"));
    const auto started = position();
    settle(1);
    EXPECT_GT(position(), started) << "the position runs while the song plays";

    press("Pause");
    ASSERT_TRUE(says("Paused"));
    EXPECT_TRUE(player->playerAudio->state().is(AudioPlayerState::Kind::paused));
    EXPECT_TRUE(positionStill());

    // Stop stops, and nothing plays on.
    press("Play");
    ASSERT_TRUE(says("Playing"));
    stub->clearRequests();
    press("Stop");
    ASSERT_TRUE(says("Stopped"));
    EXPECT_TRUE(player->playerAudio->state().is(AudioPlayerState::Kind::stopped));
    EXPECT_EQ(position(), 0);
    EXPECT_TRUE(positionStill());
    EXPECT_EQ(title(), "Bài hỏng") << "the stopped song stays on show";
    EXPECT_TRUE(listenRequests().empty()) << "no song played on";
    EXPECT_EQ(player->btnPlayPause.lock()->image(UIKit::UIControlStateNormal)->name(),
              "img_play_mp3_another");

    // Play starts the stopped song again; next moves on.
    press("Play");
    ASSERT_TRUE(says("Playing"));
    EXPECT_TRUE(playing("951"));
    press("Next");
    ASSERT_TRUE(playing("902"));
    EXPECT_EQ(status(), "Playing");
    EXPECT_EQ(title(), "Bài 902");
}

}  // namespace
}  // namespace lvt::testing
