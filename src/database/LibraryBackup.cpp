/*
 * Keeps a second file beside the library, its last good copy, made with SQLite's backup interface
 * while the library stays in use. A commit sets a timer, whose firing opens a temporary database
 * and copies pages into it slice by slice on the run loop. A worker thread then checks and syncs
 * the closed file, renames it over the older copy and passes the outcome back to the main loop.
 * One copy is under way at a time: `backup_` is set while pages are copied, `writing_` from then
 * until `written` takes the outcome, and commits in either span lead to a further copy. The older
 * copy stays untouched until the rename, so a failure before it costs only the temporary file.
 */
#include "database/LibraryBackup.h"

#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <optional>
#include <string_view>
#include <system_error>
#include <utility>

#include "database/DatabaseFileFormat.h"
#include "database/DiskSync.h"
#include "database/LibraryChangeMark.h"
#include "database/LibraryFiles.h"
#include "database/LibraryHealth.h"
#include "foundation/Log.h"
#include "foundation/ProcessReset.h"
#include "foundation/RunLoop.h"
#include "foundation/Timer.h"

namespace lvt {

namespace fs = std::filesystem;

namespace {

constexpr const char* kCopyLog = "database";

// Numbers both the temporary files and the workers, so either series has gaps. It starts at 1,
// which leaves 0 in `writingNumber_` to mean no worker. The counter has no lock: the worker must
// not call this.
std::uint64_t nextNumber() {
    static std::uint64_t number = 0;
    return ++number;
}

void removeCopyAndJournal(const fs::path& file) {
    std::error_code ignored;
    fs::remove(file, ignored);
    fs::remove(LibraryFiles::withSuffix(file, LibraryFiles::kJournal), ignored);
}

// The hook is returned by reference so that the setter can write through it. `endBackup` gives
// each worker its own copy, so a later change does not reach a worker already started.
std::function<void(const fs::path&)>& beforeCheck() {
    return Foundation::ProcessReset::state<std::function<void(const fs::path&)>>(
        "lvt.LibraryBackup.beforeCheck");
}

// A copy of the library, which keeps a write-ahead log, names the log in its header (its file formats,
// bytes 18 and 19): made a file with a rollback journal there, it opens on its own, with no log beside it.
// False when its header cannot be read or written.
bool withoutLog(const fs::path& copy) {
    // Opened for both reading and writing without truncation, the file keeps its content, and a
    // missing one fails here instead of being created.
    std::fstream file(copy, std::ios::in | std::ios::out | std::ios::binary);
    char formats[2] = {};
    if (!file.seekg(18) || !file.read(formats, 2))
        return false;
    if (formats[0] == 1 && formats[1] == 1)
        return true;
    const char rollback[2] = {1, 1};
    return static_cast<bool>(file.seekp(18) && file.write(rollback, 2) && file.flush());
}

// The page size the open database `db` has: 0 when it cannot be read.
std::int64_t pageSizeOf(sqlite3* db) {
    // Stays null when the statement cannot be prepared; finalizing null does nothing, so both
    // paths can share the end.
    sqlite3_stmt* query = nullptr;
    std::int64_t size = 0;
    if (sqlite3_prepare_v2(db, "PRAGMA main.page_size", -1, &query, nullptr) == SQLITE_OK &&
        sqlite3_step(query) == SQLITE_ROW)
        size = sqlite3_column_int64(query, 0);
    sqlite3_finalize(query);
    return size;
}

}  // namespace

fs::path LibraryBackup::copyPath(const fs::path& library) {
    return LibraryFiles::withSuffix(library, LibraryFiles::kLastGoodCopy);
}

std::string LibraryBackup::temporaryPrefix(const fs::path& library) {
    return LibraryFiles::withSuffix(library, LibraryFiles::kCopyBeingWritten).string() + "-";
}

void LibraryBackup::setBeforeCheckForTesting(std::function<void(const fs::path&)> hook) {
    beforeCheck() = std::move(hook);
}

LibraryBackup::LibraryBackup(sqlite3* library, fs::path file, std::shared_ptr<LibraryHealth> health,
                             std::function<void()> inPlace)
    : library_(library),
      libraryFile_(std::move(file)),
      file_(copyPath(libraryFile_)),
      health_(std::move(health)),
      inPlace_(std::move(inPlace)) {
    // The commit hook comes last, once the paths and the first temporary name are set. It holds a
    // bare `this`, so the destructor has to take it off again.
    removeLeftovers();
    nameNextCopy();
    sqlite3_commit_hook(library_, &LibraryBackup::onCommit, this);
}

// The closing hyphen matters: without it process 42 would also take the files of process 421 for
// its own.
std::string LibraryBackup::ownPrefix() const {
    return temporaryPrefix(libraryFile_) + std::to_string(::getpid()) + "-";
}

void LibraryBackup::nameNextCopy() {
    temporary_ = ownPrefix() + std::to_string(nextNumber());
}

void LibraryBackup::removeLeftovers() const {
    const std::string prefix = fs::path(temporaryPrefix(libraryFile_)).filename().string();
    const std::string own = fs::path(ownPrefix()).filename().string();
    // The name every copy had in earlier versions (its journal starts with `prefix`).
    const std::string shared =
        LibraryFiles::withSuffix(libraryFile_, LibraryFiles::kCopyBeingWritten).filename().string();
    std::error_code error;
    for (fs::directory_iterator entry(libraryFile_.parent_path(), error), end; !error && entry != end;
         entry.increment(error)) {
        const std::string name = entry->path().filename().string();
        // Removed are the shared name and the names with the common prefix, but not those with
        // this process's id, which a copy still being written in this run may have.
        if (name != shared && (!name.starts_with(prefix) || name.starts_with(own)))
            continue;
        // Kept apart from `error`, which steers the loop: one file that cannot be removed must not
        // end the search for the others.
        std::error_code ignored;
        fs::remove(entry->path(), ignored);
        Foundation::Log::info(kCopyLog,
                              "A copy of the library an ended run left unfinished is removed: " + name);
    }
}

bool LibraryBackup::libraryFoundDamaged() const {
    return health_->isFoundDamaged();
}

// The library's connection must still be open here, as the hook is taken off it and an unfinished
// backup reads from it. Callbacks still waiting in `whenWritten_` are dropped uncalled.
LibraryBackup::~LibraryBackup() {
    cancelTimer();
    sqlite3_commit_hook(library_, nullptr, nullptr);
    // The backup is finished before its destination is closed, since SQLite refuses to close a
    // connection with a backup still open on it.
    if (backup_)
        sqlite3_backup_finish(backup_);
    if (destination_) {
        sqlite3_close(destination_);
        removeCopyAndJournal(temporary_);
    }
    // The worker writes `workerOutcome_` through `this`, so the object must outlive it. The block
    // it queued on the main loop holds only a weak pointer and then does nothing.
    joinWorker();
}

// `self` is the object the constructor registered. A nonzero answer would make SQLite roll the
// commit back.
int LibraryBackup::onCommit(void* self) {
    static_cast<LibraryBackup*>(self)->noteChange();
    // The commit goes on.
    return 0;
}

// Runs inside the commit, so it starts no copy itself and leaves that to the timer. The change
// mark is set even for a library found damaged, of which no copy is made.
void LibraryBackup::noteChange() {
    LibraryChangeMark::set(libraryFile_);
    pending_ = true;
    if (libraryFoundDamaged())
        return;
    // `timer_` also carries the next slice, so scheduling here would hold up the copy under way;
    // `written` schedules the further one.
    if (backup_ || writing_) {
        changedDuringCopy_ = true;
        return;
    }
    // A timer already set is left alone: a run of commits is copied a fixed time after the first
    // of them, not put off again by each.
    if (!isDue())
        schedule(kGatherSeconds);
}

void LibraryBackup::copySoon() {
    pending_ = true;
    if (backup_ || writing_) {
        changedDuringCopy_ = true;
        return;
    }
    schedule(0);
}

// `done` tells that an attempt is over, not that it succeeded: it is called after failures too,
// and before this returns when there is nothing to copy. With a copy under way it waits for that
// one to end.
void LibraryBackup::copyNow(std::function<void()> done) {
    if (done)
        whenWritten_.push_back(std::move(done));
    if (backup_ || writing_)
        return;
    if (!pending_ || libraryFoundDamaged()) {
        callWhenWritten();
        return;
    }
    cancelTimer();
    begin();
}

// Blocks until the work is done. `written` clears `writing_` and `writingNumber_`, so the block
// the joined worker queued finds nothing left to do if it still runs.
void LibraryBackup::finishNow() {
    if (writing_) {
        joinWorker();
        written(workerOutcome_);
    }
    // `written` may just have set a timer for a further copy; that copy is made here instead, as
    // `pending_` is still set. A backup already begun is carried on from where it stands.
    cancelTimer();
    if (!backup_ && (!pending_ || libraryFoundDamaged() || !startBackup()))
        return;
    // The loop has stopped: the rest in one step.
    const int rc = step(-1);
    ++slices_.count;
    endBackup(rc == SQLITE_DONE, true);
}

// One timer serves both the next slice and the next copy, and setting it replaces the one before.
// `weak_from_this` needs the object to be held by a shared pointer, so this cannot be called from
// the constructor.
void LibraryBackup::schedule(double delay) {
    cancelTimer();
    std::weak_ptr<LibraryBackup> weak = weak_from_this();
    timer_ = Foundation::Timer::scheduledTimer(delay, false, [weak](Foundation::Timer&) {
        auto self = weak.lock();
        if (!self)
            return;
        // Dropped before the work starts, so that `isDue` answers false and the work can set the
        // next timer.
        self->timer_.reset();
        if (self->backup_)
            self->runSlice();
        else
            self->begin();
    });
}

void LibraryBackup::cancelTimer() {
    if (timer_)
        timer_->invalidate();
    timer_.reset();
}

bool LibraryBackup::isDue() const {
    return timer_ && timer_->isValid();
}

bool LibraryBackup::startBackup() {
    joinWorker();
    if (sqlite3_open_v2(temporary_.c_str(), &destination_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE,
                        nullptr) == SQLITE_OK) {
        // A copy cut short is never used: it needs no journal, and is synced once whole.
        sqlite3_exec(destination_, "PRAGMA journal_mode = OFF; PRAGMA synchronous = OFF", nullptr, nullptr,
                     nullptr);
        backup_ = sqlite3_backup_init(destination_, "main", library_, "main");
    }
    // Reached when either the opening or the backup's start fails. SQLite usually gives a
    // connection even for a failed opening, so it is closed in both cases. `pending_` has not been
    // cleared yet, which keeps the change for the retry.
    if (!backup_) {
        Foundation::Log::error(kCopyLog, "The last good copy of the library cannot be started: " +
                                             std::string(sqlite3_errmsg(destination_)) +
                                             "; tried again later");
        sqlite3_close(destination_);
        destination_ = nullptr;
        removeCopyAndJournal(temporary_);
        nameNextCopy();
        callWhenWritten();
        scheduleGathered();
        return false;
    }
    // Cleared only now that the backup has begun: whatever sets these again from here on is a
    // change that calls for another copy.
    pending_ = false;
    changedDuringCopy_ = false;
    slices_ = {};
    // Each copy starts with a small slice and sizes the next ones to the machine as it is now.
    slicePages_ = kFirstSlicePages;
    return true;
}

// Asked again here because things may have changed between setting the timer and its firing.
void LibraryBackup::begin() {
    if (backup_ || writing_ || !pending_ || libraryFoundDamaged())
        return;
    if (startBackup())
        runSlice();
}

// Copies one slice and fits the next to the time it took. After 400 pages in four times the budget
// come 100, unless the least size is larger; under half the budget the size doubles up to the most
// allowed, and between the two it stays.
void LibraryBackup::runSlice() {
    const auto start = std::chrono::steady_clock::now();
    const int rc = step(slicePages_);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    ++slices_.count;
    slices_.largestPages = std::max(slices_.largestPages, slicePages_);
    slices_.longestSeconds = std::max(slices_.longestSeconds, seconds);
    // The next slice is sized to take about the budget on this machine, as loaded as it is now.
    if (seconds > kSliceBudgetSeconds)
        slicePages_ =
            std::max(kLeastSlicePages, static_cast<int>(slicePages_ * (kSliceBudgetSeconds / seconds)));
    else if (seconds < kSliceBudgetSeconds / 2)
        slicePages_ = std::min(kMostSlicePages, slicePages_ * 2);
    // Busy and locked are passing states, so the same backup goes on with the next slice; any
    // other result ends it, and only `SQLITE_DONE` makes it whole.
    if (rc == SQLITE_OK || rc == SQLITE_BUSY || rc == SQLITE_LOCKED) {
        schedule(kSliceInterval);
        return;
    }
    endBackup(rc == SQLITE_DONE, false);
}

int LibraryBackup::step(int pages) {
    const auto before = logPositionNow();
    const int rc = sqlite3_backup_step(backup_, pages);
    if (rc == SQLITE_DONE) {
        // No commit between the two readings: the step read the library as the log stood at both.
        const auto after = logPositionNow();
        // Without a position the copy is still used; only no log position is kept for it.
        copied_ = before && before == after ? before : std::nullopt;
    }
    return rc;
}

// Gives no position while the library's connection is inside a transaction or partway through a
// statement.
std::optional<CopyLogPosition::Position> LibraryBackup::logPositionNow() const {
    if (!sqlite3_get_autocommit(library_))
        return std::nullopt;
    for (sqlite3_stmt* statement = sqlite3_next_stmt(library_, nullptr); statement;
         statement = sqlite3_next_stmt(library_, statement))
        if (sqlite3_stmt_busy(statement))
            return std::nullopt;
    return CopyLogPosition::ofLibrary(library_);
}

void LibraryBackup::endBackup(bool whole, bool here) {
    // The library's pages as the backup ended: what the copy on the disk must hold.
    const Expected expected{sqlite3_backup_pagecount(backup_), pageSizeOf(destination_)};
    // The result is looked at besides `whole`, as finishing also reports an error met in an
    // earlier step. `expected` had to be read before this, while both handles were open.
    const int finished = sqlite3_backup_finish(backup_);
    backup_ = nullptr;
    const int closed = sqlite3_close(destination_);
    destination_ = nullptr;
    if (!whole || finished != SQLITE_OK || closed != SQLITE_OK) {
        Foundation::Log::error(kCopyLog,
                               std::string("The last good copy of the library cannot be written (") +
                                   sqlite3_errstr(finished != SQLITE_OK ? finished : closed) +
                                   "); the older one stays, tried again later");
        removeCopyAndJournal(temporary_);
        nameNextCopy();
        pending_ = true;
        callWhenWritten();
        scheduleGathered();
        return;
    }
    writing_ = true;
    // Taken out of the member, so that a later copy cannot inherit this one's position.
    const auto position = std::exchange(copied_, std::nullopt);
    if (here) {
        written(putInPlace(temporary_, expected, file_, libraryFile_, position, inPlace_));
        return;
    }
    // Assigning over a thread that is still joinable would end the process.
    joinWorker();
    const std::uint64_t number = nextNumber();
    // Tells a late block from a current one: if `finishNow` already took the outcome of worker 7
    // and worker 9 is now writing, the block of 7 does nothing.
    writingNumber_ = number;
    std::weak_ptr<LibraryBackup> weak = weak_from_this();
    worker_ = std::thread([this, weak, number, expected, hook = beforeCheck(), temporary = temporary_,
                           file = file_, library = libraryFile_, position, inPlace = inPlace_] {
        if (hook)
            hook(temporary);
        const Outcome outcome = putInPlace(temporary, expected, file, library, position, inPlace);
        workerOutcome_ = outcome;
        Foundation::RunLoop::main().async([weak, number, outcome] {
            auto self = weak.lock();
            if (self && self->writing_ && self->writingNumber_ == number)
                self->written(outcome);
        });
    });
}

// Runs on the worker, or on the caller's thread for `finishNow`. The header is changed before the
// sync, the check and the hash, so all three see the very bytes that are renamed. Each failure up
// to the rename removes the temporary file.
LibraryBackup::Outcome LibraryBackup::putInPlace(const fs::path& temporary, const Expected& expected,
                                                 const fs::path& file, const fs::path& library,
                                                 const std::optional<CopyLogPosition::Position>& position,
                                                 const std::function<void()>& inPlace) {
    if (!holdsPages(temporary, expected)) {
        removeCopyAndJournal(temporary);
        return Outcome::notWhole;
    }
    // Synced before the rename, so that the copy's name does not come to stand for content the
    // disk has yet to receive.
    if (!withoutLog(temporary) || !DiskSync::file(temporary)) {
        removeCopyAndJournal(temporary);
        return Outcome::notInPlace;
    }
    // Any answer but a plain true counts as a failure. The library itself is then checked, to tell
    // a bad copy from a faithful copy of a damaged library.
    if (LibraryHealth::passesCheck(temporary) != true) {
        removeCopyAndJournal(temporary);
        return LibraryHealth::checkAndMark(library) ? Outcome::libraryDamaged : Outcome::failedCheck;
    }
    const auto hashed = position ? CopyLogPosition::hashOf(temporary) : std::nullopt;
    std::error_code error;
    // The rename replaces the older copy in one step: whoever opens the path finds one copy or the
    // other, not a mixture.
    fs::rename(temporary, file, error);
    if (error) {
        removeCopyAndJournal(temporary);
        return Outcome::notInPlace;
    }
    // Kept once the copy is in place: one kept for an earlier copy tells nothing of this one.
    CopyLogPosition::keep(library, hashed ? position : std::nullopt, hashed ? hashed->first : 0,
                          hashed ? hashed->second : 0);
    // Called on the worker thread in the usual case, so the callback must not count on being on
    // the main loop.
    if (inPlace)
        inPlace();
    DiskSync::folderOf(file);
    return Outcome::inPlace;
}

// Compares the file with what the backup reported: 3 pages of 4096 bytes must give exactly 12288
// bytes. Counts of zero or less, as from a page size that could not be read, are refused.
bool LibraryBackup::holdsPages(const fs::path& copy, const Expected& expected) {
    std::error_code error;
    const auto size = fs::file_size(copy, error);
    if (error || expected.pages <= 0 || expected.pageSize <= 0 ||
        size != static_cast<std::uintmax_t>(expected.pages * expected.pageSize))
        return false;
    // The header's own page size (1 for 65536) and page count, the count valid for the last change.
    unsigned char header[DatabaseFileFormat::kHeaderSize] = {};
    std::ifstream in(copy, std::ios::binary);
    if (!in.read(reinterpret_cast<char*>(header), sizeof header))
        return false;
    using Format = DatabaseFileFormat;
    return Format::namedPageSize(header) == expected.pageSize &&
           Format::bigEndian(header + 28) == expected.pages &&
           Format::bigEndian(header + 92) == Format::bigEndian(header + 24);
}

// The state is reset first, so that the callbacks called further down may start a new copy.
void LibraryBackup::written(Outcome outcome) {
    writing_ = false;
    writingNumber_ = 0;
    nameNextCopy();
    switch (outcome) {
        case Outcome::inPlace:
            ++copiesWritten_;
            Foundation::Log::info(kCopyLog, "The last good copy of the library is written, in " +
                                                std::to_string(slices_.count) + " slices");
            break;
        case Outcome::notInPlace:
            Foundation::Log::error(
                kCopyLog, "The last good copy of the library cannot be put in place; the older one stays");
            pending_ = true;
            break;
        case Outcome::notWhole:
            Foundation::Log::error(kCopyLog,
                                   "The last good copy of the library does not hold the library's pages on "
                                   "the disk (emptied or cut short meanwhile) and is removed; the older one "
                                   "stays, tried again later");
            pending_ = true;
            break;
        case Outcome::failedCheck:
            Foundation::Log::error(kCopyLog,
                                   "The last good copy of the library fails its check and is removed; "
                                   "the library is sound, the older copy stays, tried again later");
            pending_ = true;
            break;
        case Outcome::libraryDamaged:
            Foundation::Log::error(kCopyLog,
                                   "The last good copy of the library fails its check and is removed, "
                                   "and so does the library: it is taken back at the next start, the "
                                   "older copy stays and no copy is made of it in this run");
            break;
    }
    // Damage may also have been found elsewhere in the meantime, so a copy that went into place
    // does not settle this.
    const bool damaged = outcome == Outcome::libraryDamaged || libraryFoundDamaged();
    if (changedDuringCopy_ && !damaged)
        pending_ = true;
    changedDuringCopy_ = false;
    // The mark goes only when the copy holds every commit noted: one made since the backup began
    // has set `pending_`, and the mark stays for the next copy.
    if (outcome == Outcome::inPlace && !pending_)
        LibraryChangeMark::clear(libraryFile_);
    callWhenWritten();
    if (damaged) {
        // Nothing is left pending, so that no further copy of a damaged library replaces the older
        // one.
        pending_ = false;
        health_->found();
        return;
    }
    if (pending_)
        scheduleGathered();
}

// The list is emptied before the calls, so a callback that asks for another copy adds to a fresh
// list, not to the one being walked.
void LibraryBackup::callWhenWritten() {
    for (auto& call : std::exchange(whenWritten_, {}))
        call();
}

// Unlike `schedule`, leaves a timer that is already set as it is.
void LibraryBackup::scheduleGathered() {
    if (!isDue())
        schedule(kGatherSeconds);
}

// Waits for the worker's whole run, its check and syncs included; does nothing when none was
// started or it is already joined.
void LibraryBackup::joinWorker() {
    if (worker_.joinable())
        worker_.join();
}

}  // namespace lvt
