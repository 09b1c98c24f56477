#pragma once
// The options of how the app shows itself: --terminal (the screen as text, commands from standard
// input) and --tablet (a tablet-sized screen instead of a phone's).

#include <string>
#include <vector>

namespace lvt {

struct DesktopOptions {
    bool terminal = false;
    bool tablet = false;

    // Takes the options it knows out of `args`, leaving the others.
    static DesktopOptions take(std::vector<std::string>& args);
};

}  // namespace lvt
