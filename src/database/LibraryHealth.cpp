/*
 * Checks the library file with SQLite and records damage in a mark file that outlasts the run. A
 * statement's failure code that suggests damage starts a check on a worker thread. Its result
 * comes back through the main run loop, which either reports the damage or counts a passed check.
 * One check runs at a time, and none starts once damage is known.
 */
#include "database/LibraryHealth.h"

#include <sqlite3.h>

#include <fstream>
#include <string_view>
#include <system_error>
#include <utility>

#include "database/DiskSync.h"
#include "database/LibraryFiles.h"
#include "foundation/Log.h"
#include "foundation/RunLoop.h"

namespace lvt {

namespace fs = std::filesystem;

fs::path LibraryHealth::markPath(const fs::path& library) {
    return LibraryFiles::withSuffix(library, LibraryFiles::kFoundDamaged);
}

bool LibraryHealth::isMarked(const fs::path& library) {
    std::error_code ignored;
    return fs::exists(markPath(library), ignored);
}

void LibraryHealth::removeMark(const fs::path& library) {
    std::error_code ignored;
    if (fs::remove(markPath(library), ignored))
        DiskSync::folderOf(library);
}

// Three results: true for sound, false for damaged, and none when the check could not tell, as
// when the file cannot be opened or stays locked.
std::optional<bool> LibraryHealth::passesCheck(const fs::path& file) {
    sqlite3* db = nullptr;
    std::optional<bool> sound;
    if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        // A write of the library's under way is waited for.
        sqlite3_busy_timeout(db, 2000);
        sqlite3_stmt* check = nullptr;
        int rc = sqlite3_prepare_v2(db, "PRAGMA quick_check(1)", -1, &check, nullptr);
        // The step's code replaces the preparation's, so damage met at either point reaches the
        // test below.
        if (rc == SQLITE_OK)
            rc = sqlite3_step(check);
        if (rc == SQLITE_ROW) {
            const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(check, 0));
            sound = text && std::string_view(text) == "ok";
        } else if (isDamageCode(rc)) {
            sound = false;
        }
        // The statement goes before its connection: `sqlite3_close` refuses to close one that
        // still has statements.
        sqlite3_finalize(check);
    }
    // Also needed after a failed open, which usually still leaves a handle; closing null does
    // nothing.
    sqlite3_close(db);
    return sound;
}

bool LibraryHealth::checkAndMark(const fs::path& library) {
    // An empty result also differs from false, so a check that could not tell leaves no mark.
    if (passesCheck(library) != false)
        return false;
    const fs::path mark = markPath(library);
    // The unnamed stream closes at the end of this statement, so its text has left the buffer
    // before the file is synced.
    std::ofstream(mark, std::ios::trunc) << "found damaged during a run\n";
    // On the disk before anything is told of it: the next start takes the library back.
    DiskSync::file(mark);
    DiskSync::folderOf(mark);
    return true;
}

bool LibraryHealth::isDamageCode(int code) {
    // The low byte of an extended code is its primary code: 267 (`SQLITE_CORRUPT_VTAB`) gives 11,
    // `SQLITE_CORRUPT`.
    const int primary = code & 0xff;
    return primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB;
}

LibraryHealth::LibraryHealth(fs::path library, std::function<void()> foundDamaged)
    : library_(std::move(library)), foundDamaged_(std::move(foundDamaged)) {}

LibraryHealth::~LibraryHealth() {
    // Waits for a check under way to end. The worker holds no owning reference, so it cannot end
    // up here joining itself.
    joinWorker();
}

void LibraryHealth::found() {
    if (damaged_)
        return;
    // Set before the callback, so a call back into here returns at once and the callback runs once
    // at most.
    damaged_ = true;
    if (foundDamaged_)
        foundDamaged_();
}

void LibraryHealth::noteFailure(int code) {
    if (!isDamageCode(code) || damaged_ || checking_)
        return;
    Foundation::Log::error("database",
                           "A statement of the library fails as on a damaged file; the library "
                           "is checked");
    checking_ = true;
    // An ended check's thread stays joinable, and assigning over a joinable `std::thread` ends the
    // program.
    joinWorker();
    std::weak_ptr<LibraryHealth> weak = weak_from_this();
    // The worker gets its own copy of the path and touches no member.
    worker_ = std::thread([weak, library = library_] {
        const bool damaged = checkAndMark(library);
        Foundation::RunLoop::main().async([weak, damaged] {
            // Empty if the object went while the result was queued; the mark, if made, is already
            // on the disk.
            auto self = weak.lock();
            if (!self)
                return;
            self->checking_ = false;
            if (damaged) {
                self->found();
            } else {
                ++self->checksPassed_;
                Foundation::Log::info("database", "The library passes its check");
            }
        });
    });
}

void LibraryHealth::joinWorker() {
    if (worker_.joinable())
        worker_.join();
}

}  // namespace lvt
