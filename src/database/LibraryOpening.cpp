#include "database/LibraryOpening.h"

#include <SQLiteCpp/Column.h>
#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Exception.h>
#include <SQLiteCpp/Statement.h>
#include <sqlite3.h>

#include <string>
#include <utility>

#include "database/DiskSync.h"
#include "database/LibraryHealth.h"
#include "database/LibraryNotice.h"
#include "database/LibraryRestore.h"
#include "database/LibraryRestoreSource.h"
#include "foundation/FileManager.h"
#include "foundation/Log.h"
#include "foundation/ProcessReset.h"

namespace lvt {

namespace fs = std::filesystem;

namespace {

// The tests' look at the restore's steps, for the run.
struct Hook {
    std::function<void(LibraryOpening::Step)> afterStep;
};

Hook& hook() {
    return Foundation::ProcessReset::state<Hook>("lvt.LibraryOpening.hook");
}

void reached(LibraryOpening::Step step) {
    if (const auto& afterStep = hook().afterStep)
        afterStep(step);
}

void print(const std::string& line) {
    Foundation::Log::info("database", line);
}

// True when the open file is not a database or fails the quick consistency check.
bool isDamaged(SQLite::Database& db) {
    try {
        SQLite::Statement check(db, "PRAGMA quick_check(1)");
        return !check.executeStep() || check.getColumn(0).getString() != "ok";
    } catch (const SQLite::Exception& e) {
        const int code = e.getErrorCode();
        if (code == SQLITE_NOTADB || code == SQLITE_CORRUPT)
            return true;
        throw;
    }
}

fs::path withSuffix(const fs::path& path, const std::string& suffix) {
    fs::path named = path;
    named += suffix;
    return named;
}

// The first free "<name>.damaged[-n]" beside `path`.
std::optional<fs::path> asideName(const fs::path& path) {
    const Foundation::FileManager& files = Foundation::FileManager::defaultManager();
    for (int n = 1; n < 1000; ++n) {
        const fs::path aside = withSuffix(path, n == 1 ? ".damaged" : ".damaged-" + std::to_string(n));
        if (!files.fileExists(aside))
            return aside;
    }
    return std::nullopt;
}

// Moves the damaged file, with its journal files, to `aside`.
bool keepAside(const fs::path& path, const fs::path& aside) {
    const Foundation::FileManager& files = Foundation::FileManager::defaultManager();
    if (!files.moveItem(path, aside))
        return false;
    for (const char* suffix : {"-journal", "-wal"}) {
        const fs::path companion = withSuffix(path, suffix);
        // Never left to the library that takes its place (its changes are read already).
        if (files.fileExists(companion) && !files.moveItem(companion, withSuffix(aside, suffix)))
            files.removeItem(companion);
    }
    files.removeItem(withSuffix(path, "-shm"));
    return true;
}

void removeWithJournal(const fs::path& path) {
    const Foundation::FileManager& files = Foundation::FileManager::defaultManager();
    files.removeItem(path);
    files.removeItem(withSuffix(path, "-journal"));
}

}  // namespace

void LibraryOpening::setAfterStepForTesting(std::function<void(Step)> afterStep) {
    hook().afterStep = std::move(afterStep);
}

LibraryOpening::LibraryOpening(fs::path library) : library_(std::move(library)) {}

// The end of a restore, once the library made afresh is written whole beside the damaged one and the
// damaged file is kept aside: the copy taken back from kept, the damage mark removed (before the restored
// library is in place, so that a mark left never takes it back), the library in place. Each step, synced,
// is one a run ended after it leaves for the next start to do again.
bool LibraryOpening::endRestore() {
    LibraryRestoreSource::keepCopyBeforeRestore(library_);
    reached(Step::copyKept);
    LibraryHealth::removeMark(library_);
    reached(Step::unmarked);
    // A log left there was the damaged file's, whose changes the restored library holds.
    Foundation::FileManager::defaultManager().removeItem(withSuffix(library_, "-wal"));
    Foundation::FileManager::defaultManager().removeItem(withSuffix(library_, "-shm"));
    const bool inPlace =
        Foundation::FileManager::defaultManager().moveItem(withSuffix(library_, "-restoring"), library_);
    DiskSync::folderOf(library_);
    reached(Step::inPlace);
    return inPlace;
}

// Written in "…-restoring" before the damaged file is kept aside and the new one takes its place. When it
// cannot be written, the damaged file stays, to be taken back at the next start.
bool LibraryOpening::startAfresh(const fs::path& aside) {
    const fs::path restoring = withSuffix(library_, "-restoring");
    removeWithJournal(restoring);
    sqlite3* fresh = nullptr;
    const bool restored =
        sqlite3_open_v2(restoring.c_str(), &fresh,
                        SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_URI, nullptr) == SQLITE_OK &&
        LibraryRestore::restoreLibrary(fresh, library_, LibraryRestoreSource::copyToRestoreFrom(library_));
    sqlite3_close(fresh);
    if (restored)
        reached(Step::written);
    if (!restored || !keepAside(library_, aside)) {
        removeWithJournal(restoring);
        print("The damaged library stays in place, to be taken back at the next start");
        return false;
    }
    DiskSync::folderOf(library_);
    reached(Step::keptAside);
    // Kept until the listener has been told, also across a run ended before that.
    LibraryNotice::keepRestored(aside, LibraryRestore::recoveredThisRun());
    reached(Step::noticeKept);
    return endRestore();
}

std::shared_ptr<SQLite::Database> LibraryOpening::open() {
    const int flags = SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE;
    const Foundation::FileManager& files = Foundation::FileManager::defaultManager();
    // A library made afresh whole, whose run ended after the damaged file was kept aside, ends its restore.
    if (const fs::path restoring = withSuffix(library_, "-restoring");
        !files.fileExists(library_) && files.fileExists(restoring) &&
        !files.fileExists(withSuffix(restoring, "-journal"))) {
        print("The library made afresh at an earlier start takes the damaged one's place");
        endRestore();
    }
    try {
        auto db = std::make_shared<SQLite::Database>(library_.string(), flags, kBusyTimeoutMilliseconds);
        // Found damaged during an earlier run: taken back whatever its check says now.
        if (!LibraryHealth::isMarked(library_) && !isDamaged(*db))
            return db;
        db.reset();
        print("Database file damaged; its rows are taken into a new library");
        const auto aside = asideName(library_);
        leftDamaged_ = !aside || !startAfresh(*aside);
        if (leftDamaged_)
            return nullptr;
        print("Database file damaged, kept aside as " + aside->filename().string());
        keptAside_ = aside;
        // Written whole in one transaction just now: not checked again.
        return std::make_shared<SQLite::Database>(library_.string(), flags, kBusyTimeoutMilliseconds);
    } catch (const std::exception&) {
        return nullptr;
    }
}

}  // namespace lvt
