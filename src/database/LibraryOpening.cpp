#include "database/LibraryOpening.h"

#include <SQLiteCpp/Column.h>
#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Exception.h>
#include <SQLiteCpp/Statement.h>
#include <fcntl.h>
#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "database/CopyLogPosition.h"
#include "database/DatabaseFileFormat.h"
#include "database/DiskSync.h"
#include "database/FullDisk.h"
#include "database/LibraryChangeMark.h"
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

std::uintmax_t sizeOf(const fs::path& path) {
    std::error_code error;
    const auto size = fs::file_size(path, error);
    return error ? 0 : size;
}

// An empty file beside a log of commits: SQLite's first read would drop that log as one of no database, so
// its header is taken for lost before SQLite reads it. No other program holds such a file: its own first
// read would drop the log too.
bool emptyBesideCommits(const fs::path& library) {
    const fs::path log = WriteAheadLog::pathOf(library);
    return sizeOf(library) == 0 && sizeOf(log) > WriteAheadLog::kHeaderSize && !WriteAheadLog(log).empty();
}

// Whether the library's own file begins as a database file does (whatever its log holds of its first
// page): read through SQLite's own handle of it, as a file opened and closed here would give up the
// process's locks on it.
bool headerWhole(SQLite::Database& db) {
    sqlite3_file* file = nullptr;
    unsigned char first[DatabaseFileFormat::kHeaderSize] = {};
    return sqlite3_file_control(db.getHandle(), "main", SQLITE_FCNTL_FILE_POINTER, &file) == SQLITE_OK &&
           file && file->pMethods && file->pMethods->xRead(file, first, sizeof first, 0) == SQLITE_OK &&
           DatabaseFileFormat::hasMagic(first);
}

// Page `page` of the library open on `db`, `size` bytes, read through SQLite's own handle of it: naught past
// its end, empty when it cannot be read.
std::vector<unsigned char> pageOfFile(SQLite::Database& db, std::uint32_t page, std::uint32_t size) {
    sqlite3_file* file = nullptr;
    std::vector<unsigned char> bytes(size);
    if (sqlite3_file_control(db.getHandle(), "main", SQLITE_FCNTL_FILE_POINTER, &file) != SQLITE_OK ||
        !file || !file->pMethods)
        return {};
    const int rc = file->pMethods->xRead(file, bytes.data(), static_cast<int>(size),
                                         static_cast<sqlite3_int64>(page - 1) * size);
    return rc == SQLITE_OK || rc == SQLITE_IOERR_SHORT_READ ? bytes : std::vector<unsigned char>{};
}

// Whether the last good copy of the library open on `db` (at `library`) holds a change of a frame past the
// last commit its log reads (`lastCommit`: the change of the last commit among those frames): none when
// there is no copy, or its pages are of another size.
bool copyHoldsUnread(SQLite::Database& db, const fs::path& library, const WriteAheadLog& log,
                     bool lastCommit = false) {
    std::ifstream copy(LibraryRestoreSource::copyToRestoreFrom(library), std::ios::binary);
    unsigned char header[DatabaseFileFormat::kHeaderSize] = {};
    const std::uint32_t size = log.logPageSize();
    if (!copy.read(reinterpret_cast<char*>(header), sizeof header) ||
        DatabaseFileFormat::namedPageSize(header) != size)
        return false;
    const auto copyPage = [&](std::uint32_t page) {
        std::vector<unsigned char> bytes(size);
        copy.clear();
        copy.seekg(static_cast<std::streamoff>(page - 1) * size);
        copy.read(reinterpret_cast<char*>(bytes.data()), size);
        bytes.resize(static_cast<std::size_t>(copy.gcount()));
        return bytes;
    };
    const auto filePage = [&](std::uint32_t page) { return pageOfFile(db, page, size); };
    return lastCommit ? log.lastUnreadCommitIn(copyPage, filePage) : log.unreadChangeIn(copyPage, filePage);
}

// Where the log stood when the copy the library at `library` would be taken back from was taken, where that
// is kept for that copy and tells something of `log`: none where the log has no header, or where it reads
// every frame of the copy's log (of another log: a log restarts only once the file holds its commits) and
// none past them (the copy's bytes are then not read).
std::optional<CopyLogPosition::Position> copysLogPosition(const fs::path& library, const WriteAheadLog& log) {
    const auto kept = CopyLogPosition::kept(library);
    if (!kept || log.logPageSize() == 0)
        return std::nullopt;
    const bool sameLog = kept->position.salts == log.salts();
    if (log.unread().empty() && !(sameLog && kept->position.frames > log.framesRead()))
        return std::nullopt;
    if (!CopyLogPosition::describes(*kept, LibraryRestoreSource::copyToRestoreFrom(library)))
        return std::nullopt;
    return kept->position;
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

// Takes SQLite's write lock on the library for the check's connection (`BEGIN IMMEDIATE`): no other
// connection writes it, nor restarts its log, until the connection ends its transaction or closes. An
// `empty` file is read under a read lock alone (SQLite would write its first page to take the other).
// False when SQLite finds no database there, or a damaged one; throws another failure (a lock held past
// the wait).
bool lockForCheck(SQLite::Database& db, bool empty) {
    try {
        if (!empty) {
            db.exec("BEGIN IMMEDIATE");
            return true;
        }
        db.exec("BEGIN");
        db.execAndGet("PRAGMA schema_version");
        return true;
    } catch (const SQLite::Exception& e) {
        if (LibraryHealth::isDamageCode(e.getErrorCode()))
            return false;
        throw;
    }
}

// Every connection to the library: what a change removes is overwritten, never left readable in the file.
void configure(SQLite::Database& db) {
    db.exec("PRAGMA secure_delete = ON");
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

// Whether another process has the library open in WAL mode: each connection holds a read lock on the
// shared index's "dead man's switch" byte as long as it is open. Asked on a descriptor of the index that
// stays open until `OpenElsewhere` ends, after the check's connection closed: closing it before would give
// up that connection's locks on the index.
class OpenElsewhere {
  public:
    explicit OpenElsewhere(const fs::path& library)
        : fd_(::open(LibraryFiles::withSuffix(library, LibraryFiles::kSharedMemory).c_str(),
                     O_RDWR | O_CLOEXEC)) {}
    ~OpenElsewhere() {
        if (fd_ >= 0)
            ::close(fd_);
    }
    OpenElsewhere(const OpenElsewhere&) = delete;
    OpenElsewhere& operator=(const OpenElsewhere&) = delete;

    bool held() const {
        // The byte past the index's eight locks, from its 120th.
        constexpr off_t kDeadMansSwitch = 128;
        struct flock lock {};
        lock.l_type = F_WRLCK;
        lock.l_whence = SEEK_SET;
        lock.l_start = kDeadMansSwitch;
        lock.l_len = 1;
        return fd_ >= 0 && ::fcntl(fd_, F_GETLK, &lock) == 0 && lock.l_type != F_UNLCK;
    }

  private:
    int fd_;
};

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
bool LibraryOpening::startAfresh(const fs::path& aside, std::shared_ptr<SQLite::Database>& checking) {
    const OpenElsewhere elsewhere(library_);
    const fs::path restoring = LibraryFiles::withSuffix(library_, LibraryFiles::kRestoring);
    removeWithJournal(restoring);
    // The connection is this one's alone: SQLite takes no lock of its own on each call.
    sqlite3* fresh = nullptr;
    const bool restored =
        sqlite3_open_v2(restoring.c_str(), &fresh,
                        SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_URI | SQLITE_OPEN_NOMUTEX,
                        nullptr) == SQLITE_OK &&
        sqlite3_exec(fresh, kPageSizeStatement, nullptr, nullptr, nullptr) == SQLITE_OK &&
        sqlite3_exec(fresh, "PRAGMA secure_delete = ON", nullptr, nullptr, nullptr) == SQLITE_OK &&
        // Room for the library's pages until its one transaction commits: none written twice meanwhile.
        sqlite3_exec(fresh, "PRAGMA cache_size = -65536", nullptr, nullptr, nullptr) == SQLITE_OK &&
        LibraryRestore::restoreLibrary(fresh, library_, LibraryRestoreSource::copyToRestoreFrom(library_),
                                       logDamaged_, unreadInCopy_);
    sqlite3_close(fresh);
    // The check's lock is held until the damaged file is aside (or stays): no other program writes it, nor
    // checkpoints its log into it, meanwhile. Let go with its log left as found.
    const auto stays = [&] {
        checking.reset();
        removeWithJournal(restoring);
        print("The damaged library stays in place, to be taken back at the next start");
        return false;
    };
    if (!restored)
        return stays();
    // Another program that has it open would go on writing the file kept aside: left to the retry.
    if (elsewhere.held()) {
        print("The damaged library is open in another program: it is taken back once that program lets go");
        locked_ = true;
        return stays();
    }
    reached(Step::written);
    // Kept (and synced) before the damaged file goes aside, so that a run ended at any later step tells it
    // at the next start; the notice still to be told before it comes back when the file cannot go aside.
    Foundation::UserDefaults& defaults = Foundation::UserDefaults::standard();
    const auto earlierNotice = defaults.string(LibraryNotice::pendingKey);
    LibraryNotice::Recovered recovered = LibraryRestore::recoveredThisRun();
    // Commits of its log could not be read: changes made since the last good copy may be lost, every one
    // before it read (and all of them may be, without a copy, or where the copy holds nothing of those
    // commits: another program's, which leave no mark).
    if (logDamaged_ && (LibraryChangeMark::isSet(library_) || unreadNotInCopy_ ||
                        !Foundation::FileManager::defaultManager().fileExists(
                            LibraryRestoreSource::copyToRestoreFrom(library_)))) {
        recovered.latestChangesLost = true;
        recovered.everyChangeReadUntil =
            LibraryRestore::writtenAt(LibraryRestoreSource::copyToRestoreFrom(library_));
    } else if (logDamaged_) {
        // The copy holds every commit the log lost, and nothing was changed after it.
        recovered.fromCopyPastLog.mayUndoLaterChanges = false;
    }
    LibraryNotice::keepRestored(aside, recovered);
    reached(Step::noticeKept);
    if (!keepAside(library_, aside)) {
        if (earlierNotice)
            defaults.set(*earlierNotice, LibraryNotice::pendingKey);
        else
            defaults.removeObject(LibraryNotice::pendingKey);
        return stays();
    }
    checking.reset();
    DiskSync::folderOf(library_);
    reached(Step::keptAside);
    return endRestore();
}

bool LibraryOpening::isDamaged(SQLite::Database& db) {
    if (!headerWhole(db)) {
        print("The library file's own header is not whole");
        return true;
    }
    if (failsCheck(db))
        return true;
    // Its log read while the lock keeps it as it is: SQLite drops the commits past a garbled frame (and
    // every one behind a garbled header) without a word, and its next write would overwrite them.
    const WriteAheadLog log(WriteAheadLog::pathOf(library_));
    bool unreadInCopy = false;
    if (const auto copied = copysLogPosition(library_, log)) {
        // The copy holds commits up to where the log stood as it was taken: those past the log's reading
        // are lost to it, whatever the frames past it look like; the last frame past it within them was
        // committed, and every one before it too.
        unreadInCopy = copied->salts == log.salts() && copied->frames > log.framesRead();
        unreadNotInCopy_ =
            !log.unread().empty() && !(unreadInCopy && copied->frames >= log.unread().back().frame);
    } else {
        unreadInCopy = !log.unread().empty() && copyHoldsUnread(db, library_, log);
        // The copy made between two commits lost: the later one is lost with the log, told.
        unreadNotInCopy_ =
            !log.unread().empty() && !(unreadInCopy && copyHoldsUnread(db, library_, log, true));
    }
    unreadInCopy_ = unreadInCopy;
    if (log.damaged() || log.headerGarbled()) {
        print(log.damaged() ? "The library's log is damaged amid its commits"
                            : "The library's log has its header garbled");
        logDamaged_ = true;
        return true;
    }
    // Frames past the last commit read are a commit torn as it was written (by the app, or by another
    // program that writes the library), unless the last good copy holds a change of theirs: that commit was
    // answered whole before the copy was made, and is garbled or cut short since.
    if (unreadInCopy) {
        print("The library's log has lost a commit its last good copy holds");
        logDamaged_ = true;
        return true;
    }
    if (log.commitUnread())
        print("The library's log has its last commit torn as it was written; it is read without it");
    return false;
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
    logDamaged_ = false;
    unreadNotInCopy_ = false;
    unreadInCopy_ = false;
    std::shared_ptr<SQLite::Database> db;
    try {
        const bool made = !files.fileExists(library_) && !files.fileExists(WriteAheadLog::pathOf(library_));
        const bool headerLost = !made && emptyBesideCommits(library_);
        db = std::make_shared<SQLite::Database>(library_.string(), flags, lockWaitMilliseconds);
        if (made)
            db->exec(kPageSizeStatement);
        // Checked as it was found: its log is never checkpointed into a file that may be damaged, nor
        // removed, before it is known sound.
        sqlite3_db_config(db->getHandle(), SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
        // Judged under SQLite's lock, taken first: a library another program holds is neither read nor
        // moved aside, whatever a mark says. Found damaged during an earlier run: taken back whatever its
        // check says now.
        // An empty file holds nothing else to judge.
        const bool empty = !headerLost && sizeOf(library_) == 0;
        const bool damaged = headerLost || !lockForCheck(*db, empty) || LibraryHealth::isMarked(library_) ||
                             (!empty && isDamaged(*db));
        if (!damaged) {
            // Nothing was changed.
            db->exec("ROLLBACK");
            sqlite3_db_config(db->getHandle(), SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 0, nullptr);
            configure(*db);
            return db;
        }
        print("Database file damaged; its rows are taken into a new library");
        const auto aside = asideName(library_);
        // Read for its rows while the lock is held; let go before the file is moved.
        leftDamaged_ = !aside || !startAfresh(*aside, db);
        if (leftDamaged_) {
            // Open in another program: tried again, as under its lock.
            leftDamaged_ = !locked_;
            return nullptr;
        }
        print("Database file damaged, kept aside as " + aside->filename().string());
        keptAside_ = aside;
        // Written whole in one transaction just now: not checked again.
        auto restored = std::make_shared<SQLite::Database>(library_.string(), flags, lockWaitMilliseconds);
        configure(*restored);
        return restored;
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
