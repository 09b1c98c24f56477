#include "database/LibraryOpening.h"

#include <SQLiteCpp/Column.h>
#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Exception.h>
#include <SQLiteCpp/Statement.h>
#include <sqlite3.h>

#include <algorithm>
#include <cerrno>
#include <fstream>
#include <string>
#include <utility>

#include "database/DatabaseFileFormat.h"
#include "database/DiskSync.h"
#include "database/FullDisk.h"
#include "database/LibraryFiles.h"
#include "database/LibraryHealth.h"
#include "database/LibraryNotice.h"
#include "database/LibraryRestore.h"
#include "database/LibraryRestoreSource.h"
#include "database/WriteAheadLog.h"
#include "foundation/FileManager.h"
#include "foundation/Log.h"
#include "foundation/ProcessReset.h"
#include "foundation/UserDefaults.h"

namespace lvt {

namespace fs = std::filesystem;

namespace {

// The page size of every library the app makes, set before its first table.
constexpr const char* kPageSizeStatement = "PRAGMA page_size = 4096";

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

// Whether the file at `path` begins as a database file does, its own first bytes (whatever its log holds
// of them); an empty file is a library still to be made when no log holds its pages.
bool headerWhole(const fs::path& path, const WriteAheadLog& log) {
    std::ifstream in(path, std::ios::binary);
    unsigned char first[DatabaseFileFormat::kHeaderSize] = {};
    in.read(reinterpret_cast<char*>(first), sizeof first);
    if (in.gcount() == 0)
        return log.empty();
    return DatabaseFileFormat::hasMagic({first, static_cast<std::size_t>(in.gcount())});
}

// True when the open file is not a database or fails the quick consistency check.
bool failsCheck(SQLite::Database& db) {
    try {
        SQLite::Statement check(db, "PRAGMA quick_check(1)");
        return !check.executeStep() || check.getColumn(0).getString() != "ok";
    } catch (const SQLite::Exception& e) {
        if (LibraryHealth::isDamageCode(e.getErrorCode()))
            return true;
        throw;
    }
}

bool isLockCode(int code) {
    const int primary = code & 0xff;
    return primary == SQLITE_BUSY || primary == SQLITE_LOCKED;
}

// The first free "<name>.damaged[-n]" beside `path`.
std::optional<fs::path> asideName(const fs::path& path) {
    const Foundation::FileManager& files = Foundation::FileManager::defaultManager();
    for (int n = 1; n < 1000; ++n) {
        const fs::path aside = LibraryFiles::damagedAside(path, n);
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
    for (const std::string_view suffix : {LibraryFiles::kJournal, LibraryFiles::kLog}) {
        const fs::path companion = LibraryFiles::withSuffix(path, suffix);
        // Never left to the library that takes its place (its changes are read already).
        if (files.fileExists(companion) &&
            !files.moveItem(companion, LibraryFiles::withSuffix(aside, suffix)))
            files.removeItem(companion);
    }
    files.removeItem(LibraryFiles::withSuffix(path, LibraryFiles::kSharedMemory));
    return true;
}

void removeWithJournal(const fs::path& path) {
    const Foundation::FileManager& files = Foundation::FileManager::defaultManager();
    files.removeItem(path);
    files.removeItem(LibraryFiles::withSuffix(path, LibraryFiles::kJournal));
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
    Foundation::FileManager::defaultManager().removeItem(LibraryFiles::logOf(library_));
    Foundation::FileManager::defaultManager().removeItem(
        LibraryFiles::withSuffix(library_, LibraryFiles::kSharedMemory));
    const bool inPlace = Foundation::FileManager::defaultManager().moveItem(
        LibraryFiles::withSuffix(library_, LibraryFiles::kRestoring), library_);
    DiskSync::folderOf(library_);
    reached(Step::inPlace);
    return inPlace;
}

// Written in "…-restoring" before the damaged file is kept aside and the new one takes its place. When it
// cannot be written, the damaged file stays, to be taken back at the next start.
bool LibraryOpening::startAfresh(const fs::path& aside) {
    const fs::path restoring = LibraryFiles::withSuffix(library_, LibraryFiles::kRestoring);
    removeWithJournal(restoring);
    sqlite3* fresh = nullptr;
    const bool restored =
        sqlite3_open_v2(restoring.c_str(), &fresh,
                        SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_URI, nullptr) == SQLITE_OK &&
        sqlite3_exec(fresh, kPageSizeStatement, nullptr, nullptr, nullptr) == SQLITE_OK &&
        LibraryRestore::restoreLibrary(fresh, library_, LibraryRestoreSource::copyToRestoreFrom(library_));
    sqlite3_close(fresh);
    const auto stays = [&] {
        removeWithJournal(restoring);
        print("The damaged library stays in place, to be taken back at the next start");
        return false;
    };
    if (!restored)
        return stays();
    reached(Step::written);
    // Kept (and synced) before the damaged file goes aside, so that a run ended at any later step tells it
    // at the next start; the notice still to be told before it comes back when the file cannot go aside.
    Foundation::UserDefaults& defaults = Foundation::UserDefaults::standard();
    const auto earlierNotice = defaults.string(LibraryNotice::pendingKey);
    LibraryNotice::keepRestored(aside, LibraryRestore::recoveredThisRun());
    reached(Step::noticeKept);
    if (!keepAside(library_, aside)) {
        if (earlierNotice)
            defaults.set(*earlierNotice, LibraryNotice::pendingKey);
        else
            defaults.removeObject(LibraryNotice::pendingKey);
        return stays();
    }
    DiskSync::folderOf(library_);
    reached(Step::keptAside);
    return endRestore();
}

bool LibraryOpening::isDamaged(SQLite::Database& db) const {
    // Its log read before SQLite reads it: SQLite would drop the commits past a garbled frame, and its next
    // write would overwrite them.
    const WriteAheadLog log(WriteAheadLog::pathOf(library_));
    if (log.damaged()) {
        print("The library's log is damaged amid its commits");
        return true;
    }
    // The file's own header torn, though the newer first page in its log reads whole.
    if (!headerWhole(library_, log)) {
        print("The library file's own header is not whole");
        return true;
    }
    return failsCheck(db);
}

std::shared_ptr<SQLite::Database> LibraryOpening::open(int lockWaitMilliseconds) {
    const int flags = SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE;
    const Foundation::FileManager& files = Foundation::FileManager::defaultManager();
    // A library made afresh whole, whose run ended after the damaged file was kept aside, ends its restore.
    if (const fs::path restoring = LibraryFiles::withSuffix(library_, LibraryFiles::kRestoring);
        !files.fileExists(library_) && files.fileExists(restoring) &&
        !files.fileExists(LibraryFiles::withSuffix(restoring, LibraryFiles::kJournal))) {
        print("The library made afresh at an earlier start takes the damaged one's place");
        endRestore();
    }
    locked_ = false;
    full_ = false;
    std::shared_ptr<SQLite::Database> db;
    try {
        const bool made = !files.fileExists(library_) && !files.fileExists(WriteAheadLog::pathOf(library_));
        db = std::make_shared<SQLite::Database>(library_.string(), flags, lockWaitMilliseconds);
        if (made)
            db->exec(kPageSizeStatement);
        // Checked as it was found: its log is never checkpointed into a file that may be damaged, nor
        // removed, before it is known sound.
        sqlite3_db_config(db->getHandle(), SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
        // Found damaged during an earlier run: taken back whatever its check says now.
        if (!LibraryHealth::isMarked(library_) && !isDamaged(*db)) {
            sqlite3_db_config(db->getHandle(), SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 0, nullptr);
            return db;
        }
        db.reset();
        print("Database file damaged; its rows are taken into a new library");
        const auto aside = asideName(library_);
        leftDamaged_ = !aside || !startAfresh(*aside);
        if (leftDamaged_)
            return nullptr;
        print("Database file damaged, kept aside as " + aside->filename().string());
        keptAside_ = aside;
        // Written whole in one transaction just now: not checked again.
        return std::make_shared<SQLite::Database>(library_.string(), flags, lockWaitMilliseconds);
    } catch (const SQLite::Exception& e) {
        locked_ = isLockCode(e.getErrorCode());
        full_ =
            FullDisk::caused(e.getExtendedErrorCode(), db ? sqlite3_system_errno(db->getHandle()) : errno);
        return nullptr;
    } catch (const std::exception&) {
        return nullptr;
    }
}

std::shared_ptr<SQLite::Database> LibraryOpening::openToRead(const fs::path& library) {
    if (!Foundation::FileManager::defaultManager().fileExists(library))
        return nullptr;
    try {
        auto db = std::make_shared<SQLite::Database>(library.string(), SQLite::OPEN_READWRITE,
                                                     kBusyTimeoutMilliseconds);
        // Before its first read: the index of the log is kept in memory, never in the shared file that
        // cannot grow. Nothing is written through it, and its log stays for the library opened later.
        db->exec("PRAGMA locking_mode = EXCLUSIVE");
        db->exec("PRAGMA query_only = ON");
        sqlite3_db_config(db->getHandle(), SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
        db->execAndGet("SELECT count(*) FROM sqlite_master");
        return db;
    } catch (const std::exception&) {
        return nullptr;
    }
}

}  // namespace lvt
