#pragma once
// The app on a desktop: it chooses where the screen shows (a window, else the terminal, saying why in
// one line), where sound goes (the sound server, else silence, saying so), runs the application with its
// delegate, and closes down cleanly when the window closes or `quit` is typed: playback stopped, transfers
// cancelled, the database closed.

#include <functional>
#include <iosfwd>
#include <memory>

#include "DesktopOptions.h"
#include "uikit/UIApplication.h"

namespace lvt {

struct DesktopApp {
    using MakeDelegate = std::function<std::shared_ptr<UIKit::UIApplicationDelegate>()>;

    // `messages` receives the app's own lines (the terminal's screen and answers, notices); the terminal
    // reads its commands from `input`.
    static int run(int argc, char** argv, const DesktopOptions& options, const MakeDelegate& makeDelegate,
                   std::ostream& messages, int input = 0);
    // Stops every player, cancels the transfers of the shared session and releases the process-wide
    // state (which closes the database).
    static void closeDown();
};

}  // namespace lvt
