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
            options.apiBaseUrl.clear();
        } else if (arg == "--api" && hasValue) {
            options.apiBaseUrl = argv[++i];
            options.stub = false;
        } else if (arg == "--catalogue" && hasValue) {
            options.catalogue = std::filesystem::path(argv[++i]);
        } else {
            parsed.error =
                (arg == "--api" || arg == "--catalogue") ? arg + " needs a value" : "unknown option: " + arg;
            return parsed;
        }
    }
    if (!options.apiBaseUrl.empty() && options.apiBaseUrl.back() != '/') {
        options.apiBaseUrl += '/';
    }
    return parsed;
}

std::string AppOptions::usage() {
    return "usage: lyravontel [--stub | --api URL] [--catalogue DIR] [--verbose] [--help]\n"
           "  --stub           run against the local service stub in this process (the default)\n"
           "  --api URL        run against the service whose REST API is at URL\n"
           "  --catalogue DIR  the stub's catalogue folder (default: the one shipped with the program)\n"
           "  --verbose        show the log on the terminal too (it always goes to\n"
           "                   <data folder>/logs/lyravontel.log)\n"
           "  --help           show this text\n"
           "Settings: $LVT_CONFIG or <data folder>/config.json, then LVT_<NAME> environment variables;\n"
           "the data folder is $LVT_DATA_DIR, else ~/.local/share/lyravontel.\n";
}

}  // namespace lvt
