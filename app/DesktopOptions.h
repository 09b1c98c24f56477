#pragma once
// The options of how the app shows itself: --terminal (the screen as text, commands from standard
// input) and --tablet (a tablet-sized screen instead of a phone's).

#include <string>
#include <vector>

namespace lvt {

struct DesktopOptions {
    bool terminal = false;
    bool tablet = false;
    bool verbose = false;  // not an option of its own: the app's --verbose (the terminal prints more)

    // Takes the options it knows out of `args`, leaving the others.
    static DesktopOptions take(std::vector<std::string>& args);
    // Whether the environment names a display a window could open on ($DISPLAY or $WAYLAND_DISPLAY).
    static bool hasDisplay();
};

}  // namespace lvt
