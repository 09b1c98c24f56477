#pragma once
// The opening of the local library at the first database call of a run. A library the app makes is made
// at 4096 bytes a page, and every connection to it overwrites what a change removes (`secure_delete`).
// Whether it is damaged is judged under SQLite's own lock, taken first (`BEGIN IMMEDIATE` on the check's
// connection): a library another connection holds past a short wait is not read, opened, marked or moved,
// and no log of it is read by hand. Under that lock, a file that is not a database or is damaged (its quick
// check fails, its own header is torn though its log holds a whole first page, its log is damaged amid its
// commits: `WriteAheadLog`, or it was marked found damaged during an earlier run: `LibraryHealth`) is read
// for its rows under that lock, held until it is moved aside with its log as it was found (a library
// another program has open in WAL mode is not moved aside: left to the retry) (never overwritten,
// "<name>.damaged[-n]", "…-wal"): the check never checkpoints the log into it. A log whose last transaction
// alone was not written whole (the power gone as it was written, the app's or another program's) is no
// damage: SQLite drops that commit, as it should, unless the last good copy holds a change of its frames
// (that commit was answered whole before the copy, and is garbled or cut short since). A log whose header is
// garbled while its frames follow is damaged too. A fresh library starts in its place, holding what
// `LibraryRestore` takes back from the damaged file (with the commits whole in its log) and the last good
// copy; where commits of the log could not be read, every row of the copy the restored library lacks comes
// back too (told), and where the library had changed since that copy (or there is none), the notice says
// that the latest changes may be lost. The fresh library is written whole beside the damaged one
// ("…-restoring") before it takes its place; when it cannot be (a full disk), the damaged file stays, to be
// taken back at the next start, and no library is opened. Nor is one whose disk takes nothing more (its
// log or shared index cannot grow): it can still be opened to read only (`openToRead`).
//
// The restore ends in steps (`Step`) that a run ended between two leaves to the next start: a library
// written whole that had not taken the damaged one's place takes it then, and the damage mark is removed
// before the restored library is in place, so that a mark left never takes back a restored library again.

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>

namespace SQLite {
class Database;
}  // namespace SQLite

namespace lvt {

class LibraryOpening {
  public:
    // How long the opening of the library (its check) waits for another connection's lock on the file; a
    // lock held longer is told, and the opening tried again later (`DatabaseConnection`).
    static constexpr int kBusyTimeoutMilliseconds = 250;
    // The steps that end the restore of a damaged library, in order: the library made afresh written
    // whole beside it, what came back kept for the notice (synced), the damaged file kept aside with its
    // log, the copy taken back from kept, the damage mark removed, the library made afresh in place.
    enum class Step { written, noticeKept, keptAside, copyKept, unmarked, inPlace };

    // Runs after each step of a restore; tests end the run there.
    static void setAfterStepForTesting(std::function<void(Step)> hook);

    // The opening of the library at `library`.
    explicit LibraryOpening(std::filesystem::path library);

    // The library opened, taken back first when it is damaged: none when it cannot be opened. Another
    // connection's lock is waited for `lockWaitMilliseconds` at most.
    std::shared_ptr<SQLite::Database> open(int lockWaitMilliseconds = kBusyTimeoutMilliseconds);
    // Where the damaged file found there was kept aside, when one was.
    const std::optional<std::filesystem::path>& keptAside() const { return keptAside_; }
    // A damaged file found there could not be taken back now: it stays, and no library is opened.
    bool leftDamaged() const { return leftDamaged_; }
    // The last `open` met another connection's lock (another process holding the file): nothing was
    // opened or changed, and it can be tried again.
    bool locked() const { return locked_; }
    // The last `open` found the disk full: nothing was opened or changed, and it can be tried again once
    // there is room.
    bool full() const { return full_; }

    // The library at `library` as it is (its log's commits too) to read only, while its disk takes nothing
    // more: its index of the log is kept in memory, which holds the file locked against other programs
    // until it closes. None when there is no library or it cannot be read.
    static std::shared_ptr<SQLite::Database> openToRead(const std::filesystem::path& library);

  private:
    // The library made afresh from the damaged one, written whole beside it while `checking` (the check's
    // connection, holding SQLite's lock when it could take it) keeps it as it is, then in its place with
    // the damaged file kept at `aside`: false when it cannot be written. `checking` is closed on the way.
    bool startAfresh(const std::filesystem::path& aside, std::shared_ptr<SQLite::Database>& checking);
    // The steps after the damaged file is kept aside: whether the library made afresh is in place.
    bool endRestore();
    // Whether the library open on `db` under SQLite's lock, as it was found, is damaged: its own header
    // torn, its quick check failing, its log damaged amid its commits, or its log's unread frames holding a
    // change the last good copy holds. Throws SQLite's failure of
    // another kind.
    bool isDamaged(SQLite::Database& db);

    std::filesystem::path library_;
    std::optional<std::filesystem::path> keptAside_;
    bool leftDamaged_ = false;
    bool locked_ = false;
    bool full_ = false;
    // The last `open` found the log damaged amid its commits.
    bool logDamaged_ = false;
    // The last `open` found frames in the log past its last commit read, none of whose changes the last
    // good copy holds.
    bool unreadNotInCopy_ = false;
    // The last `open` found frames in the log past its last commit read, a change of which the last good
    // copy holds: the copy was written after every commit the file reads.
    bool unreadInCopy_ = false;
};

}  // namespace lvt
