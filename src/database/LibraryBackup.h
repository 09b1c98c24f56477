#pragma once
// The last good copy of the local library, "LVT_database.sqlite3.backup" beside it: what a damaged
// library is taken back from where its own file cannot tell (`DownloadRecovery`).
//
// The library is copied when it opens sound, and after the listener's changes: those of
// `kGatherSeconds` are gathered into one copy, and one is made at once as the app goes to the background
// and finished before it quits. The copy is made with SQLite's online backup on the library's own
// connection, a slice of pages on each turn of the main run loop (a slice is sized to take about
// `kSliceBudgetSeconds`, and the next waits for the next frame), so that the listener never waits for
// it; a change made meanwhile goes into the copy too. It is written to "….backup-new", which, once
// whole, is synced to the disk and checked (`PRAGMA quick_check`) on a worker thread, and only then
// renamed over the older copy: a copy cut short (the app ended, the disk full) or failing its check never
// replaces a whole one, and is removed.
//
// A copy that fails its check was made of damaged pages, or damaged on its way to the disk: the library
// itself is then checked on the worker. A library found damaged so (a page torn on the disk during the
// run) is marked damaged beside it ("….sqlite3-found-damaged"), so that the next start takes it back as
// one found damaged at the start, from the damaged file where it can still be read and from the last good
// copy, never trusting the file; no copy is made of it for the rest of the run, and
// `DatabaseConnection::libraryFoundDamagedNotification` is posted once.
//
// The copy a damaged library was taken back from is kept ("….backup-before-restore") until the restored
// library's first checked copy is in place, and a library damaged again meanwhile is taken back from it.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

struct sqlite3;
struct sqlite3_backup;

namespace Foundation {
class Timer;
}

namespace lvt {

class LibraryBackup : public std::enable_shared_from_this<LibraryBackup> {
  public:
    static constexpr double kGatherSeconds = 30;
    // One frame: the main loop's other work runs between two slices.
    static constexpr double kSliceInterval = 1.0 / 60;
    static constexpr double kSliceBudgetSeconds = 0.004;
    static constexpr int kFirstSlicePages = 64;
    static constexpr int kLeastSlicePages = 8;
    static constexpr int kMostSlicePages = 8192;

    // The last good copy of the library at `library`.
    static std::filesystem::path copyPath(const std::filesystem::path& library);
    // The copy the library at `library` was last taken back from, kept until the restored library's
    // first checked copy is in place.
    static std::filesystem::path beforeRestorePath(const std::filesystem::path& library);
    // The copy a damaged library at `library` is taken back from: the one kept from before the last
    // restore while it is there, else the last good copy.
    static std::filesystem::path copyToRestoreFrom(const std::filesystem::path& library);
    // The library at `library` was taken back from `copyToRestoreFrom`: that copy is kept aside as
    // `beforeRestorePath` (when none is kept yet) until the first checked copy of the restored library.
    static void keepCopyBeforeRestore(const std::filesystem::path& library);
    // The mark left beside the library at `library` when it was found damaged during a run: the next
    // open takes the library back as a damaged one.
    static std::filesystem::path damageMarkPath(const std::filesystem::path& library);
    // The copy of the library open now; none when no library has been opened in this run.
    static std::shared_ptr<LibraryBackup> ofOpenLibrary();

    // Copies the library open on `library` (its connection, which must outlive this) into the file
    // beside `file`. Watches the connection's changes.
    LibraryBackup(sqlite3* library, std::filesystem::path file);
    ~LibraryBackup();
    LibraryBackup(const LibraryBackup&) = delete;
    LibraryBackup& operator=(const LibraryBackup&) = delete;

    // A copy on the next turn of the main run loop (the library opened sound).
    void copySoon();
    // The library changed: copied `kGatherSeconds` later with the changes made meanwhile. Its
    // connection's commits call it.
    void noteChange();
    // The app goes to the background: what is not copied yet is copied from now on; `done` runs on the
    // main run loop once it is written or has failed (at once when everything is copied, when the copy
    // cannot start, or when the library was found damaged).
    void copyNow(std::function<void()> done = {});
    // The app quits: the copy due or under way is made to its end here, before this returns.
    void finishNow();

    // Pages are being copied; the copy is being put in its place.
    bool isCopying() const { return backup_ != nullptr; }
    bool isPuttingInPlace() const { return writing_; }
    // Changes (or the opening) not yet in a copy written whole.
    bool hasPendingChanges() const { return pending_; }
    std::size_t copiesWritten() const { return copiesWritten_; }
    // A copy failed its check and so did the library: it was found damaged during this run.
    bool libraryFoundDamaged() const { return damaged_; }
    // The slices of the copy under way or made last: their number, the pages of the largest, and the
    // longest one's seconds.
    struct Slices {
        int count = 0;
        int largestPages = 0;
        double longestSeconds = 0;
    };
    const Slices& slices() const { return slices_; }

  private:
    // What became of a whole copy: in place; not (the disk); failing its check with the library sound;
    // failing it with the library damaged.
    enum class Outcome { inPlace, notInPlace, failedCheck, libraryDamaged };

    static int onCommit(void* self);
    // Starts the backup: false when it cannot be.
    bool startBackup();
    void begin();
    void runSlice();
    // The backup has run to its end (`whole`) or failed; the copy is put in place on a worker, or `here`.
    void endBackup(bool whole, bool here);
    // On the worker: the whole copy at `temporary` synced, checked, and renamed to `file`.
    static Outcome putInPlace(const std::filesystem::path& temporary, const std::filesystem::path& file,
                              const std::filesystem::path& library);
    void written(Outcome outcome);
    void callWhenWritten();
    void scheduleGathered();
    void schedule(double delay);
    void cancelTimer();
    bool isDue() const;
    void joinWorker();

    sqlite3* library_;
    std::filesystem::path libraryFile_;
    std::filesystem::path file_;
    std::filesystem::path temporary_;
    sqlite3* destination_ = nullptr;
    sqlite3_backup* backup_ = nullptr;
    // Due to begin a copy or run its next slice; none when nothing is.
    std::shared_ptr<Foundation::Timer> timer_;
    bool pending_ = true;
    bool changedDuringCopy_ = false;
    bool damaged_ = false;
    // The copy is being put in place (by the worker numbered `writingNumber_`).
    bool writing_ = false;
    std::uint64_t writingNumber_ = 0;
    Outcome workerOutcome_ = Outcome::notInPlace;
    int slicePages_ = kFirstSlicePages;
    Slices slices_;
    std::size_t copiesWritten_ = 0;
    std::vector<std::function<void()>> whenWritten_;
    std::thread worker_;
};

}  // namespace lvt
