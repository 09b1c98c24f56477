/*
 * Tells which stored paths name downloads, whether their files exist, and what media files lie
 * under Documents. `isDownloadPath` and `normalPath` work on the text alone, while `fileThere` and
 * `mediaFiles` look at the disk. A path is normalized before its folder is judged, so different
 * spellings of one path get the same answer.
 */
#include "database/DownloadFolder.h"

#include <algorithm>
#include <string_view>
#include <system_error>

#include "database/DownloadRecord.h"
#include "foundation/FileManager.h"
#include "service/StringUtils.h"

namespace lvt {

namespace fs = std::filesystem;

bool DownloadFolder::isDownloadPath(const std::string& path) {
    const fs::path normal(normalPath(path));
    // A blank path normalizes to an empty one and stops here, so taking the first part below is
    // valid.
    if (normal.empty() || normal.is_absolute())
        return false;
    auto part = normal.begin();
    const std::string folder = part->string();
    if (folder != mediaFolder && folder != coverFolder)
        return false;
    int parts = 0;
    for (const auto& each : normal) {
        if (each == "..")
            return false;
        ++parts;
    }
    return parts > 1;
}

bool DownloadFolder::fileThere(const std::string& relative) {
    if (StringUtils::isBlank(relative))
        return false;
    const auto path = Foundation::FileManager::defaultManager().resolveInDocuments(relative);
    // With an error code, a path that cannot be examined counts as not there instead of throwing.
    std::error_code ec;
    return path && fs::is_regular_file(*path, ec);
}

std::vector<std::string> DownloadFolder::mediaFiles(const fs::path& documents) {
    std::vector<std::string> files;
    std::error_code ec;
    // A folder that is missing or cannot be opened gives an empty range, and so an empty list.
    for (const auto& entry : fs::directory_iterator(documents / mediaFolder, ec)) {
        const std::string name = entry.path().filename().string();
        std::error_code fileError;
        if (name.empty() || name[0] == '.' || DownloadRecord::isRecordFileName(name) ||
            !entry.is_regular_file(fileError))
            continue;
        files.push_back(std::string(mediaFolder) + "/" + name);
    }
    // Directory iteration has no specified order; sorting makes the result repeatable.
    std::sort(files.begin(), files.end());
    return files;
}

namespace {

// Whether `path` is relative and names each part by a name of its own, with nothing around it: as
// normal as it gets.
bool alreadyNormal(std::string_view path) {
    if (path.empty() || path != StringUtils::trimmed(path))
        return false;
    std::size_t from = 0;
    while (true) {
        // The last part has no slash after it, so `find` gives npos and `min` turns that into the
        // path's end.
        const std::size_t to = std::min(path.find('/', from), path.size());
        const std::string_view part = path.substr(from, to - from);
        // An empty part means a leading, doubled or trailing slash, so absolute paths fail here
        // too.
        if (part.empty() || part == "." || part == "..")
            return false;
        if (to == path.size())
            return true;
        from = to + 1;
    }
}

}  // namespace

std::string DownloadFolder::normalPath(const std::string& path) {
    // Most stored paths are; the others are made so.
    if (alreadyNormal(path))
        return path;
    // Resolves the parts without reading the disk, so links are not followed: "a/./b/../c" becomes
    // "a/c".
    std::string text = fs::path(std::string(StringUtils::trimmed(path))).lexically_normal().generic_string();
    if (text.rfind("./", 0) == 0)
        text.erase(0, 2);
    return text;
}

}  // namespace lvt
