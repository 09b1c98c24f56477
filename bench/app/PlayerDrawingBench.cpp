// A song playing with the player open in the desktop window: the app's processor time (all its threads)
// per second of playing, the window drawing what moves over the player's blurred cover (the clock, the
// slider, the lyric line) as the app's loop turns in real time. The app runs whole, against the local
// service stub in this process, in a real window on a virtual X server started for the program; the
// song decodes to a silent sink. Each run seeks the song back near its start and lets it play two
// seconds (half a second with LVT_BENCH_QUICK).
//
// Two results: the share of a core in milliseconds a second (goal: 30, three percent of a core), and the
// same against its bare baseline, the same seconds of playing with the window drawing nothing (the loop
// turning as a terminal's does), whose ratio tells the drawing's part (recorded).

#include <SDL2/SDL.h>
#include <time.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "AppScreens.h"
#include "Comparison.h"
#include "DesktopWindow.h"
#include "foundation/BuildSettings.h"
#include "foundation/RunLoop.h"
#include "players/PlayerMp3ViewController.h"
#include "service-stub/ServiceStub.h"
#include "shell/AppDelegate.h"
#include "support/VirtualDisplay.h"
#include "uikit/UIApplication.h"
#include "uikit/UILabel.h"
#include "uikit/UIScreen.h"
#include "uikit/UITouchInjection.h"
#include "uikit/UIWindow.h"

namespace {

namespace fs = std::filesystem;

double processSeconds() {
    timespec t{};
    ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

double seconds() {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

std::shared_ptr<UIKit::UILabel> labelReading(const std::shared_ptr<UIKit::UIView>& root,
                                             const std::string& text) {
    if (root->isHidden())
        return nullptr;
    if (auto label = std::dynamic_pointer_cast<UIKit::UILabel>(root); label && label->text() == text)
        return label;
    for (const auto& child : root->subviews())
        if (auto found = labelReading(child, text))
            return found;
    return nullptr;
}

std::shared_ptr<lvt::PlayerMp3ViewController> player() {
    return std::dynamic_pointer_cast<lvt::PlayerMp3ViewController>(
        lvt::BaseViewController::sharedPlayerMp3());
}

bool playing() {
    auto p = player();
    return p && p->isShowPlayerMp3 && p->playerAudio &&
           p->playerAudio->state().is(lvt::AudioPlayerState::Kind::playing);
}

class PlayingPlayer {
  public:
    // False, with the reason printed, when the app cannot be brought to a song playing in its player.
    bool start() {
        display_ = std::make_unique<lvt::testing::VirtualDisplay>();
        if (display_->display().empty())
            return fail("Xvfb did not start (scripts/setup installs it)");
        ::setenv("DISPLAY", display_->display().c_str(), 1);
        ::setenv("SDL_VIDEODRIVER", "x11", 1);
        data_ = fs::temp_directory_path() / ("lvt-bench-player-" + std::to_string(::getpid()));
        fs::create_directories(data_);
        ::setenv("LVT_DATA_DIR", data_.c_str(), 1);

        lvt::stub::ServiceStub::Options options;
        options.catalogue = LVT_STUB_CATALOGUE;
        stub_ = std::make_unique<lvt::stub::ServiceStub>(options);
        if (!stub_->start())
            return fail("the stub did not start");
        // No pre-roll ad over the player: the song plays at once.
        stub_->addRoute(lvt::stub::Route::withBody("*", "/api/code_ads/ios_preroll", "", 404));
        auto& settings = Foundation::BuildSettings::shared();
        settings.set("api_base_url", stub_->apiBaseUrl());
        settings.set("static_host", stub_->baseUrl());

        auto& loop = Foundation::RunLoop::main();
        loop.useRealClock();
        std::string why;
        window_ = lvt::DesktopWindow::open(lvt::DesktopWindow::phoneSize, why);
        if (!window_)
            return fail("no window: " + why);
        UIKit::UIScreen::main().setScale(window_->scale());
        lvt::AppScreens::install();
        auto& app = UIKit::UIApplication::shared();
        app.setDelegate(UIKit::make<lvt::AppDelegate>());
        if (!app.simulateLaunch())
            return fail("the app did not launch");
        app.simulateDidBecomeActive();
        if (!turnUntil(
                [] {
                    return labelReading(UIKit::UIApplication::shared().keyWindow(), "Lạc Trôi") != nullptr;
                },
                30))
            return fail("the home page did not come");
        UIKit::TouchInjector::tap(labelReading(UIKit::UIApplication::shared().keyWindow(), "Lạc Trôi"));
        if (!turnUntil(playing, 30))
            return fail("the song did not play in the player");
        turnUntil([] { return false; }, 1);
        return true;
    }

    // The processor seconds a second of playing takes, the window drawing or not.
    double share(bool drawing) {
        auto p = player();
        bool sought = false;
        p->playerAudio->seek(
            1, false, CoreMedia::kCMTimePositiveInfinity, CoreMedia::kCMTimePositiveInfinity,
            [&sought](bool) { sought = true; });
        turnUntil([&] { return sought; }, 5);
        turnUntil([] { return false; }, 0.3);
        const double length = lvt::bench::quick() ? 0.5 : 2.0;
        const double cpu = processSeconds();
        const double start = seconds();
        auto& loop = Foundation::RunLoop::main();
        if (drawing) {
            loop.setHost(window_);
            loop.asyncAfter(length, [&loop] { loop.stop(); });
            loop.run();
            loop.setHost(nullptr);
        } else {
            loop.runUntil([] { return false; }, length);
        }
        const double used = processSeconds() - cpu;
        const double elapsed = seconds() - start;
        return playing() && elapsed > 0 ? used / elapsed : -1;
    }

    void stop() {
        window_.reset();
        if (stub_)
            stub_->stop();
        std::error_code ignored;
        fs::remove_all(data_, ignored);
    }

  private:
    bool fail(const std::string& why) {
        std::fprintf(stderr, "bench_app_player: %s\n", why.c_str());
        return false;
    }
    // Turns the app's loop and the window until `condition` holds or `limit` seconds have passed.
    bool turnUntil(const std::function<bool()>& condition, double limit) {
        const double end = seconds() + limit;
        while (!condition()) {
            if (seconds() > end)
                return false;
            Foundation::RunLoop::main().runUntil([] { return false; }, 0.02);
            window_->handlePendingEvents();
            window_->redrawIfNeeded();
        }
        return true;
    }

    std::unique_ptr<lvt::testing::VirtualDisplay> display_;
    fs::path data_;
    std::unique_ptr<lvt::stub::ServiceStub> stub_;
    std::shared_ptr<lvt::DesktopWindow> window_;
};

}  // namespace

int main(int argc, char** argv) {
    PlayingPlayer app;
    if (!app.start()) {
        app.stop();
        return 2;
    }
    lvt::bench::add({"a song playing with the player open, ms of a core a second",
                     [&] { return app.share(true); },
                     {},
                     30});
    lvt::bench::add({"a song playing with the player open, drawn against not drawn",
                     [&] { return app.share(true); }, [&] { return app.share(false); }, 0});
    const int status = lvt::bench::runMain(argc, argv);
    app.stop();
    return status;
}
