// The now-playing centre and the remote commands as the desktop's media player on a private session
// bus, read and driven by a client on that bus as a desktop would.

#include <gtest/gtest.h>

#include <sdbus-c++/sdbus-c++.h>
#include <filesystem>
#include <mutex>
#include <string>
#include <vector>

#include "foundation/Log.h"
#include "foundation/RunLoop.h"
#include "mediaplayer/DesktopMediaControls.h"
#include "mediaplayer/MPNowPlayingInfoCenter.h"
#include "mediaplayer/MPRemoteCommandCenter.h"
#include "support/PrivateSessionBus.h"
#include "support/TestSupport.h"
#include "uikit/UIApplication.h"
#include "uikit/UIColor.h"
#include "uikit/UIImage.h"

namespace MediaPlayer {
namespace {

using lvt::testing::waitFor;
using UIKit::UIEventSubtype;

// The now-playing information set on the default centre goes out to a private session bus, where a
// client with its own connection reads properties, calls methods and records signals. Commands
// come back the other way, to a recording application delegate or to a target added on a remote
// command. A test publishes first and connects the client afterwards, since the client addresses
// the player by its bus name. The client hears signals on its own event-loop thread, so the tests
// wait for them rather than expect them at once. Playback time moves when a test advances the main
// run loop.
constexpr const char* kPlayer = "org.mpris.MediaPlayer2.Player";
constexpr const char* kRoot = "org.mpris.MediaPlayer2";

// The application's end of the responder chain: records the remote-control events that reach it.
class RecordingDelegate : public UIKit::UIApplicationDelegate {
  public:
    // Just the subtype is kept, in order of arrival, so a test can compare the whole list and also
    // catch an event too many.
    void remoteControlReceived(const UIKit::UIEvent& event) override { received.push_back(event.subtype()); }
    std::vector<UIEventSubtype> received;
};

// A desktop's view of the player: property reads, method calls and the signals it hears.
class DesktopClient {
  public:
    // The order matters: the proxy is made from the connection, both signal handlers are
    // registered before finishRegistration(), and the event-loop thread starts last, when there is
    // something to receive. Pass `name` when the player could not take its usual bus name.
    explicit DesktopClient(const std::string& address,
                           const std::string& name = DesktopMediaControls::kBusName)
        : connection_(sdbus::createSessionBusConnectionWithAddress(address)),
          proxy_(sdbus::createProxy(*connection_, name, DesktopMediaControls::kObjectPath)) {
        // Runs on the event-loop thread. One signal may carry several properties, and each becomes
        // its own entry under a joined key such as "org.mpris.MediaPlayer2.Player.PlaybackStatus",
        // the form changed() looks up. The list of invalidated names is ignored.
        proxy_->uponSignal("PropertiesChanged")
            .onInterface("org.freedesktop.DBus.Properties")
            .call([this](const std::string& interface, const std::map<std::string, sdbus::Variant>& changed,
                         const std::vector<std::string>&) {
                std::lock_guard lock(mutex_);
                for (const auto& [key, value] : changed)
                    changes_.push_back({interface + "." + key, value});
            });
        // Positions are in microseconds, as the bus carries them.
        proxy_->uponSignal("Seeked").onInterface(kPlayer).call([this](std::int64_t position) {
            std::lock_guard lock(mutex_);
            seeks_.push_back(position);
        });
        proxy_->finishRegistration();
        connection_->enterEventLoopAsync();
    }
    // The loop is stopped first so that no handler can run while the members go. The proxy is then
    // dropped by hand, because the mutex and the vectors its handlers use are declared after it
    // and would otherwise be destroyed before it.
    ~DesktopClient() {
        connection_->leaveEventLoop();
        proxy_.reset();
    }

    // T must match the property's bus type, for example std::int64_t for Position. Unlike call()
    // and set(), a failed read is not caught here: sdbus::Error reaches the test.
    template <class T>
    T get(const std::string& property, const char* interface = kPlayer) {
        return proxy_->getProperty(property).onInterface(interface).get<T>();
    }
    // The error's name, or "" when the call succeeded.
    template <class... Args>
    std::string call(const std::string& method, const Args&... args) {
        // The call blocks until the reply. An empty result says that the player answered, not that
        // the command has reached the application, so callers wait for that separately. The
        // argument types make up the message's signature, which is how a test sends a malformed
        // call.
        try {
            proxy_->callMethod(method).onInterface(kPlayer).withArguments(args...);
            return "";
        } catch (const sdbus::Error& error) {
            return error.getName();
        }
    }
    // Follows call(): the error's name when the write is refused, "" when it is accepted.
    std::string set(const std::string& property, const sdbus::Variant& value) {
        try {
            proxy_->setProperty(property).onInterface(kPlayer).toValue(value);
            return "";
        } catch (const sdbus::Error& error) {
            return error.getName();
        }
    }
    // The last value signalled for "<interface>.<property>", once one arrived.
    std::optional<sdbus::Variant> changed(const std::string& key) {
        std::lock_guard lock(mutex_);
        // Walks from the newest entry back, so Playing followed by Paused gives Paused. The value
        // is returned as a copy and stays usable after the lock is released.
        for (auto it = changes_.rbegin(); it != changes_.rend(); ++it)
            if (it->first == key)
                return it->second;
        return std::nullopt;
    }
    std::vector<std::int64_t> seeks() {
        std::lock_guard lock(mutex_);
        return seeks_;
    }
    // Clears what has been heard so far; a signal still on its way is recorded afterwards as new.
    void forget() {
        std::lock_guard lock(mutex_);
        changes_.clear();
        seeks_.clear();
    }

  private:
    // Declared before the proxy because members are initialised in this order and the proxy needs
    // the connection.
    std::unique_ptr<sdbus::IConnection> connection_;
    std::unique_ptr<sdbus::IProxy> proxy_;
    // Guards both vectors below, which the event-loop thread fills while the test's thread reads
    // them.
    std::mutex mutex_;
    std::vector<std::pair<std::string, sdbus::Variant>> changes_;
    std::vector<std::int64_t> seeks_;
};

// How many of the centre's log lines contain `fragment`.
std::size_t linesWith(const Foundation::LogCapture& log, const std::string& fragment) {
    std::size_t n = 0;
    // Adds one for each message that matches, however often the fragment occurs in it.
    for (const auto& message : log.messages("platform.mediaplayer"))
        n += message.find(fragment) != std::string::npos;
    return n;
}

// The now-playing dictionary of a song; a song keeps its artwork from one dictionary to the next, as
// a playing item does.
NowPlayingInfo song(const std::string& title, double elapsed, float rate) {
    // Lives as long as the process, so a title gets the same artwork object in later tests too.
    // The reference below lets the first call for a title fill the map's own slot.
    static std::map<std::string, std::shared_ptr<MPMediaItemArtwork>> artworks;
    auto& artwork = artworks[title];
    if (!artwork) {
        auto cover = UIKit::UIImage::filled(UIKit::CGSize{4, 4}, UIKit::UIColor::clear());
        artwork = std::make_shared<MPMediaItemArtwork>(UIKit::CGSize{4, 4},
                                                       [cover](UIKit::CGSize) { return cover; });
    }
    return NowPlayingInfo{
        {MPMediaItemPropertyTitle, title},
        {MPMediaItemPropertyArtist, std::string("Sơn Tùng")},
        {MPMediaItemPropertyAlbumTitle, std::string("Đĩa đơn")},
        {MPMediaItemPropertyPlaybackDuration, 200.0},
        {MPMediaItemPropertyArtwork, artwork},
        {MPNowPlayingInfoPropertyElapsedPlaybackTime, elapsed},
        {MPNowPlayingInfoPropertyPlaybackRate, rate},
    };
}

// The bus and the delegate are new for each test, while the application and the now-playing centre
// are shared by the whole process.
class DesktopMediaControlsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // A reason here means there is no bus to test on. Skipping in SetUp keeps the test's body
        // from running.
        if (!bus.whyNot().empty())
            GTEST_SKIP() << bus.whyNot();
        UIKit::UIApplication::shared().setDelegate(delegate);
        UIKit::UIApplication::shared().beginReceivingRemoteControlEvents();
    }

    // Sets the information and waits until the desktop sees the player.
    std::shared_ptr<DesktopMediaControls> publish(const NowPlayingInfo& info) {
        // Without controls this records a failure and returns null, so a test that goes on to use
        // the result must check it first.
        auto& center = MPNowPlayingInfoCenter::defaultCenter();
        center.setNowPlayingInfo(info);
        auto controls = center.desktopControls();
        EXPECT_TRUE(controls);
        if (controls)
            waitFor([&] { return controls->isPublished(); }, "the player on the bus");
        return controls;
    }

    lvt::testing::PrivateSessionBus bus;
    std::shared_ptr<RecordingDelegate> delegate = std::make_shared<RecordingDelegate>();
};

TEST_F(DesktopMediaControlsTest, TheDesktopReadsTheSongItsArtworkAndThePositionCarriedByTheClock) {
    publish(song("Lạc trôi", 10, 1));
    DesktopClient desktop(bus.address());

    EXPECT_EQ(desktop.get<std::string>("PlaybackStatus"), "Playing");
    auto metadata = desktop.get<std::map<std::string, sdbus::Variant>>("Metadata");
    EXPECT_EQ(metadata["xesam:title"].get<std::string>(), "Lạc trôi");
    EXPECT_EQ(metadata["xesam:artist"].get<std::vector<std::string>>(), std::vector<std::string>{"Sơn Tùng"});
    EXPECT_EQ(metadata["xesam:album"].get<std::string>(), "Đĩa đơn");
    // Seconds become microseconds: 200.0 is sent as 200,000,000.
    EXPECT_EQ(metadata["mpris:length"].get<std::int64_t>(), 200'000'000);
    EXPECT_FALSE(metadata["mpris:trackid"].get<sdbus::ObjectPath>().empty());
    const auto art = metadata["mpris:artUrl"].get<std::string>();
    ASSERT_EQ(art.rfind("file://", 0), 0u) << art;
    EXPECT_TRUE(std::filesystem::exists(art.substr(7)));

    // Set at 10 seconds with rate 1, so five seconds later the position is 15 without a new
    // dictionary. The next advance would make it 1,015, which is held at the length of 200.
    Foundation::RunLoop::main().advance(5);
    EXPECT_EQ(desktop.get<std::int64_t>("Position"), 15'000'000);
    // Carried no further than the track's end.
    Foundation::RunLoop::main().advance(1000);
    EXPECT_EQ(desktop.get<std::int64_t>("Position"), 200'000'000);

    EXPECT_EQ(desktop.get<std::string>("Identity", kRoot), "Lyravontel");
    EXPECT_TRUE(desktop.get<bool>("CanQuit", kRoot));
    EXPECT_FALSE(desktop.get<bool>("CanSeek"));
    for (const char* can : {"CanPlay", "CanPause", "CanGoNext", "CanGoPrevious", "CanControl"})
        EXPECT_TRUE(desktop.get<bool>(can)) << can;
}

TEST_F(DesktopMediaControlsTest, MethodsArriveAsRemoteControlEventsAtTheApplication) {
    struct Case {
        float rate;
        const char* method;
        UIEventSubtype expected;
    };
    // PlayPause is listed at both rates because its event depends on the state: pause while
    // playing, play while stopped at rate 0.
    const Case cases[] = {
        {1, "PlayPause", UIEventSubtype::remoteControlPause},
        {0, "PlayPause", UIEventSubtype::remoteControlPlay},
        {0, "Play", UIEventSubtype::remoteControlPlay},
        {1, "Pause", UIEventSubtype::remoteControlPause},
        {1, "Next", UIEventSubtype::remoteControlNextTrack},
        {1, "Previous", UIEventSubtype::remoteControlPreviousTrack},
        {1, "Stop", UIEventSubtype::remoteControlStop},
    };
    publish(song("Lạc trôi", 0, 1));
    DesktopClient desktop(bus.address());
    for (const auto& c : cases) {
        // Each case sets its own rate, so none depends on what the one before left behind.
        MPNowPlayingInfoCenter::defaultCenter().setNowPlayingInfo(song("Lạc trôi", 0, c.rate));
        delegate->received.clear();
        EXPECT_EQ(desktop.call(c.method), "") << c.method;
        waitFor([&] { return !delegate->received.empty(); }, c.method);
        EXPECT_EQ(delegate->received, std::vector<UIEventSubtype>{c.expected})
            << c.method << " at rate " << c.rate;
    }
}

TEST_F(DesktopMediaControlsTest, ARemoteCommandWithTargetsTakesTheCommandInsteadOfTheEvent) {
    publish(song("Lạc trôi", 0, 1));
    DesktopClient desktop(bus.address());
    int nextCalls = 0;
    auto target =
        MPRemoteCommandCenter::shared().nextTrackCommand().addTarget([&](const MPRemoteCommandEvent&) {
            ++nextCalls;
            return MPRemoteCommandHandlerStatus::success;
        });
    EXPECT_EQ(desktop.call("Next"), "");
    waitFor([&] { return nextCalls == 1; }, "the next-track target");
    // Lets anything still queued on the main loop run, so that an event sent besides the target's
    // call would show up in the check below.
    Foundation::RunLoop::main().runUntilIdle();
    EXPECT_TRUE(delegate->received.empty());
}

TEST_F(DesktopMediaControlsTest, ChangesAreSignalledAndAJumpIsASeek) {
    publish(song("Lạc trôi", 10, 1));
    DesktopClient desktop(bus.address());
    const auto firstTrack = desktop.get<std::map<std::string, sdbus::Variant>>("Metadata")["mpris:trackid"]
                                .get<sdbus::ObjectPath>();
    auto& center = MPNowPlayingInfoCenter::defaultCenter();
    const std::string status = std::string(kPlayer) + ".PlaybackStatus";
    const std::string metadata = std::string(kPlayer) + ".Metadata";

    center.setNowPlayingInfo(song("Lạc trôi", 10, 0));
    lvt::testing::pollFor([&] { return desktop.changed(status).has_value(); }, "the paused status");
    EXPECT_EQ(desktop.changed(status)->get<std::string>(), "Paused");

    // The clock carrying the position along is no seek; a jump is.
    desktop.forget();
    // Starts from 10 at rate 1, and two seconds later the clock itself gives 12, so setting 12
    // changes nothing. Setting 90 is 78 seconds off and is signalled as 90,000,000.
    center.setNowPlayingInfo(song("Lạc trôi", 10, 1));
    Foundation::RunLoop::main().advance(2);
    center.setNowPlayingInfo(song("Lạc trôi", 12, 1));
    center.setNowPlayingInfo(song("Lạc trôi", 90, 1));
    lvt::testing::pollFor([&] { return !desktop.seeks().empty(); }, "the seek signal");
    // Signals from one sender arrive in order, so a seek for the update to 12 would stand before
    // this one in the list.
    EXPECT_EQ(desktop.seeks(), std::vector<std::int64_t>{90'000'000});
    EXPECT_FALSE(desktop.changed(metadata));

    center.setNowPlayingInfo(song("Chạy ngay đi", 0, 1));
    lvt::testing::pollFor([&] { return desktop.changed(metadata).has_value(); }, "the next song's metadata");
    auto next = desktop.changed(metadata)->get<std::map<std::string, sdbus::Variant>>();
    EXPECT_EQ(next["xesam:title"].get<std::string>(), "Chạy ngay đi");
    EXPECT_NE(next["mpris:trackid"].get<sdbus::ObjectPath>(), firstTrack);

    center.setNowPlayingInfo(std::nullopt);
    // Compares the value instead of waiting for any change, since a Playing status from the
    // earlier step is already recorded. That entry is also what makes the dereference valid after
    // forget().
    lvt::testing::pollFor([&] { return desktop.changed(status)->get<std::string>() == "Stopped"; },
                          "the stopped status");
}

TEST_F(DesktopMediaControlsTest, SeekingAndMalformedCallsAnswerErrorsAndReachNothing) {
    publish(song("Lạc trôi", 10, 1));
    DesktopClient desktop(bus.address());
    const auto track = desktop.get<std::map<std::string, sdbus::Variant>>("Metadata")["mpris:trackid"]
                           .get<sdbus::ObjectPath>();
    EXPECT_EQ(desktop.call("Seek", std::int64_t{5'000'000}), "org.freedesktop.DBus.Error.NotSupported");
    EXPECT_EQ(desktop.call("SetPosition", track, std::int64_t{5'000'000}),
              "org.freedesktop.DBus.Error.NotSupported");
    // Another track and a negative position get the same answer as a plausible request: the
    // refusal does not depend on the arguments.
    EXPECT_EQ(desktop.call("SetPosition", sdbus::ObjectPath("/other"), std::int64_t{-1}),
              "org.freedesktop.DBus.Error.NotSupported");
    // Wrong argument types: Seek takes an integer and Play takes nothing. Only the presence of an
    // error is checked, not its name.
    EXPECT_NE(desktop.call("Seek", std::string("far")), "");
    EXPECT_NE(desktop.call("Play", std::string("/etc/passwd")), "");
    EXPECT_EQ(desktop.call("OpenUri", std::string("file:///etc/passwd")),
              "org.freedesktop.DBus.Error.UnknownMethod");
    EXPECT_NE(desktop.set("Volume", sdbus::Variant(0.5)), "");
    EXPECT_EQ(desktop.get<double>("Volume"), 1.0);
    Foundation::RunLoop::main().runUntilIdle();
    EXPECT_TRUE(delegate->received.empty());
    // The clock was not advanced, so the position is still the 10 seconds published, and no
    // refused call has moved it.
    EXPECT_EQ(desktop.get<std::int64_t>("Position"), 10'000'000);
}

TEST_F(DesktopMediaControlsTest, AnotherInstanceHoldingTheNameGivesANumberedName) {
    auto other = sdbus::createSessionBusConnectionWithAddress(bus.address());
    // Taken before publish(), and held by `other` until the test ends, so the player finds the
    // name in use. Process 4321 would then get the usual name followed by ".instance4321".
    other->requestName(DesktopMediaControls::kBusName);
    auto controls = publish(song("Lạc trôi", 0, 1));
    ASSERT_TRUE(controls);
    EXPECT_EQ(controls->busName(),
              std::string(DesktopMediaControls::kBusName) + ".instance" + std::to_string(::getpid()));
    DesktopClient desktop(bus.address(), controls->busName());
    EXPECT_EQ(desktop.get<std::string>("PlaybackStatus"), "Playing");
}

TEST_F(DesktopMediaControlsTest, ABusThatGoesAwayLeavesTheCentreWorkingHeadless) {
    // Made before publishing so that the line logged when the bus goes is captured.
    Foundation::LogCapture log;
    auto controls = publish(song("Lạc trôi", 0, 1));
    ASSERT_TRUE(controls);
    bus.stop();
    waitFor([&] { return controls->isHeadless(); }, "the controls to give the bus up");
    auto& center = MPNowPlayingInfoCenter::defaultCenter();
    // Two more updates after the loss: the centre must still store them, and the count of one
    // below shows that they do not repeat the log line.
    center.setNowPlayingInfo(song("Chạy ngay đi", 0, 1));
    center.setNowPlayingInfo(song("Chạy ngay đi", 3, 0));
    EXPECT_EQ(*center.value<std::string>(MPMediaItemPropertyTitle), "Chạy ngay đi");
    EXPECT_EQ(linesWith(log, "Media controls stay headless"), 1u) << log.text();
}

// A plain test without the fixture, so no private bus is started for it. The information is set
// twice to show that the second time adds no further line.
TEST(DesktopMediaControlsWithoutBus, TheCentreSaysOnceThatItStaysHeadless) {
    Foundation::LogCapture log;
    auto& center = MPNowPlayingInfoCenter::defaultCenter();
    center.setNowPlayingInfo(song("Lạc trôi", 0, 1));
    center.setNowPlayingInfo(song("Lạc trôi", 1, 1));
    EXPECT_FALSE(center.desktopControls());
    EXPECT_EQ(linesWith(log, "No session bus: the media controls stay headless"), 1u) << log.text();
}

}  // namespace
}  // namespace MediaPlayer
