/*
 * Adds the log's destinations on construction and holds their registrations as members; the level
 * is chosen once and shared by file and terminal.
 */
#include "app/AppLog.h"

namespace lvt {

AppLog::AppLog(const std::filesystem::path& dataFolder, bool verbose) {
    const auto level = verbose ? Foundation::LogLevel::debug : Foundation::LogLevel::info;
    file_ = Foundation::Log::addFile(fileIn(dataFolder), level);
    if (verbose)
        terminal_ = Foundation::Log::addTerminal(level);
}

std::filesystem::path AppLog::fileIn(const std::filesystem::path& dataFolder) {
    return dataFolder / "logs" / "lyravontel.log";
}

}  // namespace lvt
