// A song from the service stub played by the engine, seen and driven from the desktop's media controls
// on a private session bus. The application's delegate stands in for the player screen: it hands the
// remote-control events it hears to the engine.

#include <gtest/gtest.h>

#include <sdbus-c++/sdbus-c++.h>

#include "avfoundation/AudioSink.h"
#include "avfoundation/NullAudioSink.h"
#include "engine/AudioPlayer.h"
#include "foundation/RunLoop.h"
#include "mediaplayer/DesktopMediaControls.h"
#include "mediaplayer/MPNowPlayingInfoCenter.h"
#include "service-stub/ServiceStub.h"
#include "support/PrivateSessionBus.h"
#include "support/TestSupport.h"
#include "uikit/UIApplication.h"

namespace lvt {
namespace {

using Foundation::RunLoop;
using State = AudioPlayerState::Kind;
using Metadata = std::map<std::string, sdbus::Variant>;

// The interface name that the calls and property reads below must give.
constexpr const char* kPlayer = "org.mpris.MediaPlayer2.Player";

// Holds the engine weakly, so the application keeping its delegate does not keep the player alive.
// An event that comes after the player is gone is dropped.
class PlayerScreenDouble : public UIKit::UIApplicationDelegate {
  public:
    void remoteControlReceived(const UIKit::UIEvent& event) override {
        if (auto engine = player.lock())
            engine->remoteControlReceived(event);
    }
    std::weak_ptr<AudioPlayer> player;
};

// Runs the loop in steps of a tenth of a second until `condition` holds (at most 20 s of song time).
bool playUntil(const std::function<bool()>& condition) {
    // The condition gets a chance to come true before the clock moves, so song time advances only
    // as far as needed: 200 steps of 0.1 make the 20 seconds.
    for (int i = 0; i < 200 && !condition(); ++i) {
        RunLoop::main().runUntil(condition, 0.01);
        if (!condition())
            RunLoop::main().advance(0.1);
    }
    // Asks once more, so a condition met by the very last step still counts.
    return condition();
}

TEST(EngineOnTheDesktop, TheDesktopSeesTheSongPausesPlaysAndSkipsIt) {
    lvt::testing::PrivateSessionBus bus;
    // Without a bus there is nothing to test against, so the test is skipped rather than failed.
    if (!bus.whyNot().empty())
        GTEST_SKIP() << bus.whyNot();
    stub::ServiceStub::Options options;
    options.catalogue = lvt::testing::stubCatalogue();
    stub::ServiceStub service(options);
    ASSERT_TRUE(service.start());
    auto sink = std::make_shared<AVFoundation::NullAudioSink>();
    // The lambda holds the shared pointer and hands out the same silent sink each time the factory
    // is asked.
    AVFoundation::AudioSink::setDefaultFactory([sink] { return sink; });

    auto player = AudioPlayer::make();
    auto screen = std::make_shared<PlayerScreenDouble>();
    screen->player = player;
    auto& application = UIKit::UIApplication::shared();
    application.setDelegate(screen);
    application.beginReceivingRemoteControlEvents();

    // Both songs use the same sample file, so only the title tells them apart on the bus.
    auto item = [&](const std::string& title) {
        auto song = AudioItem::make(
            std::nullopt, Foundation::URL::fromString(service.baseUrl() + "media/sample.mp3"), std::nullopt);
        song->setTitle(title);
        return song;
    };
    player->playItems({item("Bài một"), item("Bài hai")}, 0);
    ASSERT_TRUE(playUntil([&] { return player->state().kind() == State::playing; }));
    auto controls = MediaPlayer::MPNowPlayingInfoCenter::defaultCenter().desktopControls();
    ASSERT_TRUE(controls);
    // The proxy's calls need an owner for the bus name, so publication is awaited before the
    // desktop side connects.
    ASSERT_TRUE(lvt::testing::waitFor([&] { return controls->isPublished(); }, "the player on the bus"));

    // A connection of its own puts the desktop's calls and signals through the bus, as from
    // another program.
    auto connection = sdbus::createSessionBusConnectionWithAddress(bus.address());
    auto desktop = sdbus::createProxy(*connection, MediaPlayer::DesktopMediaControls::kBusName,
                                      MediaPlayer::DesktopMediaControls::kObjectPath);
    // The signal handler runs on the connection's event loop thread while the test thread reads
    // the titles, so both take this lock.
    std::mutex mutex;
    std::vector<std::string> titlesSignalled;
    desktop->uponSignal("PropertiesChanged")
        .onInterface("org.freedesktop.DBus.Properties")
        .call([&](const std::string&, const Metadata& changed, const std::vector<std::string>&) {
            // PropertiesChanged lists just what changed; a signal about the playback status alone
            // carries no metadata and is passed over.
            auto it = changed.find("Metadata");
            if (it == changed.end())
                return;
            auto metadata = it->second.get<Metadata>();
            std::lock_guard lock(mutex);
            titlesSignalled.push_back(
                metadata.count("xesam:title") ? metadata["xesam:title"].get<std::string>() : "");
        });
    desktop->finishRegistration();
    connection->enterEventLoopAsync();
    // Reading a property blocks the test thread until the reply comes, so the main loop takes no
    // steps meanwhile.
    auto status = [&] {
        return desktop->getProperty("PlaybackStatus").onInterface(kPlayer).get<std::string>();
    };
    auto title = [&] {
        auto metadata = desktop->getProperty("Metadata").onInterface(kPlayer).get<Metadata>();
        return metadata["xesam:title"].get<std::string>();
    };

    EXPECT_EQ(status(), "Playing");
    EXPECT_EQ(title(), "Bài một");

    desktop->callMethod("PlayPause").onInterface(kPlayer);
    EXPECT_TRUE(playUntil([&] { return player->state().kind() == State::paused; }));
    // Read right after the engine's state flips, with no further wait: the bus has to show the new
    // status by then.
    EXPECT_EQ(status(), "Paused");
    desktop->callMethod("PlayPause").onInterface(kPlayer);
    EXPECT_TRUE(playUntil([&] { return player->state().kind() == State::playing; }));
    EXPECT_EQ(status(), "Playing");

    desktop->callMethod("Next").onInterface(kPlayer);
    EXPECT_TRUE(playUntil([&] { return title() == "Bài hai"; }));
    EXPECT_TRUE(lvt::testing::pollFor(
        [&] {
            std::lock_guard lock(mutex);
            return std::find(titlesSignalled.begin(), titlesSignalled.end(), "Bài hai") !=
                   titlesSignalled.end();
        },
        "the next song's metadata signalled"));

    // The event loop thread stops first, because the signal handler refers to the mutex and the
    // titles, which are destroyed before the proxy and the connection.
    connection->leaveEventLoop();
    desktop.reset();
    player->stop();
    player.reset();
    // Lets work left over from stopping and releasing the player run while the service is still
    // up.
    RunLoop::main().runUntilIdle();
    service.stop();
}

}  // namespace
}  // namespace lvt
