/*
 * Reads the arguments once, from left to right, into a Parsed and stops at the first one it cannot
 * use.
 */
#include "app/AppOptions.h"

namespace lvt {

AppOptions::Parsed AppOptions::parse(int argc, const char* const* argv) {
    Parsed parsed;
    AppOptions& options = parsed.options;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const bool hasValue = i + 1 < argc;
        if (arg == "--help" || arg == "-h") {
            options.help = true;
        } else if (arg == "--verbose" || arg == "-v") {
            options.verbose = true;
        } else if (arg == "--stub") {
            options.stub = true;
            // --stub and --api undo each other, so the later one wins.
            options.apiBaseUrl.clear();
        } else if (arg == "--api" && hasValue) {
            // Whatever follows is consumed as the value, even if it looks like an option.
            options.apiBaseUrl = argv[++i];
            options.stub = false;
        } else if (arg == "--catalogue" && hasValue) {
            options.catalogue = std::filesystem::path(argv[++i]);
        } else {
            // --api and --catalogue get here only as the last argument, where hasValue is false.
            parsed.error =
                (arg == "--api" || arg == "--catalogue") ? arg + " needs a value" : "unknown option: " + arg;
            return parsed;
        }
    }
    return parsed;
}

std::string_view AppOptions::usage() {
    // app/usage.txt as a string literal, made by the build.
    static constexpr std::string_view text =
#include "AppUsage.inc"
        ;
    return text;
}

}  // namespace lvt
