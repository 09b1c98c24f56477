#pragma once
// The command line of the app.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace lvt {

struct AppOptions {
    bool help = false;
    bool verbose = false;
    // Empty: the local stub in this process (unless the configuration names an API base URL).
    std::string apiBaseUrl;
    bool stub = false;  // --stub given: the stub even where the configuration names an API
    std::optional<std::filesystem::path> catalogue;

    // The options, or the error text of the first argument that is not understood.
    struct Parsed;
    static Parsed parse(int argc, const char* const* argv);
    // The usage text of every option of the program (app/usage.txt, which scripts/run prints too).
    static std::string_view usage();
};

struct AppOptions::Parsed {
    AppOptions options;
    std::string error;  // empty when every argument was understood
};

}  // namespace lvt
