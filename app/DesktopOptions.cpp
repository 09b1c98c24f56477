#include "DesktopOptions.h"

#include <algorithm>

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

}  // namespace lvt
