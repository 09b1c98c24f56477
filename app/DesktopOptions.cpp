#include "DesktopOptions.h"

#include <algorithm>
#include <cstdlib>

namespace lvt {

DesktopOptions DesktopOptions::take(std::vector<std::string>& args) {
    DesktopOptions options;
    std::erase_if(args, [&options](const std::string& arg) {
        if (arg == "--terminal")
            return options.terminal = true;
        if (arg == "--tablet")
            return options.tablet = true;
        return false;
    });
    return options;
}

bool DesktopOptions::hasDisplay() {
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY"})
        if (const char* value = std::getenv(name); value && *value)
            return true;
    return false;
}

const char* DesktopOptions::usage() {
    return "  --terminal   show the screen as text and read commands (tap N, type TEXT, back, quit, "
           "help...)\n"
           "               from standard input; the default when no window can open\n"
           "  --tablet     a tablet-sized screen instead of a phone's\n";
}

}  // namespace lvt
