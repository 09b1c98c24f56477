#pragma once
// The single connection to the local library, "LVT_database.sqlite3" in the Documents folder. It opens at
// the first database call of the run (`LibraryOpening`: a damaged file is taken back into a fresh library
// first); when that fails it stays absent for the run and every table service returns its empty result.
// A damaged library taken back, or one that could not be taken back now (a full disk), is told once to the
// shell's `LibraryListener`, on a later turn of the main run loop. A library another process holds locked
// at the start is told so too, and opened once the lock goes (tried again on the main run loop); the
// tables its services asked for meanwhile are made then, the fixed changes made meanwhile (kept beside it,
// `KeptChanges`) written, and the listener told.
//
// A disk that takes nothing more (a full disk) is told to the listener once, as it is found, and the
// fixed changes made meanwhile are held until there is room, written then in order. At the start, the
// library is then opened only to read (its lists are shown), and opened to changes once there is room, as
// a locked one is; during the run, a change the full disk refuses waits its turn as one another writer's
// lock keeps back. Changes held are kept beside the library where that file can still be written, else
// in memory; those still held as the run ends are told then, with whether the next start writes them.
//
// A library open sound is copied beside it, and again after its changes (`LibraryBackup`). A library
// found damaged during a run (its copy and then itself failing their check, or a statement failing as on
// a damaged file and then the library its check: `LibraryHealth`) is marked so, and taken back at the next
// start as one found damaged then; the listener is told once, as it is found.
//
// A table that could not be made when its service started (its CREATE failed, or a column of its
// migration could not be added: a full disk) is made again before each later statement until it is whole,
// so a library first used on a full disk works once there is room again.
//
// The library keeps a write-ahead log ("…-wal" beside it, checkpointed into the file as it closes), so a
// read by another connection (the worker checking the library, a backup or sync tool) never holds a change
// back, and a statement waits for another connection's lock a frame or two at most. A listener's change
// that another writer's lock keeps back waits its turn and is written, in order, once the lock goes
// (`LibraryWriteQueue`); it is told only when it can never be written. One that meets a damaged page has
// the library checked, as a read does, and waits for the library taken back at the next start. A change
// that waits is kept beside the library until it is written (`KeptChanges`): one still waiting as the run
// ends (quit or killed) is written at the next start, first, in order.
//
// Every statement runs with its values bound as parameters; statements are kept prepared for reuse.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <vector>

#include "database/LibraryWriteQueue.h"
#include "database/SharedInstance.h"
#include "database/SqlValue.h"
#include "database/TableSchema.h"

namespace Foundation {
class Timer;
}  // namespace Foundation

namespace SQLite {
class Database;
class Statement;
}  // namespace SQLite

namespace lvt {

class KeptChanges;
class LibraryBackup;
class LibraryHealth;
class LibraryListener;

class DatabaseConnection {
  public:
    static constexpr const char* databaseFileName = "LVT_database.sqlite3";
    // How long a statement of the open library waits for another connection's lock: a frame or two of the
    // main loop.
    static constexpr int kStatementBusyTimeoutMilliseconds = 25;
    // How long the changes still waiting for another connection's lock as the run ends wait for it.
    static constexpr int kEndBusyTimeoutMilliseconds = 2000;
    // How often a library another connection held locked at the start, or one opened only to read for want
    // of room, is tried again.
    static constexpr double kOpenRetrySeconds = 1;

    // Who is told of the library's damage; held weakly, for the run (a reset forgets it).
    static void setListener(std::weak_ptr<LibraryListener> listener);

    static std::shared_ptr<DatabaseConnection> shared();
    // The connection when the library has been opened in this run; none else (nothing is opened).
    static std::shared_ptr<DatabaseConnection> ifOpen();
    virtual ~DatabaseConnection();

    // The open database, or none when opening failed.
    const std::shared_ptr<SQLite::Database>& connection() const { return connection_; }
    // Whether a listener's change can be taken now: the library is open, or waits for another process's
    // lock or for room on its disk (a fixed change is then kept, and written once it opens).
    bool canTakeChanges() const;
    std::filesystem::path databasePath() const { return path_; }
    // The last good copy of the open library; none without a connection.
    const std::shared_ptr<LibraryBackup>& lastGoodCopy() const { return backup_; }
    // A statement of the library failed with SQLite's result `code`: one of damage has the library checked
    // on a worker, and a damaged one told and taken back at the next start; a full disk is told.
    void noteFailure(int code);

    // Adds every column of `columnArr` that the table lacks, with the type at the same position. False
    // only when the table's column list cannot be read; true without a connection.
    virtual bool ensureColumns(const std::string& table, const std::vector<std::string>& columnArr,
                               const std::vector<std::string>& columnTypeArr);
    // ALTER TABLE … ADD COLUMN … NOT NULL DEFAULT 0 (INTEGER) or '' (any other type). False when the
    // statement fails; true without a connection.
    virtual bool addColumn(const std::string& table, const std::string& column, const std::string& type);
    // Whether a row of the prepared column-list statement names `name` (case-sensitive).
    static bool hasColumn(SQLite::Statement& columns, const std::string& name);

    // A table service's start-up: prints `successText` (when given) while composing the CREATE
    // statement, runs `beforeCreate`, runs the statement, runs `afterCreate` and the migration. Without a
    // connection or when CREATE fails it prints `failureText`; a failed CREATE skips the rest, which runs
    // when a later statement finds the table made (see `makePendingTables`).
    void startTable(const TableSchema& schema, const char* successText, const char* failureText,
                    const std::function<void()>& beforeCreate = {},
                    const std::function<void()>& afterCreate = {});

    // One statement with bound values: the number of changed rows, none when it fails (also when another
    // connection's lock keeps it back: it is then not written).
    std::optional<int64_t> execute(const std::string& sql, const SqlValues& values = {});
    // A changing statement of a table service: none when no change can be taken (`canTakeChanges`); when
    // it fails, `failureText` is printed and the result is 0; else the number of changed rows. One of the
    // fixed changes (`LibraryChange`) that another connection's lock or a damaged page keeps back, or made
    // while the library waits for the lock at the start, waits its turn (see `writeTogether`) and counts as
    // one row changed.
    std::optional<int64_t> change(const std::string& sql, const SqlValues& values, const char* failureText);
    // An INSERT: the new row id, none when it fails. Another connection's lock fails it too, unless
    // `later` is given: it then waits its turn, the result is 0, and `later` gets the row id once it is
    // written.
    std::optional<int64_t> insert(const std::string& sql, const SqlValues& values,
                                  std::function<void(int64_t rowId)> later = {});

    struct Statement {
        std::string sql;
        SqlValues values;
    };
    // Statements written together (in one transaction): the row id the last INSERT among them gave, none
    // when they fail. When they are one of the fixed changes (`LibraryChange`) and another connection's
    // lock keeps them back (or earlier changes still wait), they wait their turn, kept beside the library,
    // written in order once it goes (`LibraryWriteQueue`), and the result is 0; `later`, when given, gets
    // the row id then (in this run). So do they when they meet a damaged page: the library is checked,
    // and they wait for it to be taken back at the next start; so do they when the disk is full, until
    // there is room. Made while the library waits for another process's lock or for room at the start,
    // they are kept beside it and written, after those an earlier run kept, as it opens (or at the next
    // start). Without a library none is taken. Logged as `what`.
    std::optional<int64_t> writeTogether(std::vector<Statement> statements, const std::string& what,
                                         std::function<void(int64_t rowId)> later = {});
    // The changes waiting for another connection's lock.
    std::size_t changesWaiting() const;
    // The run ends: what waits for the lock is tried once more (what is still kept back is logged, and
    // stays kept for the next start), and the write-ahead log is checkpointed into the file as far as
    // other connections' reads let it. Changes the full disk still holds are told.
    void end();
    // A query: `row` sees each result row in turn. False when the statement fails.
    bool query(const std::string& sql, const SqlValues& values,
               const std::function<void(SQLite::Statement&)>& row);

    // A query of a table service: like `query`, and when the statement fails (with a connection)
    // `failureText` is printed.
    bool select(const std::string& sql, const SqlValues& values, const char* failureText,
                const std::function<void(SQLite::Statement&)>& row);
    // A `select` whose rows each give one item through `make` (a null one is left out): the items in
    // order, none when the statement fails.
    template <class Make>
    auto selectList(const std::string& sql, const SqlValues& values, const char* failureText, Make make) {
        std::vector<std::invoke_result_t<Make&, SQLite::Statement&>> list;
        const bool ok = select(sql, values, failureText, [&](SQLite::Statement& row) {
            if (auto item = make(row))
                list.push_back(std::move(item));
        });
        if (!ok)
            list.clear();
        return list;
    }

    // Makes what the start of a table service could not: a table whose CREATE failed (then its
    // `afterCreate` and migration), or columns its migration could not add. Every statement runs it
    // first; it does nothing while every table is whole. Said in one line per table made.
    void makePendingTables();
    // The tables not yet whole, by name.
    std::vector<std::string> pendingTables() const;

    // One line on the console.
    static void print(const std::string& line);

  private:
    friend class SharedInstance<DatabaseConnection>;
    DatabaseConnection();
    // Opens the library (`LibraryOpening`) and what works with it: false, with nothing opened, while
    // another connection's lock keeps it back past `lockWaitMilliseconds`; false too while its disk takes
    // nothing, with the library opened only to read where it can be (`full_`).
    bool tryOpen(int lockWaitMilliseconds);
    // The disk takes nothing more: told once, until a change is written again.
    void diskFull();
    // The changes still held as the run ends for want of room, told.
    void tellHeldAtEnd();

    struct Prepared;
    // What one try of statements written together came to.
    struct Attempt {
        LibraryWriteQueue::Outcome outcome = LibraryWriteQueue::Outcome::failed;
        int64_t changes = 0;
        int64_t rowId = 0;
    };
    // Runs `statements` together, waiting `waitMilliseconds` at most for another connection's lock; a kept
    // change's `mark` is left in the library with them (`KeptChanges`).
    Attempt attempt(const std::vector<Statement>& statements, int waitMilliseconds, std::uint32_t mark = 0);
    // Writes `statements` now, after the changes that wait, or lets them wait their turn (`later` gets the
    // row id once they are written): what came of the try now (`locked` when they wait).
    Attempt writeOrWait(std::vector<Statement> statements, const std::string& what,
                        std::function<void(int64_t rowId)> later);
    // The changes that waited are written as far as the lock lets: whether none waits now.
    bool writeWaiting();
    // `statements`, kept with the mark `kept`, wait their turn as a change of `kind`.
    void wait(std::vector<Statement> statements, std::uint32_t kept, LibraryChange::Kind kind,
              const std::string& what, std::function<void(int64_t rowId)> later);
    // The changes an earlier run kept, then those kept while the library waited for the lock, made to wait
    // before any later, and written as far as the lock lets.
    void writeKeptChanges();
    // The changes kept beside the library, read; a kept file that cannot be read is told.
    void readKeptChanges();
    // The log synced when a kept change's commit left it unsynced: false when it cannot be.
    bool syncLog();
    // A pass of the changes that waited ended: the log their commits left unsynced is synced, then the
    // kept file, which lets go of those written, is written once.
    void keptPassEnded();
    void useWriteAheadLog();
    // A prepared statement for `sql` with `values` bound; the same one comes back for the same text
    // while it is not in use. Text values are bound without a copy: `values` must outlive the run.
    std::shared_ptr<Prepared> prepare(const std::string& sql, const SqlValues& values);

    struct PendingTable {
        TableSchema schema;
        std::function<void()> afterCreate;
        bool created = false;
    };
    // CREATE TABLE IF NOT EXISTS: whether it ran.
    bool create(const TableSchema& schema);
    // Adds the missing columns: none when the column list cannot be read, else whether every column is
    // there now.
    std::optional<bool> addMissingColumns(const std::string& table, const std::vector<std::string>& columnArr,
                                          const std::vector<std::string>& columnTypeArr);
    bool migrate(const TableSchema& schema);

    std::filesystem::path path_;
    std::shared_ptr<SQLite::Database> connection_;
    std::shared_ptr<LibraryHealth> health_;
    std::shared_ptr<LibraryBackup> backup_;
    std::shared_ptr<LibraryWriteQueue> writes_;
    std::shared_ptr<KeptChanges> kept_;
    // How long a change that waited waits for the lock when it is tried again.
    int retryWaitMilliseconds_ = 0;
    // The library keeps its write-ahead log, and syncs it at each commit at `synchronous_` (SQLite's
    // level); a kept change's commit waits for no sync (the kept file still holds it), and
    // `unsyncedCommits_` tells one is not synced yet.
    bool writeAheadLog_ = false;
    int synchronous_ = 2;
    bool unsyncedCommits_ = false;
    std::map<std::string, std::shared_ptr<Prepared>> statements_;
    std::vector<PendingTable> pendingTables_;
    // Tries the opening again while another connection's lock or a full disk keeps the library back.
    std::shared_ptr<Foundation::Timer> openRetry_;
    // The library's disk took nothing at the last opening: it is open only to read, if at all.
    bool full_ = false;
    // The full disk is told, and no change was written since.
    bool fullTold_ = false;
    // Changes held in memory only are told, and none was kept on the disk since.
    bool inMemoryTold_ = false;
    // The row id callbacks of changes kept while the library waited to open, by their marks: run as
    // they are written in this run, never in a later one.
    std::map<std::uint32_t, std::function<void(int64_t rowId)>> keptLater_;
};

}  // namespace lvt
