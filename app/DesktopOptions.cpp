/*
 * Picks the display options out of the argument list and checks the environment for a display.
 */
#include "DesktopOptions.h"

#include <algorithm>
#include <cstdlib>

namespace lvt {

DesktopOptions DesktopOptions::take(std::vector<std::string>& args) {
    DesktopOptions options;
    // The assignments yield true, so a known argument is noted and erased at once.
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
    // A variable set to an empty string counts as unset.
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY"})
        if (const char* value = std::getenv(name); value && *value)
            return true;
    return false;
}

}  // namespace lvt
