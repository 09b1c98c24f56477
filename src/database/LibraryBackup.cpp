#include "database/LibraryBackup.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <optional>
#include <string_view>
#include <system_error>
#include <utility>

#include "database/DatabaseConnection.h"
#include "database/LibraryChangeMark.h"
#include "foundation/Log.h"
#include "foundation/NotificationCenter.h"
#include "foundation/RunLoop.h"
#include "foundation/Timer.h"

namespace lvt {

namespace fs = std::filesystem;

namespace {

constexpr const char* kCopyLog = "database";

std::uint64_t nextNumber() {
    static std::uint64_t number = 0;
    return ++number;
}

fs::path withSuffix(const fs::path& path, const char* suffix) {
    fs::path named = path;
    named += suffix;
    return named;
}

bool syncToDisk(const fs::path& path, int flags) {
    const int fd = ::open(path.c_str(), flags | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool synced = ::fsync(fd) == 0;
    ::close(fd);
    return synced;
}

void syncFolder(const fs::path& file) {
    syncToDisk(file.parent_path(), O_RDONLY | O_DIRECTORY);
}

void removeCopyAndJournal(const fs::path& file) {
    std::error_code ignored;
    fs::remove(file, ignored);
    fs::remove(withSuffix(file, "-journal"), ignored);
}

// Whether the database at `path` passes SQLite's quick check: none when it cannot be checked (it cannot
// be opened, or stays busy).
std::optional<bool> passesCheck(const fs::path& path) {
    sqlite3* db = nullptr;
    std::optional<bool> sound;
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        // A write of the library's under way is waited for.
        sqlite3_busy_timeout(db, 2000);
        sqlite3_stmt* check = nullptr;
        int rc = sqlite3_prepare_v2(db, "PRAGMA quick_check(1)", -1, &check, nullptr);
        if (rc == SQLITE_OK)
            rc = sqlite3_step(check);
        if (rc == SQLITE_ROW) {
            const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(check, 0));
            sound = text && std::string_view(text) == "ok";
        } else if (rc == SQLITE_CORRUPT || rc == SQLITE_NOTADB) {
            sound = false;
        }
        sqlite3_finalize(check);
    }
    sqlite3_close(db);
    return sound;
}

void markDamaged(const fs::path& library) {
    const fs::path mark = LibraryBackup::damageMarkPath(library);
    std::ofstream(mark, std::ios::trunc) << "found damaged by the check of its last good copy\n";
    syncToDisk(mark, O_RDONLY);
    syncFolder(mark);
}

}  // namespace

fs::path LibraryBackup::copyPath(const fs::path& library) {
    return withSuffix(library, ".backup");
}

fs::path LibraryBackup::beforeRestorePath(const fs::path& library) {
    return withSuffix(library, ".backup-before-restore");
}

fs::path LibraryBackup::copyToRestoreFrom(const fs::path& library) {
    std::error_code ignored;
    const fs::path kept = beforeRestorePath(library);
    return fs::is_regular_file(kept, ignored) ? kept : copyPath(library);
}

void LibraryBackup::keepCopyBeforeRestore(const fs::path& library) {
    std::error_code error;
    if (fs::exists(beforeRestorePath(library), error) || !fs::exists(copyPath(library), error))
        return;
    fs::rename(copyPath(library), beforeRestorePath(library), error);
    if (!error)
        syncFolder(library);
}

fs::path LibraryBackup::damageMarkPath(const fs::path& library) {
    return withSuffix(library, "-found-damaged");
}

std::shared_ptr<LibraryBackup> LibraryBackup::ofOpenLibrary() {
    const auto library = DatabaseConnection::ifOpen();
    return library ? library->lastGoodCopy() : nullptr;
}

LibraryBackup::LibraryBackup(sqlite3* library, fs::path file)
    : library_(library),
      libraryFile_(std::move(file)),
      file_(copyPath(libraryFile_)),
      temporary_(withSuffix(file_, "-new")) {
    sqlite3_commit_hook(library_, &LibraryBackup::onCommit, this);
}

LibraryBackup::~LibraryBackup() {
    cancelTimer();
    sqlite3_commit_hook(library_, nullptr, nullptr);
    if (backup_)
        sqlite3_backup_finish(backup_);
    if (destination_) {
        sqlite3_close(destination_);
        removeCopyAndJournal(temporary_);
    }
    joinWorker();
}

int LibraryBackup::onCommit(void* self) {
    static_cast<LibraryBackup*>(self)->noteChange();
    // The commit goes on.
    return 0;
}

void LibraryBackup::noteChange() {
    LibraryChangeMark::set(libraryFile_);
    pending_ = true;
    if (damaged_)
        return;
    if (backup_ || writing_) {
        changedDuringCopy_ = true;
        return;
    }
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

void LibraryBackup::copyNow(std::function<void()> done) {
    if (done)
        whenWritten_.push_back(std::move(done));
    if (backup_ || writing_)
        return;
    if (!pending_ || damaged_) {
        callWhenWritten();
        return;
    }
    cancelTimer();
    begin();
}

void LibraryBackup::finishNow() {
    if (writing_) {
        joinWorker();
        written(workerOutcome_);
    }
    cancelTimer();
    if (!backup_ && (!pending_ || damaged_ || !startBackup()))
        return;
    // The loop has stopped: the rest in one step.
    const int rc = sqlite3_backup_step(backup_, -1);
    ++slices_.count;
    endBackup(rc == SQLITE_DONE, true);
}

void LibraryBackup::schedule(double delay) {
    cancelTimer();
    std::weak_ptr<LibraryBackup> weak = weak_from_this();
    timer_ = Foundation::Timer::scheduledTimer(delay, false, [weak](Foundation::Timer&) {
        auto self = weak.lock();
        if (!self)
            return;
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
    removeCopyAndJournal(temporary_);
    if (sqlite3_open_v2(temporary_.c_str(), &destination_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE,
                        nullptr) == SQLITE_OK) {
        // A copy cut short is never used: it needs no journal, and is synced once whole.
        sqlite3_exec(destination_, "PRAGMA journal_mode = OFF; PRAGMA synchronous = OFF", nullptr, nullptr,
                     nullptr);
        backup_ = sqlite3_backup_init(destination_, "main", library_, "main");
    }
    if (!backup_) {
        Foundation::Log::error(kCopyLog, "The last good copy of the library cannot be started: " +
                                             std::string(sqlite3_errmsg(destination_)) +
                                             "; tried again later");
        sqlite3_close(destination_);
        destination_ = nullptr;
        removeCopyAndJournal(temporary_);
        callWhenWritten();
        scheduleGathered();
        return false;
    }
    pending_ = false;
    changedDuringCopy_ = false;
    slices_ = {};
    // Each copy starts with a small slice and sizes the next ones to the machine as it is now.
    slicePages_ = kFirstSlicePages;
    return true;
}

void LibraryBackup::begin() {
    if (backup_ || writing_ || !pending_ || damaged_)
        return;
    if (startBackup())
        runSlice();
}

void LibraryBackup::runSlice() {
    const auto start = std::chrono::steady_clock::now();
    const int rc = sqlite3_backup_step(backup_, slicePages_);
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
    if (rc == SQLITE_OK || rc == SQLITE_BUSY || rc == SQLITE_LOCKED) {
        schedule(kSliceInterval);
        return;
    }
    endBackup(rc == SQLITE_DONE, false);
}

void LibraryBackup::endBackup(bool whole, bool here) {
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
        pending_ = true;
        callWhenWritten();
        scheduleGathered();
        return;
    }
    writing_ = true;
    if (here) {
        written(putInPlace(temporary_, file_, libraryFile_));
        return;
    }
    joinWorker();
    const std::uint64_t number = nextNumber();
    writingNumber_ = number;
    std::weak_ptr<LibraryBackup> weak = weak_from_this();
    worker_ = std::thread([this, weak, number, temporary = temporary_, file = file_, library = libraryFile_] {
        const Outcome outcome = putInPlace(temporary, file, library);
        workerOutcome_ = outcome;
        Foundation::RunLoop::main().async([weak, number, outcome] {
            auto self = weak.lock();
            if (self && self->writing_ && self->writingNumber_ == number)
                self->written(outcome);
        });
    });
}

LibraryBackup::Outcome LibraryBackup::putInPlace(const fs::path& temporary, const fs::path& file,
                                                 const fs::path& library) {
    if (!syncToDisk(temporary, O_RDONLY)) {
        removeCopyAndJournal(temporary);
        return Outcome::notInPlace;
    }
    if (passesCheck(temporary) != true) {
        removeCopyAndJournal(temporary);
        if (passesCheck(library) == false) {
            markDamaged(library);
            return Outcome::libraryDamaged;
        }
        return Outcome::failedCheck;
    }
    std::error_code error;
    fs::rename(temporary, file, error);
    if (error) {
        removeCopyAndJournal(temporary);
        return Outcome::notInPlace;
    }
    // The restored library's first checked copy is in place: the copy from before the restore goes.
    fs::remove(beforeRestorePath(library), error);
    syncFolder(file);
    return Outcome::inPlace;
}

void LibraryBackup::written(Outcome outcome) {
    writing_ = false;
    writingNumber_ = 0;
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
            damaged_ = true;
            break;
    }
    if (changedDuringCopy_ && !damaged_)
        pending_ = true;
    changedDuringCopy_ = false;
    if (outcome == Outcome::inPlace && !pending_)
        LibraryChangeMark::clear(libraryFile_);
    callWhenWritten();
    if (damaged_) {
        pending_ = false;
        Foundation::NotificationCenter::defaultCenter().post(
            DatabaseConnection::libraryFoundDamagedNotification);
        return;
    }
    if (pending_)
        scheduleGathered();
}

void LibraryBackup::callWhenWritten() {
    for (auto& call : std::exchange(whenWritten_, {}))
        call();
}

void LibraryBackup::scheduleGathered() {
    if (!isDue())
        schedule(kGatherSeconds);
}

void LibraryBackup::joinWorker() {
    if (worker_.joinable())
        worker_.join();
}

}  // namespace lvt
