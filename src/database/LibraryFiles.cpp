/*
 * Builds the names of the files kept beside the library and recognizes them again. Recognition
 * cuts the library's name off the front, then one SQLite companion suffix off the end, and
 * compares what is left with the known suffixes. Only file names are compared, not folders, and
 * the disk is not read.
 */
#include "database/LibraryFiles.h"

#include <algorithm>
#include <cctype>
#include <optional>

namespace lvt {

namespace fs = std::filesystem;

namespace {

// What follows the library's name in `name`; none when it does not begin with it.
std::optional<std::string_view> restOf(std::string_view name, std::string_view library) {
    // `substr` stops at the end of a name shorter than the library's, which then compares unequal.
    if (name.substr(0, library.size()) != library)
        return std::nullopt;
    return name.substr(library.size());
}

// `rest` less the suffix of one of SQLite's companions at its end.
std::string_view withoutCompanion(std::string_view rest) {
    // At most one companion suffix comes off: ".backup-wal" leaves ".backup".
    for (const std::string_view companion :
         {LibraryFiles::kLog, LibraryFiles::kSharedMemory, LibraryFiles::kJournal})
        if (rest.ends_with(companion))
            return rest.substr(0, rest.size() - companion.size());
    return rest;
}

// Whether `rest` is the suffix of a damaged copy: ".damaged", or ".damaged-" and a number.
bool namesDamagedCopy(std::string_view rest) {
    if (!rest.starts_with(LibraryFiles::kDamaged))
        return false;
    rest.remove_prefix(LibraryFiles::kDamaged.size());
    if (rest.empty())
        return true;
    // After ".damaged", "-2" passes, while "-" alone and "-x" fail.
    return rest.size() > 1 && rest.front() == '-' &&
           std::all_of(rest.begin() + 1, rest.end(), [](unsigned char c) { return std::isdigit(c); });
}

}  // namespace

fs::path LibraryFiles::withSuffix(const fs::path& file, std::string_view suffix) {
    fs::path named = file;
    // `+=` appends to the file name itself, where `/=` would add a path component.
    named += suffix;
    return named;
}

fs::path LibraryFiles::damagedAside(const fs::path& library, int n) {
    return withSuffix(library,
                      n == 1 ? std::string(kDamaged) : std::string(kDamaged) + "-" + std::to_string(n));
}

bool LibraryFiles::isLibraryFile(const fs::path& file, const fs::path& library) {
    // Held in a variable because `rest` and `own` are views into it.
    const std::string name = file.filename().string();
    const auto rest = restOf(name, library.filename().string());
    if (!rest)
        return false;
    const std::string_view own = withoutCompanion(*rest);
    // An empty rest is the library or its own companion. A copy being written is matched by its
    // beginning, as its process and copy numbers vary.
    if (own.empty() || namesDamagedCopy(own) || own.starts_with(kCopyBeingWritten))
        return true;
    for (const std::string_view suffix : {kLastGoodCopy, kCopyBeforeRestore, kRestoring, kFoundDamaged,
                                          kChangedSinceCopy, kKeptChanges, kCopysLogPosition})
        if (own == suffix)
            return true;
    return false;
}

bool LibraryFiles::isDamagedCopy(const fs::path& file, const fs::path& library) {
    const std::string name = file.filename().string();
    const auto rest = restOf(name, library.filename().string());
    // The companion suffix is left on here, so ".damaged-wal" fails the digit test.
    return rest && namesDamagedCopy(*rest);
}

}  // namespace lvt
