#pragma once
// The last good copy of the local library, "LVT_database.sqlite3.backup" beside it: what a damaged
// library is taken back from where its own file cannot tell (`DownloadRecovery`).
//
// The library is copied when it opens sound, and after the listener's changes: those of
// `kGatherSeconds` are gathered into one copy, and one is made at once as the app goes to the background
// and finished before it quits. The copy is made with SQLite's online backup on the library's own
// connection, a slice of pages on each turn of the main run loop (a slice is sized to take about
// `kSliceBudgetSeconds`, and the next waits for the next frame), so that the listener never waits for
// it; a change made meanwhile goes into the copy too. Each copy is written under a name of its own, of
// this process and this copy ("….backup-new-<pid>-<n>"), so that no other copy (of another app on the
// same folder) writes, removes or renames it. Once whole it is synced to the disk and, on a worker thread,
// measured and checked: only a file holding the library's pages as the copy ended (its size and its own
// header's page count) that passes `PRAGMA quick_check` is renamed over the older copy. A copy cut short
// (the app ended, the disk full), emptied or replaced meanwhile, or failing its check never replaces a
// whole one, and is removed. Copies left by ended runs are removed when the library opens (the app holds
// its data folder for the whole run: no other live process writes one there).
//
// A copy that fails its check was made of damaged pages, or damaged on its way to the disk: the library
// itself is then checked on the worker (`LibraryHealth`). A library found damaged so (a page torn on the
// disk during the run) is marked, to be taken back at the next start, and no copy is made of it for the
// rest of the run.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "database/CopyLogPosition.h"

struct sqlite3;
struct sqlite3_backup;

namespace Foundation {
class Timer;
}

namespace lvt {

class LibraryHealth;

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
    // The name every copy of the library at `library` is written under until it is put in place: each
    // one's ends with "-<pid>-<n>".
    static std::string temporaryPrefix(const std::filesystem::path& library);

    // Copies the library open on `library` (its connection, which must outlive this) into the file
    // beside `file`, whose health `health` tells. Watches the connection's changes. `inPlace` runs on the
    // copy's worker each time a checked copy has been renamed into place. Removes the copies ended runs
    // left.
    LibraryBackup(sqlite3* library, std::filesystem::path file, std::shared_ptr<LibraryHealth> health,
                  std::function<void()> inPlace = {});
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
    // The library was found damaged during this run (a copy failed its check and so did the library,
    // or a statement failed as on a damaged file and so did the library's check).
    bool libraryFoundDamaged() const;
    // The file the copy under way (or being put in place) is written to, else the next one will be.
    const std::filesystem::path& temporaryFile() const { return temporary_; }
    // On the worker, before a whole copy is measured and checked; given the copy's file. Tests only.
    static void setBeforeCheckForTesting(std::function<void(const std::filesystem::path&)> hook);
    // The slices of the copy under way or made last: their number, the pages of the largest, and the
    // longest one's seconds.
    struct Slices {
        int count = 0;
        int largestPages = 0;
        double longestSeconds = 0;
    };
    const Slices& slices() const { return slices_; }

  private:
    // What became of a whole copy: in place; not (the disk); not holding the library's pages on the disk
    // (emptied, cut short or replaced meanwhile); failing its check with the library sound; failing it
    // with the library damaged.
    enum class Outcome { inPlace, notInPlace, notWhole, failedCheck, libraryDamaged };

    static int onCommit(void* self);
    // Starts the backup: false when it cannot be.
    bool startBackup();
    void begin();
    void runSlice();
    // The backup has run to its end (`whole`) or failed; the copy is put in place on a worker, or `here`.
    void endBackup(bool whole, bool here);
    // What the copy put in place must hold: the library's pages as the backup ended.
    struct Expected {
        std::int64_t pages = 0;
        std::int64_t pageSize = 0;
    };
    // On the worker: the whole copy at `temporary` synced, measured against `expected`, checked, and
    // renamed to `file`, where its log stood (`position`, none where it is not known) kept beside it.
    static Outcome putInPlace(const std::filesystem::path& temporary, const Expected& expected,
                              const std::filesystem::path& file, const std::filesystem::path& library,
                              const std::optional<CopyLogPosition::Position>& position,
                              const std::function<void()>& inPlace);
    // One step of the backup over `pages` pages (all when negative); the step that ends it notes where the
    // library's log stood as it read it (`copied_`).
    int step(int pages);
    // Where the library's log stands now, as a step of the backup reads it: none where a statement of the
    // connection is under way (its reading may be of an earlier state).
    std::optional<CopyLogPosition::Position> logPositionNow() const;
    // Whether the file at `copy` holds `expected`'s pages: its size and its header's page size and count.
    static bool holdsPages(const std::filesystem::path& copy, const Expected& expected);
    // The name of this process's copies, each followed by its number.
    std::string ownPrefix() const;
    void nameNextCopy();
    void removeLeftovers() const;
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
    std::shared_ptr<LibraryHealth> health_;
    std::function<void()> inPlace_;
    std::filesystem::path temporary_;
    sqlite3* destination_ = nullptr;
    sqlite3_backup* backup_ = nullptr;
    // Due to begin a copy or run its next slice; none when nothing is.
    std::shared_ptr<Foundation::Timer> timer_;
    bool pending_ = true;
    bool changedDuringCopy_ = false;
    // The copy is being put in place (by the worker numbered `writingNumber_`).
    bool writing_ = false;
    std::uint64_t writingNumber_ = 0;
    Outcome workerOutcome_ = Outcome::notInPlace;
    int slicePages_ = kFirstSlicePages;
    Slices slices_;
    // Where the log stood as the last step read the library: the copy holds its commits up to there.
    std::optional<CopyLogPosition::Position> copied_;
    std::size_t copiesWritten_ = 0;
    std::vector<std::function<void()>> whenWritten_;
    std::thread worker_;
};

}  // namespace lvt
