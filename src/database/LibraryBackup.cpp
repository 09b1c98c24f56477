#include "database/LibraryBackup.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <system_error>
#include <utility>

#include "database/DatabaseConnection.h"
#include "foundation/Log.h"
#include "foundation/RunLoop.h"

namespace lvt {

namespace fs = std::filesystem;

namespace {

constexpr const char* kCopyLog = "database";

std::uint64_t nextNumber() {
    static std::uint64_t number = 0;
    return ++number;
}

bool syncToDisk(const fs::path& path, int flags) {
    const int fd = ::open(path.c_str(), flags | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool synced = ::fsync(fd) == 0;
    ::close(fd);
    return synced;
}

void removeCopyAndJournal(const fs::path& file) {
    std::error_code ignored;
    fs::remove(file, ignored);
    fs::path journal = file;
    journal += "-journal";
    fs::remove(journal, ignored);
}

// The whole copy at `temporary` on the disk, then in the place of the older one: false, with the older
// one left, when it cannot be.
bool putInPlace(const fs::path& temporary, const fs::path& file) {
    std::error_code error;
    if (!syncToDisk(temporary, O_RDONLY) || (fs::rename(temporary, file, error), error)) {
        removeCopyAndJournal(temporary);
        return false;
    }
    syncToDisk(file.parent_path(), O_RDONLY | O_DIRECTORY);
    return true;
}

}  // namespace

fs::path LibraryBackup::copyPath(const fs::path& library) {
    fs::path copy = library;
    copy += ".backup";
    return copy;
}

std::shared_ptr<LibraryBackup> LibraryBackup::ofOpenLibrary() {
    const auto library = DatabaseConnection::ifOpen();
    return library ? library->lastGoodCopy() : nullptr;
}

LibraryBackup::LibraryBackup(sqlite3* library, fs::path file) : library_(library), file_(copyPath(file)) {
    temporary_ = file_;
    temporary_ += "-new";
    sqlite3_commit_hook(library_, &LibraryBackup::onCommit, this);
}

LibraryBackup::~LibraryBackup() {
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
    pending_ = true;
    if (backup_ || writing_) {
        changedDuringCopy_ = true;
        return;
    }
    if (due_ == 0)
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
    if (!pending_) {
        for (auto& call : std::exchange(whenWritten_, {}))
            call();
        return;
    }
    due_ = 0;
    begin();
}

void LibraryBackup::finishNow() {
    if (writing_) {
        joinWorker();
        written(workerOk_);
    }
    due_ = 0;
    if (!backup_ && (!pending_ || !startBackup()))
        return;
    // The loop has stopped: the rest in one step.
    const int rc = sqlite3_backup_step(backup_, -1);
    ++slices_.count;
    endBackup(rc == SQLITE_DONE, true);
}

void LibraryBackup::schedule(double delay) {
    const std::uint64_t number = nextNumber();
    due_ = number;
    std::weak_ptr<LibraryBackup> weak = weak_from_this();
    Foundation::RunLoop::main().asyncAfter(delay, [weak, number] {
        auto self = weak.lock();
        if (!self || self->due_ != number)
            return;
        self->due_ = 0;
        if (self->backup_)
            self->runSlice();
        else
            self->begin();
    });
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
    if (backup_ || writing_ || !pending_)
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
        for (auto& call : std::exchange(whenWritten_, {}))
            call();
        scheduleGathered();
        return;
    }
    writing_ = true;
    if (here) {
        written(putInPlace(temporary_, file_));
        return;
    }
    joinWorker();
    const std::uint64_t number = nextNumber();
    writingNumber_ = number;
    std::weak_ptr<LibraryBackup> weak = weak_from_this();
    worker_ = std::thread([this, weak, number, temporary = temporary_, file = file_] {
        const bool ok = putInPlace(temporary, file);
        workerOk_ = ok;
        Foundation::RunLoop::main().async([weak, number, ok] {
            auto self = weak.lock();
            if (self && self->writing_ && self->writingNumber_ == number)
                self->written(ok);
        });
    });
}

void LibraryBackup::written(bool ok) {
    writing_ = false;
    writingNumber_ = 0;
    if (ok) {
        ++copiesWritten_;
        Foundation::Log::info(kCopyLog, "The last good copy of the library is written, in " +
                                            std::to_string(slices_.count) + " slices");
    } else {
        Foundation::Log::error(
            kCopyLog, "The last good copy of the library cannot be put in place; the older one stays");
        pending_ = true;
    }
    if (changedDuringCopy_)
        pending_ = true;
    changedDuringCopy_ = false;
    for (auto& call : std::exchange(whenWritten_, {}))
        call();
    if (pending_)
        scheduleGathered();
}

void LibraryBackup::scheduleGathered() {
    if (due_ == 0)
        schedule(kGatherSeconds);
}

void LibraryBackup::joinWorker() {
    if (worker_.joinable())
        worker_.join();
}

}  // namespace lvt
