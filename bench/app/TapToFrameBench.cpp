// A tap in the desktop window (a press and a release on a row of the sample screen, pushed through the
// desktop's event queue) to the end of the frame that shows it: the events handled, the view tree laid
// out and drawn at scale 2, the picture handed to the window. The window is a real one, on a virtual X
// server started for the program; the app runs on one processor core, as a phone's main thread would.
// A run is twenty taps on rows in turn; its figure is their median. Goal: one frame at 60 frames a
// second (16.7 ms).

#include <SDL2/SDL.h>
#include <fcntl.h>
#include <poll.h>
#include <sched.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "Comparison.h"
#include "DesktopWindow.h"
#include "SampleAppDelegate.h"
#include "foundation/RunLoop.h"
#include "support/VirtualDisplay.h"
#include "uikit/UIApplication.h"

namespace {

void pushButton(Uint32 type, double x, double y, double scale) {
    SDL_Event e{};
    e.type = type;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
    e.button.clicks = 1;
    e.button.x = static_cast<Sint32>(x * scale);
    e.button.y = static_cast<Sint32>(y * scale);
    SDL_PushEvent(&e);
}

constexpr int kTaps = 20;

// The median seconds from pushing a tap to the end of its frame, over `kTaps` taps on rows in turn;
// failed when a tap drew no frame.
double tapsToFrames(lvt::DesktopWindow& window) {
    static int row = 0;
    std::vector<double> times;
    for (int i = 0; i < kTaps; ++i) {
        row = (row + 1) % 8;
        const double y = 152 + (row + 0.5) * lvt::SampleAppDelegate::rowHeight;
        bool drew = false;
        times.push_back(lvt::bench::wallSeconds([&] {
            pushButton(SDL_MOUSEBUTTONDOWN, 180, y, window.scale());
            pushButton(SDL_MOUSEBUTTONUP, 180, y, window.scale());
            window.handlePendingEvents();
            Foundation::RunLoop::main().runUntilIdle();
            drew = window.redrawIfNeeded();
        }));
        if (!drew)
            return -1;
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    // One core for the app, the one it started on.
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(sched_getcpu(), &one);
    sched_setaffinity(0, sizeof one, &one);

    lvt::testing::VirtualDisplay display;
    if (display.display().empty()) {
        std::fprintf(stderr, "bench_app: Xvfb did not start (scripts/setup installs it)\n");
        return 2;
    }
    ::setenv("DISPLAY", display.display().c_str(), 1);
    ::setenv("SDL_VIDEODRIVER", "x11", 1);
    auto delegate = std::make_shared<lvt::SampleAppDelegate>();
    UIKit::UIApplication::shared().setDelegate(delegate);
    if (!UIKit::UIApplication::shared().simulateLaunch())
        return 1;
    Foundation::RunLoop::main().runUntilIdle();
    std::string why;
    auto window = lvt::DesktopWindow::open(lvt::DesktopWindow::phoneSize, why);
    if (!window) {
        std::fprintf(stderr, "bench_app: no window: %s\n", why.c_str());
        return 2;
    }
    window->handlePendingEvents();
    window->redrawIfNeeded();
    lvt::bench::add({"tap to its redrawn frame, one core", [&] { return tapsToFrames(*window); }, {}, 16.7});
    const int status = lvt::bench::runMain(argc, argv);
    window.reset();
    return status;
}
