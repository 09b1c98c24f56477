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

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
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
#include "shell/MainViewController.h"
#include "support/DesktopMouse.h"
#include "support/PrerollAdWait.h"
#include "support/StubbedApp.h"
#include "support/TestSupport.h"
#include "support/VirtualDisplay.h"
#include "ui/HomeHeaderView.h"
#include "uikit/UIImage.h"
#include "uikit/UITouchInjection.h"
#include "uikit/UIWindow.h"

// Last: Xlib's macros would change the headers above.
#include "XScreen.h"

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
    // The app's clock moved on, the window's events handled and what changed drawn.
    void look(double seconds) {
        Foundation::RunLoop::main().advance(seconds);
        window->handlePendingEvents();
        window->redrawIfNeeded();
    }
    static std::string screenText() {
        return lvt::ScreenDump(UIKit::UIApplication::shared().keyWindow()).text();
    }
    bool shows(const std::string& text) const { return screenText().find(text) != std::string::npos; }

    void click(UIKit::CGPoint at) {
        window->handlePendingEvents();
        for (Uint32 type : {SDL_MOUSEBUTTONDOWN, SDL_MOUSEBUTTONUP}) {
            auto e = lvt::testing::mouseButton(*window, type, at);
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

// How far what a window shows is from `picture` scaled into its `placement`: the largest difference of a
// colour's mean over a block of the picture (a 16 by 24 grid) and over the window's pixels under it, and
// how many pixels of the bars beside it are not black. `shown` is the window's pixels as 0xRRGGBB.
struct Likeness {
    double worstBlock = 0;
    int litBarPixels = 0;
};
Likeness compare(const std::vector<std::uint32_t>& shown, int width, int height,
                 const CoreGraphics::CGImage& picture, const lvt::WindowPicture::Placement& placement) {
    Likeness result;
    const double sx = static_cast<double>(placement.width) / picture.width();
    const double sy = static_cast<double>(placement.height) / picture.height();
    constexpr int across = 16, down = 24;
    for (int by = 0; by < down; ++by)
        for (int bx = 0; bx < across; ++bx) {
            const int x0 = picture.width() * bx / across, x1 = picture.width() * (bx + 1) / across;
            const int y0 = picture.height() * by / down, y1 = picture.height() * (by + 1) / down;
            double drawn[3] = {0, 0, 0}, seen[3] = {0, 0, 0};
            for (int y = y0; y < y1; ++y)
                for (int x = x0; x < x1; ++x)
                    for (int k = 0; k < 3; ++k)
                        drawn[k] +=
                            picture.rgba()[static_cast<std::size_t>((y * picture.width() + x) * 4 + k)];
            const int wx0 = placement.x + static_cast<int>(std::lround(x0 * sx));
            const int wx1 = placement.x + static_cast<int>(std::lround(x1 * sx));
            const int wy0 = placement.y + static_cast<int>(std::lround(y0 * sy));
            const int wy1 = placement.y + static_cast<int>(std::lround(y1 * sy));
            for (int y = wy0; y < wy1; ++y)
                for (int x = wx0; x < wx1; ++x)
                    for (int k = 0; k < 3; ++k)
                        seen[k] += (shown[static_cast<std::size_t>(y * width + x)] >> (16 - 8 * k)) & 0xff;
            for (int k = 0; k < 3; ++k)
                result.worstBlock = std::max(
                    result.worstBlock,
                    std::abs(drawn[k] / ((x1 - x0) * (y1 - y0)) - seen[k] / ((wx1 - wx0) * (wy1 - wy0))));
        }
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            if ((x < placement.x || x >= placement.x + placement.width || y < placement.y ||
                 y >= placement.y + placement.height) &&
                shown[static_cast<std::size_t>(y * width + x)] != 0)
                ++result.litBarPixels;
    return result;
}

// Made smaller, then larger, by another program on the display (as a window manager or a person does),
// the window shows the whole app at each size, between black bars, and a click lands on what is drawn
// under it: through the server's shared image, without it, and through a renderer at another depth.
TEST_F(AppWindowTest, AtEverySizeItIsGivenTheWindowShowsTheWholeAppAndAClickLandsOnWhatIsDrawnThere) {
    ASSERT_TRUE(waitFor([&] { return shows("Lạc Trôi"); }, "the home page"));
    auto app = lvt::AppDelegate::shared();
    const struct {
        const char* what;
        const char* screen;
        std::vector<std::string> options;
        double worstBlock;  // the most a block's colour may differ: a depth of 16 bits rounds colours
    } displays[] = {
        {"the shared image", "1280x1600x24", {}, 10},
        {"no shared memory", "1280x1600x24", {"-extension", "MIT-SHM"}, 10},
        {"a renderer at 16 bits", "1280x1600x16", {}, 14},
    };
    const struct { int width, height; } sizes[] = {{450, 900}, {1200, 1500}};
    for (const auto& d : displays) {
        SCOPED_TRACE(d.what);
        window.reset();
        const lvt::testing::VirtualDisplay display(d.screen, d.options);
        ASSERT_FALSE(display.display().empty());
        ::setenv("DISPLAY", display.display().c_str(), 1);
        const lvt::testing::XScreen screen(display.display());
        ASSERT_TRUE(screen.isOpen());
        std::string why;
        window = lvt::DesktopWindow::open(lvt::DesktopWindow::phoneSize, why);
        ASSERT_TRUE(window) << why;
        ASSERT_EQ(window->scale(), 2);
        // The window's events handled and what changed drawn, the app's clock standing still.
        const auto turn = [&] {
            window->handlePendingEvents();
            window->redrawIfNeeded();
        };
        Window shownWindow = 0;
        ASSERT_TRUE(lvt::testing::pollFor(
            [&] {
                turn();
                return (shownWindow = screen.find("Lyravontel")) != 0;
            },
            "the window shown"));
        const auto looksRight = [&](const std::string& what) {
            const auto fresh = lvt::WindowPicture::paint(*lvt::ScreenActions::window(), window->scale());
            Likeness likeness;
            const bool same = lvt::testing::pollFor(
                [&] {
                    turn();
                    const auto a = screen.attributes(shownWindow);
                    const auto pixels = screen.pixels(shownWindow);
                    if (pixels.size() !=
                        static_cast<std::size_t>(a.width) * static_cast<std::size_t>(a.height))
                        return false;
                    likeness = compare(pixels, a.width, a.height, *fresh, window->placement());
                    return likeness.worstBlock <= d.worstBlock && likeness.litBarPixels == 0;
                },
                what, 5);
            EXPECT_TRUE(same) << what << ": a block differs by " << likeness.worstBlock << ", "
                              << likeness.litBarPixels << " pixels of the bars are lit";
            // What the window shows, written where the test runs, to be looked at.
            const auto a = screen.attributes(shownWindow);
            std::vector<std::uint8_t> rgba;
            for (const std::uint32_t p : screen.pixels(shownWindow))
                rgba.insert(rgba.end(),
                            {static_cast<std::uint8_t>(p >> 16), static_cast<std::uint8_t>(p >> 8),
                             static_cast<std::uint8_t>(p), 255});
            std::filesystem::create_directories("pictures");
            std::string name = std::string(d.what) + "-" + what + "-" + std::to_string(a.width) + "x" +
                               std::to_string(a.height);
            std::replace(name.begin(), name.end(), ' ', '-');
            lvt::WindowPicture::writePng(CoreGraphics::CGImage(a.width, a.height, std::move(rgba)),
                                         "pictures/" + name + ".png");
        };
        looksRight("at its own size");
        for (const auto& size : sizes) {
            SCOPED_TRACE(std::to_string(size.width) + "x" + std::to_string(size.height));
            screen.resize(shownWindow, size.width, size.height);
            const auto expected = lvt::WindowPicture::place(750, 1334, size.width, size.height);
            ASSERT_TRUE(lvt::testing::pollFor(
                [&] {
                    turn();
                    const auto p = window->placement();
                    return p.x == expected.x && p.y == expected.y && p.width == expected.width &&
                           p.height == expected.height;
                },
                "the picture placed in the window's new size"));
            looksRight("the whole app in the window");
            const int whole = window->wholeFramesDrawn();
            const int frames = window->framesDrawn();
            // Nothing changed: nothing drawn, and the look costs next to nothing.
            const auto start = std::chrono::steady_clock::now();
            for (int i = 0; i < 20; ++i)
                EXPECT_FALSE(window->redrawIfNeeded());
            RecordProperty("unchanged_frame_ms_at_" + std::to_string(size.width),
                           std::to_string(std::chrono::duration<double, std::milli>(
                                              std::chrono::steady_clock::now() - start)
                                              .count() /
                                          20));
            EXPECT_EQ(window->framesDrawn(), frames);

            // The menu button where the window draws it, as the server tells a press and a release there.
            const auto button =
                UIKit::TouchInjector::centerInWindow(app->mainViewController->homeNavBar->btnMenu.lock());
            const double sx = static_cast<double>(expected.width) / 750,
                         sy = static_cast<double>(expected.height) / 1334;
            for (Uint32 type : {SDL_MOUSEBUTTONDOWN, SDL_MOUSEBUTTONUP}) {
                SDL_Event e{};
                e.type = type;
                e.button.button = SDL_BUTTON_LEFT;
                e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
                e.button.clicks = 1;
                e.button.x = expected.x + static_cast<Sint32>(button.x * 2 * sx);
                e.button.y = expected.y + static_cast<Sint32>(button.y * 2 * sy);
                ASSERT_EQ(SDL_PushEvent(&e), 1);
                turn();
            }
            const auto drawer = app->sideDrawerController();
            ASSERT_TRUE(drawer);
            ASSERT_TRUE(waitFor(
                [&] {
                    return drawer->leftViewState() == SideDrawer::SideDrawerController::LeftViewState::shown;
                },
                "the menu open"));
            look(1);
            looksRight("the open menu");
            EXPECT_EQ(window->wholeFramesDrawn(), whole) << "the menu's frames drew only what changed";
            EXPECT_GT(window->framesDrawn(), frames);
            drawer->toggleLeftView(false);
            ASSERT_TRUE(waitFor(
                [&] {
                    return drawer->leftViewState() == SideDrawer::SideDrawerController::LeftViewState::hidden;
                },
                "the menu closed"));
            look(1);
        }
        window.reset();
        ::setenv("DISPLAY", xvfb.display().c_str(), 1);
    }
}

// The window fits the screen it opens on, the whole picture in it (the header at its top, the player's
// close button at its top left). Where the display tells its density the scale comes from it (SDL reads it
// from the screen's size in millimetres when it leaves the display's outputs aside), and a picture too
// large at that scale is shown smaller; where it tells none (a virtual display's outputs), at scale 2
// where the screen fits at 2, else at 1, scaled down where even that does not fit.
TEST_F(AppWindowTest, TheWindowOpensWithinTheScreenForThePhoneAndTheTablet) {
    const struct {
        const char* screen;
        const char* dotsPerInch;  // none: the display tells no density
        UIKit::CGSize points;
        double scale;
        int width, height;  // of the window
    } cases[] = {
        {"1000x800x24", nullptr, lvt::DesktopWindow::phoneSize, 1, 375, 667},
        {"1000x800x24", nullptr, lvt::DesktopWindow::tabletSize, 1, 600, 800},
        {"1280x1600x24", nullptr, lvt::DesktopWindow::phoneSize, 2, 750, 1334},
        {"1280x1600x24", nullptr, lvt::DesktopWindow::tabletSize, 1, 768, 1024},
        {"300x400x24", nullptr, lvt::DesktopWindow::phoneSize, 1, 225, 400},
        {"1280x1600x24", "96", lvt::DesktopWindow::phoneSize, 1, 375, 667},
        {"1000x800x24", "192", lvt::DesktopWindow::phoneSize, 2, 450, 800},
        {"1000x800x24", "192", lvt::DesktopWindow::tabletSize, 2, 600, 800},
        {"2000x2400x24", "192", lvt::DesktopWindow::tabletSize, 2, 1536, 2048},
        {"2000x2400x24", "288", lvt::DesktopWindow::tabletSize, 3, 1800, 2400},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.screen) + " at " + (c.dotsPerInch ? c.dotsPerInch : "no") + " dpi, " +
                     std::to_string(c.points.width) + " points wide");
        window.reset();
        std::vector<std::string> options;
        if (c.dotsPerInch)
            options = {"-dpi", c.dotsPerInch};
        const lvt::testing::VirtualDisplay display(c.screen, options);
        ASSERT_FALSE(display.display().empty());
        ::setenv("DISPLAY", display.display().c_str(), 1);
        // A virtual display's outputs tell no size in millimetres, its screen does.
        if (c.dotsPerInch)
            ::setenv("SDL_VIDEO_X11_XRANDR", "0", 1);
        else
            ::unsetenv("SDL_VIDEO_X11_XRANDR");
        const lvt::testing::XScreen screen(display.display());
        std::string why;
        window = lvt::DesktopWindow::open(c.points, why);
        ASSERT_TRUE(window) << why;
        EXPECT_EQ(window->scale(), c.scale);
        Window shown = 0;
        ASSERT_TRUE(lvt::testing::pollFor(
            [&] {
                window->handlePendingEvents();
                return (shown = screen.find("Lyravontel")) != 0;
            },
            "the window shown"));
        const auto a = screen.attributes(shown);
        EXPECT_EQ(a.width, c.width);
        EXPECT_EQ(a.height, c.height);
        EXPECT_TRUE(a.x >= 0 && a.y >= 0 && a.x + a.width <= screen.width() &&
                    a.y + a.height <= screen.height())
            << a.width << "x" << a.height << " at " << a.x << "," << a.y;
        const auto p = window->placement();
        EXPECT_TRUE(p.x >= 0 && p.y >= 0 && p.x + p.width <= a.width && p.y + p.height <= a.height &&
                    (p.width == a.width || p.height == a.height))
            << "the picture whole in the window: " << p.width << "x" << p.height << " at " << p.x << ","
            << p.y;
        // The screen's corners are the window's: the header at the top, the player's chevron at its top left.
        const auto topLeft = window->windowPixel({0, 0});
        const auto bottomRight = window->windowPixel({c.points.width, c.points.height});
        EXPECT_NEAR(topLeft.x, p.x, 0.5);
        EXPECT_NEAR(topLeft.y, p.y, 0.5);
        EXPECT_NEAR(bottomRight.x, p.x + p.width, 0.5);
        EXPECT_NEAR(bottomRight.y, p.y + p.height, 0.5);
        const auto back = window->toPoints(bottomRight.x, bottomRight.y);
        EXPECT_NEAR(back.x, c.points.width, 1e-6);
        EXPECT_NEAR(back.y, c.points.height, 1e-6);
        window.reset();
    }
    ::unsetenv("SDL_VIDEO_X11_XRANDR");
    ::setenv("DISPLAY", xvfb.display().c_str(), 1);
}

// Where the window opens for what a display tells of itself: at the scale of its density (or, where it tells
// none, at 2 where the screen fits at 2 with the window manager's frame, else at 1), the window and its frame
// within the usable area, in its middle, the picture's proportions kept where it is shown smaller.
TEST(DesktopWindowOpening, TheWindowAndItsFrameLieWithinTheUsableAreaAtTheDisplaysScale) {
    using Display = lvt::DesktopWindow::Display;
    using Area = Display::Area;
    const auto phone = lvt::DesktopWindow::phoneSize;
    const auto tablet = lvt::DesktopWindow::tabletSize;
    const struct {
        const char* what;
        UIKit::CGSize points;
        Display display;
        double scale;
        int width, height;
    } cases[] = {
        {"96 dpi under a panel", phone, {Area{0, 28, 1920, 1052}, 96, 30, 2, 2, 2}, 1, 375, 667},
        {"192 dpi, taller than the room", phone, {Area{0, 28, 1920, 1052}, 192, 30, 2, 2, 2}, 2, 573, 1020},
        {"192 dpi, a tablet taller than the screen", tablet, {Area{0, 0, 2560, 1600}, 192}, 2, 1200, 1600},
        {"144 dpi counts as 2", tablet, {Area{0, 0, 3840, 2160}, 144, 40}, 2, 1536, 2048},
        {"288 dpi", phone, {Area{0, 0, 3840, 2160}, 288}, 3, 1125, 2001},
        {"no density, fits at 2", phone, {Area{0, 0, 1000, 1400}}, 2, 750, 1334},
        {"no density, the frame leaves no room at 2", phone, {Area{0, 0, 1000, 1400}, 0, 70}, 1, 375, 667},
        {"a density that is no number", tablet, {Area{0, 0, 1000, 800}, std::nan("")}, 1, 600, 800},
        {"a second screen to the right", tablet, {Area{1920, 0, 1280, 1024}, 96}, 1, 768, 1024},
        {"a screen too small at 1", phone, {Area{0, 0, 300, 400}, 96}, 1, 225, 400},
        {"no usable area told", phone, {std::nullopt, 192}, 2, 750, 1334},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto o = lvt::DesktopWindow::opening(c.points, c.display);
        EXPECT_EQ(o.scale, c.scale);
        EXPECT_EQ(o.width, c.width);
        EXPECT_EQ(o.height, c.height);
        EXPECT_NEAR(static_cast<double>(o.width) / o.height, c.points.width / c.points.height,
                    1.0 / o.height);
        const auto& d = c.display;
        if (!d.usable) {
            EXPECT_FALSE(o.x || o.y) << "placed by the window manager";
            continue;
        }
        ASSERT_TRUE(o.x && o.y);
        const Area& u = *d.usable;
        EXPECT_GE(*o.x - d.frameLeft, u.x);
        EXPECT_GE(*o.y - d.frameTop, u.y);
        EXPECT_LE(*o.x + o.width + d.frameRight, u.x + u.width);
        EXPECT_LE(*o.y + o.height + d.frameBottom, u.y + u.height);
        // In the middle of the room the frame leaves, within a pixel.
        EXPECT_NEAR((*o.x - d.frameLeft - u.x) - (u.x + u.width - *o.x - o.width - d.frameRight), 0, 1);
        EXPECT_NEAR((*o.y - d.frameTop - u.y) - (u.y + u.height - *o.y - o.height - d.frameBottom), 0, 1);
    }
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
