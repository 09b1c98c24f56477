/*
 * Keeps one list of lines for the whole process, dropping the oldest when full.
 */
#include "adsclient/AdsCallRecord.h"

#include "foundation/ProcessReset.h"

namespace AdsClient {

namespace {
std::vector<std::string>& record() {
    // Made on first use, which also registers its reset, and never deleted, so it can still be
    // used while other statics are destroyed.
    static auto* lines = [] {
        auto* made = new std::vector<std::string>();
        Foundation::ProcessReset::add("AdsClient.AdsCallRecord", [] { record().clear(); });
        return made;
    }();
    return *lines;
}
}  // namespace

void AdsCallRecord::add(std::string line) {
    auto& lines = record();
    // With 512 lines kept, the 513th pushes out the first.
    if (lines.size() >= keptLines)
        lines.erase(lines.begin());
    lines.push_back(std::move(line));
}

std::vector<std::string> AdsCallRecord::lines() {
    return record();
}

std::vector<std::string> AdsCallRecord::linesStartingWith(const std::string& prefix) {
    std::vector<std::string> found;
    for (const auto& line : record())
        if (line.starts_with(prefix))
            found.push_back(line);
    return found;
}

void AdsCallRecord::clear() {
    record().clear();
}

}  // namespace AdsClient
