// The real window under a virtual X server started for the test: desktop events pushed through SDL's
// queue reach the views.

#include <SDL2/SDL.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "DesktopApp.h"
#include "DesktopWindow.h"
#include "SampleScreen.h"
#include "ScreenActions.h"
#include "ScreenDump.h"
#include "WindowPicture.h"
#include "players/PlayerMp3ViewController.h"
#include "service-stub/ServiceStub.h"
#include "shell/AppDelegate.h"
#include "support/DesktopMouse.h"
#include "support/PrerollAdWait.h"
#include "support/StubbedApp.h"
#include "support/TestSupport.h"
#include "support/VirtualDisplay.h"
#include "uikit/UIImage.h"
#include "uikit/UITouchInjection.h"
#include "uikit/UIWindow.h"

namespace {

double processSeconds() {
    timespec t{};
    ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

class DesktopWindowTest : public lvt::testing::SampleScreenTest {
  protected:
    void SetUp() override {
        ASSERT_FALSE(xvfb.display().empty()) << "Xvfb did not start (scripts/setup installs it)";
        ::setenv("DISPLAY", xvfb.display().c_str(), 1);
        ::setenv("SDL_VIDEODRIVER", "x11", 1);
        SampleScreenTest::SetUp();
        std::string why;
        window = lvt::DesktopWindow::open(lvt::DesktopWindow::phoneSize, why);
        ASSERT_TRUE(window) << why;
        window->handlePendingEvents();
        window->redrawIfNeeded();
    }
    void TearDown() override { window.reset(); }

    // Pushes a mouse button event at a point of the screen (in points).
    void button(Uint32 type, UIKit::CGPoint at) {
        auto e = lvt::testing::mouseButton(*window, type, at);
        ASSERT_EQ(SDL_PushEvent(&e), 1);
    }
    void motion(UIKit::CGPoint at) {
        auto e = lvt::testing::mouseMotion(*window, at);
        ASSERT_EQ(SDL_PushEvent(&e), 1);
    }
    void click(UIKit::CGPoint at) {
        button(SDL_MOUSEBUTTONDOWN, at);
        button(SDL_MOUSEBUTTONUP, at);
        window->handlePendingEvents();
    }
    // The centre of song row `n` (from 1) while the list is at its top.
    static UIKit::CGPoint row(int n) { return {180, 152 + (n - 0.5) * lvt::SampleAppDelegate::rowHeight}; }

    lvt::testing::VirtualDisplay xvfb;
    std::shared_ptr<lvt::DesktopWindow> window;
};

TEST_F(DesktopWindowTest, AClickReachesTheRowUnderItAndIsRedrawnOnce) {
    EXPECT_EQ(window->scale(), 2);
    const int frames = window->framesDrawn();
    EXPECT_GE(frames, 1);
    EXPECT_FALSE(window->redrawIfNeeded());  // nothing changed: nothing drawn

    click(row(2));
    EXPECT_EQ(status(), "Đang phát: Bài hát 2");
    EXPECT_TRUE(window->redrawIfNeeded());
    EXPECT_EQ(window->framesDrawn(), frames + 1);
    ASSERT_TRUE(window->lastInputToFrame());
    // The time is recorded, not judged: this build is unoptimised and instrumented.
    RecordProperty("tap_to_frame_ms", std::to_string(*window->lastInputToFrame() * 1000));

    click({330, 126});  // the pause button
    EXPECT_EQ(status(), "Đã tạm dừng");
}

TEST_F(DesktopWindowTest, ADragFasterThanItIsHandledIsOneTouchThatScrollsTheList) {
    button(SDL_MOUSEBUTTONDOWN, row(8));
    for (int i = 1; i <= 60; ++i)
        motion({180, row(8).y - i * 5.0});
    button(SDL_MOUSEBUTTONUP, {180, row(8).y - 300});
    window->handlePendingEvents();
    EXPECT_GT(list()->contentOffset().y, 250);
    EXPECT_EQ(status(), "Sẵn sàng");
}

TEST_F(DesktopWindowTest, TheWheelScrollsAndIsDrawnAtOnceAndKeysTypeIntoTheFocusedFieldAndSubmit) {
    SDL_WarpMouseInWindow(nullptr, 360, 800);
    SDL_Event wheel{};
    wheel.type = SDL_MOUSEWHEEL;
    wheel.wheel.y = -3;  // towards the user: down the list
    ASSERT_EQ(SDL_PushEvent(&wheel), 1);
    window->handlePendingEvents();
    EXPECT_DOUBLE_EQ(list()->contentOffset().y, 120);
    // Drawn at once: the window shows the list where it now is, which is where a click lands.
    ASSERT_TRUE(window->redrawIfNeeded());
    const auto drawn = window->picture();
    ASSERT_TRUE(drawn);
    EXPECT_EQ(drawn->rgba(),
              lvt::WindowPicture::paint(*lvt::ScreenActions::window(), window->scale())->rgba());

    click({180, 82});  // the search field
    SDL_Event text{};
    text.type = SDL_TEXTINPUT;
    SDL_strlcpy(text.text.text, "Hà Nội", sizeof text.text.text);
    ASSERT_EQ(SDL_PushEvent(&text), 1);
    SDL_Event key{};
    key.type = SDL_KEYDOWN;
    key.key.keysym.sym = SDLK_RETURN;
    ASSERT_EQ(SDL_PushEvent(&key), 1);
    window->handlePendingEvents();
    EXPECT_EQ(status(), "Tìm: Hà Nội");
}

TEST_F(DesktopWindowTest, AnIdleWindowTakesNoProcessorTimeAndClosingStopsTheLoop) {
    // What the X server sends on mapping the window is handled and drawn first.
    for (int i = 0; i < 5; ++i)
        window->wait(0.05);
    const int frames = window->framesDrawn();
    const double before = processSeconds();
    const auto start = std::chrono::steady_clock::now();
    for (double left = 1.0; left > 0;
         left = 1.0 - std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count())
        window->wait(left);
    const double used = processSeconds() - before;
    RecordProperty("idle_cpu_percent", std::to_string(used * 100));
    // Waiting by polling would take most of a core; the margin is for the process's other threads on a
    // loaded machine.
    EXPECT_LT(used, 0.1);
    EXPECT_EQ(window->framesDrawn(), frames);

    SDL_Event quit{};
    quit.type = SDL_QUIT;
    ASSERT_EQ(SDL_PushEvent(&quit), 1);
    window->handlePendingEvents();
    EXPECT_TRUE(window->isClosed());
}

// The app itself in the window, against the service stub: its first screen is the home page.
class AppWindowTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_FALSE(xvfb.display().empty()) << "Xvfb did not start (scripts/setup installs it)";
        ::setenv("DISPLAY", xvfb.display().c_str(), 1);
        ::setenv("SDL_VIDEODRIVER", "x11", 1);
        ASSERT_NO_FATAL_FAILURE(lvt::testing::launchAppOnTheStub(stub));
        std::string why;
        window = lvt::DesktopWindow::open(lvt::DesktopWindow::phoneSize, why);
        ASSERT_TRUE(window) << why;
    }
    void TearDown() override {
        window.reset();
        lvt::DesktopApp::closeDown();
        if (stub)
            stub->stop();
    }

    // Lets the app's loop and the window turn until `condition` holds.
    bool waitFor(const std::function<bool()>& condition, const std::string& what) {
        return lvt::testing::waitFor(
            [&] {
                Foundation::RunLoop::main().advance(0.1);
                window->handlePendingEvents();
                window->redrawIfNeeded();
                return condition();
            },
            what);
    }
    static std::string screenText() {
        return lvt::ScreenDump(UIKit::UIApplication::shared().keyWindow()).text();
    }
    bool shows(const std::string& text) const { return screenText().find(text) != std::string::npos; }

    void click(UIKit::CGPoint at) {
        window->handlePendingEvents();
        for (Uint32 type : {SDL_MOUSEBUTTONDOWN, SDL_MOUSEBUTTONUP}) {
            SDL_Event e{};
            e.type = type;
            e.button.button = SDL_BUTTON_LEFT;
            e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
            e.button.clicks = 1;
            e.button.x = static_cast<Sint32>(at.x * window->scale());
            e.button.y = static_cast<Sint32>(at.y * window->scale());
            ASSERT_EQ(SDL_PushEvent(&e), 1);
            window->handlePendingEvents();
        }
    }

    // The player once it shows and plays its song; null when it does not come to that.
    std::shared_ptr<lvt::PlayerMp3ViewController> playingPlayer() {
        auto player = std::dynamic_pointer_cast<lvt::PlayerMp3ViewController>(
            lvt::BaseViewController::sharedPlayerMp3());
        const bool playing =
            player && waitFor(
                          [&] {
                              return player->isShowPlayerMp3 && player->playerAudio &&
                                     player->playerAudio->state().is(lvt::AudioPlayerState::Kind::playing);
                          },
                          "the song playing in the player");
        return playing ? player : nullptr;
    }

    // The window's picture, written where the test runs.
    void writePicture(const std::string& name) const {
        auto picture =
            lvt::WindowPicture::paint(*UIKit::UIApplication::shared().keyWindow(), window->scale());
        ASSERT_TRUE(picture);
        std::filesystem::create_directories("pictures");
        std::ofstream("pictures/" + name + ".png", std::ios::binary)
            << UIKit::UIImagePNGRepresentation(*UIKit::UIImage::fromCGImage(picture));
    }

    lvt::testing::VirtualDisplay xvfb;
    std::unique_ptr<lvt::stub::ServiceStub> stub;
    std::shared_ptr<lvt::DesktopWindow> window;
};

TEST_F(AppWindowTest, AClickOnAHomeSongPlaysItInThePlayerWhosePauseButtonPauses) {
    lvt::testing::answerWithoutPrerollAds(*stub);
    ASSERT_TRUE(waitFor([&] { return shows("Lạc Trôi") && shows("Sky Tour"); }, "the home page"));
    lvt::ScreenDump home(UIKit::UIApplication::shared().keyWindow());
    auto row = home.elementWithText("Lạc Trôi");
    ASSERT_TRUE(row);
    const int framesBefore = window->framesDrawn();
    click(UIKit::TouchInjector::centerInWindow(row));
    Foundation::RunLoop::main().advance(1);
    auto player = playingPlayer();
    ASSERT_TRUE(player);
    EXPECT_GT(window->framesDrawn(), framesBefore) << "the window shows the player";
    EXPECT_TRUE(shows("Lạc Trôi"));
    EXPECT_TRUE(shows("Tạm dừng")) << "the pause button";
    writePicture("app-window-player");

    ASSERT_TRUE(lvt::testing::waitForThePrerollAdToEnd(*player)) << "the ad over the player has ended";
    click(UIKit::TouchInjector::centerInWindow(player->btnPlayPause.lock()));
    ASSERT_TRUE(waitFor([&] { return player->playerAudio->state().is(lvt::AudioPlayerState::Kind::paused); },
                        "the song paused"));
    EXPECT_FALSE(shows("Tạm dừng")) << "the play button in its place";
    writePicture("app-window-paused");
}

// Before any song no mini player shows: a click on the part of the home's lowest visible row drawn in the
// window's last 50 points plays that row's song.
TEST_F(AppWindowTest, AClickOnTheHomesLowestVisibleRowBeforeAnySongPlaysIt) {
    lvt::testing::answerWithoutPrerollAds(*stub);
    ASSERT_TRUE(waitFor([&] { return shows("Người Lạ Ơi") && shows("Sky Tour"); }, "the home page"));
    auto row = lvt::ScreenDump(UIKit::UIApplication::shared().keyWindow()).elementWithText("Người Lạ Ơi");
    ASSERT_TRUE(row) << "the row is one to touch";
    const auto screen = UIKit::UIApplication::shared().keyWindow()->bounds();
    const auto shown = row->convertRectTo(row->bounds(), nullptr).intersection(screen);
    ASSERT_GT(shown.height(), 0);
    ASSERT_GT(shown.minY(), screen.maxY() - 50) << "the row is the lowest one drawn";
    click({shown.midX(), shown.midY()});
    auto player = playingPlayer();
    ASSERT_TRUE(player);
    EXPECT_EQ(player->songListenEntity->data->music->musicTitle, "Người Lạ Ơi");
}

}  // namespace
