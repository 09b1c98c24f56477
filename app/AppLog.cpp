#include "app/AppLog.h"

namespace lvt {

AppLog::AppLog(const std::filesystem::path& dataFolder, bool toTerminal) {
    file_ = Foundation::Log::addFile(fileIn(dataFolder), Foundation::LogLevel::debug);
    if (toTerminal) {
        terminal_ = Foundation::Log::addTerminal(Foundation::LogLevel::debug);
    }
}

std::filesystem::path AppLog::fileIn(const std::filesystem::path& dataFolder) {
    return dataFolder / "logs" / "lyravontel.log";
}

}  // namespace lvt
