#include "database/DatabaseConnection.h"

#include <SQLiteCpp/Column.h>
#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Exception.h>
#include <SQLiteCpp/Statement.h>
#include <sqlite3.h>
#include <strings.h>

#include <deque>
#include <utility>

#include "database/DiskSync.h"
#include "database/FullDisk.h"
#include "database/KeptChanges.h"
#include "database/LibraryBackup.h"
#include "database/LibraryFiles.h"
#include "database/LibraryHealth.h"
#include "database/LibraryListener.h"
#include "database/LibraryOpening.h"
#include "database/LibraryRestoreSource.h"
#include "database/LibraryStatements.h"
#include "foundation/FileManager.h"
#include "foundation/Log.h"
#include "foundation/ProcessReset.h"
#include "foundation/RunLoop.h"
#include "foundation/Timer.h"

namespace lvt {

struct DatabaseConnection::Prepared {
    std::unique_ptr<SQLite::Statement> statement;
    bool inUse = false;
};

namespace {

// Who is told of the library's damage, for the run.
struct Events {
    std::weak_ptr<LibraryListener> listener;
};

Events& events() {
    return Foundation::ProcessReset::state<Events>("lvt.DatabaseConnection.events");
}

// The listener told on a later turn of the main run loop: the statement that opened the library is not
// the place to run the shell's answer.
void tellLater(std::function<void(LibraryListener&)> tell) {
    Foundation::RunLoop::main().async([tell = std::move(tell)] {
        if (const auto listener = events().listener.lock())
            tell(*listener);
    });
}

// SQLite's result code of a statement's failure: SQLITE_ERROR when it is not SQLite's.
int failureCode(const std::exception& failure) {
    const auto* sqlite = dynamic_cast<const SQLite::Exception*>(&failure);
    return sqlite ? sqlite->getErrorCode() : SQLITE_ERROR;
}

// Marks a kept statement busy while it runs and leaves it reset, its bindings cleared, afterwards.
class InUse {
  public:
    explicit InUse(std::shared_ptr<void> prepared, SQLite::Statement& statement, bool& flag)
        : prepared_(std::move(prepared)), statement_(statement), flag_(flag) {
        flag_ = true;
    }
    ~InUse() {
        statement_.tryReset();
        try {
            statement_.clearBindings();
        } catch (const std::exception&) {
        }
        flag_ = false;
    }
    InUse(const InUse&) = delete;
    InUse& operator=(const InUse&) = delete;

  private:
    std::shared_ptr<void> prepared_;
    SQLite::Statement& statement_;
    bool& flag_;
};

bool isIdentifier(const std::string& text) {
    if (text.empty() || std::isdigit(static_cast<unsigned char>(text[0])))
        return false;
    for (const char c : text)
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_')
            return false;
    return true;
}

}  // namespace

std::shared_ptr<DatabaseConnection> DatabaseConnection::shared() {
    return SharedInstance<DatabaseConnection>::get("lvt.DatabaseConnection");
}

std::shared_ptr<DatabaseConnection> DatabaseConnection::ifOpen() {
    return SharedInstance<DatabaseConnection>::existing();
}

DatabaseConnection::DatabaseConnection() {
    path_ = Foundation::FileManager::defaultManager().documentsDirectory() / databaseFileName;
    if (tryOpen(LibraryOpening::kBusyTimeoutMilliseconds))
        return;
    // Another process holds the library, or its disk takes nothing: tried again on the main run loop until
    // the lock goes or there is room.
    const bool full = full_;
    if (full) {
        print(connection_ ? "The library's disk is full; it is open to read only until there is room"
                          : "Can not connect to Database: its disk is full; it opens once there is room");
    } else {
        print("The library is held by another connection's lock; it opens once the lock goes");
        tellLater([library = path_](LibraryListener& listener) { listener.libraryWaitsForLock(library); });
    }
    // The listener's changes meanwhile are kept beside the library after those an earlier run kept.
    readKeptChanges();
    openRetry_ =
        Foundation::Timer::scheduledTimer(kOpenRetrySeconds, true, [this, full](Foundation::Timer& timer) {
            // Tried without holding the main loop longer than a statement does.
            if (!tryOpen(kStatementBusyTimeoutMilliseconds))
                return;
            timer.invalidate();
            openRetry_.reset();
            print(full ? "The library opens to changes now that its disk has room"
                       : "The library opens now that the other connection's lock went");
            // A disk found full again from now on is told again.
            fullTold_ = false;
            // The tables their services asked for meanwhile.
            makePendingTables();
            if (!connection_)
                return;
            if (full)
                tellLater([library = path_](LibraryListener& listener) {
                    listener.libraryOpenedWithRoom(library);
                });
            else
                tellLater([library = path_](LibraryListener& listener) {
                    listener.libraryOpenedAfterLock(library);
                });
        });
}

bool DatabaseConnection::tryOpen(int lockWaitMilliseconds) {
    // The connection that reads the library while its disk is full holds it locked: closed for the try.
    statements_.clear();
    connection_.reset();
    LibraryOpening opening(path_);
    connection_ = opening.open(lockWaitMilliseconds);
    full_ = opening.full();
    if (full_) {
        connection_ = LibraryOpening::openToRead(path_);
        diskFull();
        return false;
    }
    if (opening.locked())
        return false;
    if (!connection_)
        print("Can not connect to Database");
    if (opening.leftDamaged())
        tellLater([damaged = path_](LibraryListener& listener) { listener.libraryNotTakenBack(damaged); });
    if (connection_) {
        useWriteAheadLog();
        writes_ = std::make_shared<LibraryWriteQueue>(
            [](const std::vector<LibraryChange::Kind>& kinds) {
                if (const auto listener = events().listener.lock())
                    listener->libraryChangesNotWritten(kinds);
            },
            [this] { keptPassEnded(); });
        health_ = std::make_shared<LibraryHealth>(path_, [library = path_] {
            if (const auto listener = events().listener.lock())
                listener->libraryFoundDamaged(library);
        });
        // Open sound: copied as it is now. The restored library's first checked copy in place, the copy
        // it was taken back from goes.
        backup_ = std::make_shared<LibraryBackup>(
            connection_->getHandle(), path_, health_,
            [library = path_] { LibraryRestoreSource::releaseCopyBeforeRestore(library); });
        backup_->copySoon();
        writeKeptChanges();
    }
    if (connection_ && opening.keptAside())
        tellLater([aside = *opening.keptAside()](LibraryListener& listener) {
            listener.libraryStartedAfresh(aside);
        });
    return true;
}

DatabaseConnection::~DatabaseConnection() {
    if (openRetry_)
        openRetry_->invalidate();
    // What still waits goes before the connection it is written by (`end` writes it first, or logs it, and
    // it stays kept beside the library); statements and the copy's backup go before it too.
    writes_.reset();
    kept_.reset();
    statements_.clear();
    backup_.reset();
    health_.reset();
}

void DatabaseConnection::setListener(std::weak_ptr<LibraryListener> listener) {
    events().listener = std::move(listener);
}

void DatabaseConnection::noteFailure(int code) {
    if (connection_ && FullDisk::caused(code, sqlite3_system_errno(connection_->getHandle())))
        diskFull();
    if (health_)
        health_->noteFailure(code);
}

void DatabaseConnection::diskFull() {
    if (fullTold_)
        return;
    fullTold_ = true;
    print("The library's disk is full: its changes are held until there is room");
    tellLater([library = path_](LibraryListener& listener) { listener.libraryFull(library); });
}

void DatabaseConnection::useWriteAheadLog() {
    sqlite3* handle = connection_->getHandle();
    sqlite3_busy_timeout(handle, kStatementBusyTimeoutMilliseconds);
    // A file in its write-ahead log stays so; another connection's read keeps a file from changing to it.
    std::string mode;
    try {
        mode = connection_->execAndGet("PRAGMA journal_mode = WAL").getString();
    } catch (const std::exception&) {
    }
    writeAheadLog_ = mode == "wal";
    try {
        synchronous_ = connection_->execAndGet("PRAGMA synchronous").getInt();
    } catch (const std::exception&) {
    }
    if (!writeAheadLog_)
        print(
            "The library keeps its rollback journal in this run (another connection reads it); a change "
            "its lock keeps back waits its turn");
}

void DatabaseConnection::print(const std::string& line) {
    Foundation::Log::info("database", line);
}

bool DatabaseConnection::ensureColumns(const std::string& table, const std::vector<std::string>& columnArr,
                                       const std::vector<std::string>& columnTypeArr) {
    if (!connection_)
        return true;
    return addMissingColumns(table, columnArr, columnTypeArr).has_value();
}

std::optional<bool> DatabaseConnection::addMissingColumns(const std::string& table,
                                                          const std::vector<std::string>& columnArr,
                                                          const std::vector<std::string>& columnTypeArr) {
    std::unique_ptr<SQLite::Statement> columns;
    if (!isIdentifier(table))
        return std::nullopt;
    try {
        columns = std::make_unique<SQLite::Statement>(*connection_, "PRAGMA table_info('" + table + "')");
    } catch (const std::exception&) {
        return std::nullopt;
    }
    bool whole = true;
    for (std::size_t i = 0; i < columnArr.size(); ++i) {
        bool present = false;
        try {
            present = hasColumn(*columns, columnArr[i]);
        } catch (const std::exception&) {
            return std::nullopt;
        }
        // One column that cannot be added does not stop the others.
        if (!present && i < columnTypeArr.size() && !addColumn(table, columnArr[i], columnTypeArr[i]))
            whole = false;
    }
    return whole;
}

bool DatabaseConnection::addColumn(const std::string& table, const std::string& column,
                                   const std::string& type) {
    if (!connection_)
        return true;
    // The names are written into the statement, so only plain identifiers are accepted.
    if (!isIdentifier(table) || !isIdentifier(column) || !isIdentifier(type))
        return false;
    const std::string defaultValue = type == "INTEGER" ? "0" : "''";
    const std::string sql =
        "ALTER TABLE " + table + " ADD COLUMN " + column + " " + type + " NOT NULL DEFAULT " + defaultValue;
    try {
        connection_->exec(sql);
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

bool DatabaseConnection::hasColumn(SQLite::Statement& columns, const std::string& name) {
    columns.reset();
    while (columns.executeStep()) {
        // Column names are the same column in any case of their ASCII letters.
        if (::strcasecmp(columns.getColumn(1).getString().c_str(), name.c_str()) == 0)
            return true;
    }
    return false;
}

void DatabaseConnection::startTable(const TableSchema& schema, const char* successText,
                                    const char* failureText, const std::function<void()>& beforeCreate,
                                    const std::function<void()>& afterCreate) {
    if (!connection_) {
        print(failureText);
        if (openRetry_) {
            // Made once the library opens.
            if (beforeCreate)
                beforeCreate();
            pendingTables_.push_back({schema, afterCreate});
            return;
        }
        ensureColumns(schema.table(), schema.columnArr(), schema.columnTypeArr());
        return;
    }
    if (successText)
        print(successText);
    if (beforeCreate)
        beforeCreate();
    if (!create(schema)) {
        print(failureText);
        pendingTables_.push_back({schema, afterCreate});
        return;
    }
    if (afterCreate)
        afterCreate();
    if (!migrate(schema))
        pendingTables_.push_back({schema, {}, true});
}

bool DatabaseConnection::create(const TableSchema& schema) {
    try {
        connection_->exec(schema.createStatement());
        for (const std::string& index : schema.indexStatements())
            connection_->exec(index);
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

bool DatabaseConnection::migrate(const TableSchema& schema) {
    if (!addMissingColumns(schema.table(), schema.columnArr(), schema.columnTypeArr()).value_or(false))
        return false;
    // An index only makes the reads quicker: one that cannot be made now (a file that only reads, a full
    // disk) is tried again at the next opening, and the table serves without it meanwhile.
    for (const std::string& sql : schema.indexStatements()) {
        try {
            connection_->exec(sql);
        } catch (const std::exception&) {
            print("Create index of " + schema.table() + " failed");
        }
    }
    return true;
}

void DatabaseConnection::makePendingTables() {
    // Nothing is made through the connection that only reads.
    if (pendingTables_.empty() || !connection_ || full_)
        return;
    // What `afterCreate` starts adds its own tables to the list while this one is out.
    std::vector<PendingTable> pending = std::exchange(pendingTables_, {});
    std::vector<PendingTable> left;
    for (PendingTable& table : pending) {
        if (!table.created) {
            if (!create(table.schema)) {
                left.push_back(std::move(table));
                continue;
            }
            table.created = true;
            print("Create table " + table.schema.table() + " successful at a later use");
            if (table.afterCreate)
                table.afterCreate();
        }
        if (!migrate(table.schema))
            left.push_back(std::move(table));
    }
    pendingTables_.insert(pendingTables_.begin(), std::make_move_iterator(left.begin()),
                          std::make_move_iterator(left.end()));
}

std::vector<std::string> DatabaseConnection::pendingTables() const {
    std::vector<std::string> names;
    for (const PendingTable& table : pendingTables_)
        names.push_back(table.schema.table());
    return names;
}

std::shared_ptr<DatabaseConnection::Prepared> DatabaseConnection::prepare(const std::string& sql,
                                                                          const SqlValues& values) {
    std::shared_ptr<Prepared> prepared;
    if (auto found = statements_.find(sql); found != statements_.end() && !found->second->inUse) {
        prepared = found->second;
    } else {
        prepared = std::make_shared<Prepared>();
        prepared->statement = std::make_unique<SQLite::Statement>(*connection_, sql);
        statements_.try_emplace(sql, prepared);
    }
    SQLite::Statement& statement = *prepared->statement;
    int index = 1;
    for (const SqlValue& value : values) {
        if (const auto* number = std::get_if<int64_t>(&value)) {
            statement.bind(index, *number);
        } else {
            // Not copied: `values` outlives the run, after which the bindings are cleared (InUse).
            statement.bindNoCopy(index, std::get<std::string>(value));
        }
        ++index;
    }
    return prepared;
}

std::optional<int64_t> DatabaseConnection::execute(const std::string& sql, const SqlValues& values) {
    // Never before the changes that wait for the lock: while they wait, it holds this one back too.
    if (!connection_ || full_ || !writeWaiting())
        return std::nullopt;
    makePendingTables();
    try {
        const std::shared_ptr<Prepared> prepared = prepare(sql, values);
        InUse busy(prepared, *prepared->statement, prepared->inUse);
        prepared->statement->exec();
        return connection_->getChanges();
    } catch (const std::exception& e) {
        noteFailure(failureCode(e));
        return std::nullopt;
    }
}

bool DatabaseConnection::canTakeChanges() const {
    return connection_ || openRetry_;
}

std::optional<int64_t> DatabaseConnection::change(const std::string& sql, const SqlValues& values,
                                                  const char* failureText) {
    if (!canTakeChanges())
        return std::nullopt;
    const Attempt now = writeOrWait({{sql, values}}, sql, {});
    switch (now.outcome) {
        case LibraryWriteQueue::Outcome::written:
            return now.changes;
        case LibraryWriteQueue::Outcome::locked:
        case LibraryWriteQueue::Outcome::damaged:
        case LibraryWriteQueue::Outcome::full:
            // Written in its turn.
            return 1;
        case LibraryWriteQueue::Outcome::failed:
            break;
    }
    print(failureText);
    return 0;
}

std::optional<int64_t> DatabaseConnection::insert(const std::string& sql, const SqlValues& values,
                                                  std::function<void(int64_t rowId)> later) {
    if (later)
        return writeTogether({{sql, values}}, sql, std::move(later));
    if (!execute(sql, values))
        return std::nullopt;
    return connection_->getLastInsertRowid();
}

std::optional<int64_t> DatabaseConnection::writeTogether(std::vector<Statement> statements,
                                                         const std::string& what,
                                                         std::function<void(int64_t rowId)> later) {
    if (!canTakeChanges())
        return std::nullopt;
    const Attempt now = writeOrWait(std::move(statements), what, std::move(later));
    switch (now.outcome) {
        case LibraryWriteQueue::Outcome::written:
            return now.rowId;
        case LibraryWriteQueue::Outcome::locked:
        case LibraryWriteQueue::Outcome::damaged:
        case LibraryWriteQueue::Outcome::full:
            return 0;
        case LibraryWriteQueue::Outcome::failed:
            break;
    }
    return std::nullopt;
}

DatabaseConnection::Attempt DatabaseConnection::writeOrWait(std::vector<Statement> statements,
                                                            const std::string& what,
                                                            std::function<void(int64_t rowId)> later) {
    // After the changes that wait, never before them; none is tried while the library waits to open.
    const bool writable = connection_ && !full_;
    if (writable && writeWaiting()) {
        const Attempt now = attempt(statements, kStatementBusyTimeoutMilliseconds);
        if (now.outcome == LibraryWriteQueue::Outcome::written ||
            now.outcome == LibraryWriteQueue::Outcome::failed)
            return now;
    }
    // Only the app's own changes wait: kept beside the library as data, their statements known by name.
    std::vector<std::string> texts;
    std::vector<SqlValues> values;
    for (const Statement& statement : statements) {
        texts.push_back(statement.sql);
        values.push_back(statement.values);
    }
    const LibraryChange::Fixed* fixed = LibraryChange::withStatements(texts);
    if (!fixed) {
        print("Not one of the library's own changes, so it cannot wait its turn: " + what);
        return {LibraryWriteQueue::Outcome::failed};
    }
    // The kept file written now lets go of the changes written before: their commits on the disk first.
    syncLog();
    const auto [kept, onDisk] = kept_->keep(fixed->name, std::move(values));
    // Not kept beside the library either: a run ended before it is written loses it. Told once, again
    // after a change was kept on the disk since.
    if (!onDisk && !inMemoryTold_) {
        print("A change waiting its turn is held in memory only: lost if the run ends before it is written");
        tellLater(
            [library = path_](LibraryListener& listener) { listener.libraryChangesInMemoryOnly(library); });
    }
    inMemoryTold_ = !onDisk;
    if (writable) {
        wait(std::move(statements), kept, fixed->kind, what, std::move(later));
    } else if (later) {
        // Written with those an earlier run kept once the library opens. Only in this run: `later` cannot
        // run after a quit or a kill, and the next start writes the change without it.
        keptLater_.emplace(kept, std::move(later));
    }
    return {LibraryWriteQueue::Outcome::locked};
}

void DatabaseConnection::wait(std::vector<Statement> statements, std::uint32_t kept, LibraryChange::Kind kind,
                              const std::string& what, std::function<void(int64_t rowId)> later) {
    // Tried again without waiting for the lock: the main loop goes on meanwhile.
    writes_->add(
        [this, statements = std::move(statements), kept, later = std::move(later),
         checksBefore = std::optional<std::size_t>()]() mutable {
            // Found damaged, the library is taken back at the next start: the change waits for that one.
            if (health_->isFoundDamaged())
                return LibraryWriteQueue::Outcome::damaged;
            Attempt retry = attempt(statements, retryWaitMilliseconds_, kept);
            if (retry.outcome == LibraryWriteQueue::Outcome::damaged) {
                // The library passed a check since the change first met the damage: it is the change that
                // cannot be written, never to wait for a restore that does not come.
                if (checksBefore && health_->checksPassed() > *checksBefore)
                    retry.outcome = LibraryWriteQueue::Outcome::failed;
                else if (!checksBefore)
                    checksBefore = health_->checksPassed();
            }
            if (retry.outcome == LibraryWriteQueue::Outcome::written ||
                retry.outcome == LibraryWriteQueue::Outcome::failed)
                kept_->remove(kept);
            if (retry.outcome == LibraryWriteQueue::Outcome::written && later)
                later(retry.rowId);
            return retry.outcome;
        },
        what, kind);
}

void DatabaseConnection::readKeptChanges() {
    kept_ = std::make_shared<KeptChanges>(path_);
    if (const auto& unreadable = kept_->unreadable())
        tellLater([unreadable = *unreadable](LibraryListener& listener) {
            listener.libraryKeptChangesUnreadable(unreadable.aside, unreadable.changes);
        });
}

bool DatabaseConnection::syncLog() {
    if (!unsyncedCommits_)
        return true;
    if (!DiskSync::file(LibraryFiles::logOf(path_)))
        return false;
    unsyncedCommits_ = false;
    return true;
}

void DatabaseConnection::keptPassEnded() {
    // Never let go of a change whose commit may not be on the disk.
    if (syncLog())
        kept_->save();
}

void DatabaseConnection::writeKeptChanges() {
    // Those kept while the library waited for the lock are among them already.
    if (!kept_)
        readKeptChanges();
    // Those the earlier run wrote before it ended, and could not remove, are left out.
    if (!kept_->entries().empty()) {
        try {
            kept_->removeWritten(
                static_cast<std::uint32_t>(connection_->execAndGet("PRAGMA user_version").getInt()));
        } catch (const std::exception&) {
        }
    }
    const std::deque<KeptChanges::Entry> entries = kept_->entries();
    if (entries.empty()) {
        kept_->save();
        return;
    }
    print("Changes kept beside the library are written first: " + std::to_string(entries.size()));
    // Before the table's service makes them: a kept play looks its song up by the history's index.
    for (const std::string& index : LibraryStatements::historySchema().indexStatements()) {
        try {
            connection_->exec(index);
        } catch (const std::exception&) {
            // No history table yet: nothing to look up.
        }
    }
    for (const KeptChanges::Entry& entry : entries) {
        const LibraryChange::Fixed* fixed = LibraryChange::named(entry.name);
        if (!fixed) {
            print("A kept change that is not one of the library's own is left out");
            kept_->remove(entry.mark);
            continue;
        }
        std::vector<Statement> statements;
        bool whole = entry.whole && entry.values.size() == fixed->statements.size();
        for (std::size_t i = 0; whole && i < fixed->statements.size(); ++i) {
            whole = entry.values[i].size() == LibraryChange::parameterCount(fixed->statements[i]);
            statements.push_back({fixed->statements[i], entry.values[i]});
        }
        if (!whole) {
            // Its values are not those of its statements: it can never be written, and is told in its turn.
            writes_->add(
                [this, kept = entry.mark] {
                    kept_->remove(kept);
                    return LibraryWriteQueue::Outcome::failed;
                },
                fixed->name, fixed->kind);
            continue;
        }
        auto later = keptLater_.extract(entry.mark);
        wait(std::move(statements), entry.mark, fixed->kind, fixed->name,
             later ? std::move(later.mapped()) : nullptr);
    }
    keptLater_.clear();
    writes_->writeWaiting();
    // Those left out, when nothing was written.
    kept_->save();
}

std::size_t DatabaseConnection::changesWaiting() const {
    return writes_ ? writes_->size() : 0;
}

bool DatabaseConnection::writeWaiting() {
    return !writes_ || writes_->empty() || writes_->writeWaiting();
}

void DatabaseConnection::end() {
    if (connection_ && !full_) {
        // The listener no longer waits for the main loop: the lock may go within a longer wait.
        retryWaitMilliseconds_ = kEndBusyTimeoutMilliseconds;
        if (writes_)
            writes_->end();
        retryWaitMilliseconds_ = 0;
        sqlite3_wal_checkpoint_v2(connection_->getHandle(), nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr,
                                  nullptr);
    }
    if (fullTold_)
        tellHeldAtEnd();
}

void DatabaseConnection::tellHeldAtEnd() {
    if (!kept_ || kept_->entries().empty())
        return;
    std::vector<LibraryChange::Kind> kinds;
    std::vector<std::uint32_t> held;
    for (const KeptChanges::Entry& entry : kept_->entries()) {
        held.push_back(entry.mark);
        if (const LibraryChange::Fixed* fixed = LibraryChange::named(entry.name))
            kinds.push_back(fixed->kind);
    }
    // What the next start finds beside the library: all of them, unless the disk took not even that.
    const KeptChanges found(path_);
    std::vector<std::uint32_t> onDisk;
    for (const KeptChanges::Entry& entry : found.entries())
        onDisk.push_back(entry.mark);
    const bool keptForNextStart = onDisk == held;
    print("Changes held for want of room as the run ends: " + std::to_string(held.size()) +
          (keptForNextStart ? ", kept for the next start" : ", lost"));
    if (const auto listener = events().listener.lock())
        listener->libraryChangesHeldAtEnd(kinds, keptForNextStart);
}

DatabaseConnection::Attempt DatabaseConnection::attempt(const std::vector<Statement>& statements,
                                                        int waitMilliseconds, std::uint32_t mark) {
    sqlite3* handle = connection_->getHandle();
    sqlite3_busy_timeout(handle, waitMilliseconds);
    // In a transaction of their own, unless the caller has one open.
    const bool together = (statements.size() > 1 || mark != 0) && sqlite3_get_autocommit(handle);
    // A kept change's commit waits for no sync of the log: the kept file holds it until the log is synced
    // (`keptPassEnded`), so that a pass of many costs one sync, not one each. Only a write-ahead log is
    // sound so whatever the power does.
    const bool unsynced = together && mark != 0 && writeAheadLog_ && synchronous_ > 1;
    if (unsynced)
        sqlite3_exec(handle, "PRAGMA synchronous = NORMAL", nullptr, nullptr, nullptr);
    Attempt result;
    try {
        makePendingTables();
        if (together)
            connection_->exec("BEGIN IMMEDIATE");
        for (const Statement& statement : statements) {
            const std::shared_ptr<Prepared> prepared = prepare(statement.sql, statement.values);
            InUse busy(prepared, *prepared->statement, prepared->inUse);
            prepared->statement->exec();
            result.changes += connection_->getChanges();
        }
        result.rowId = connection_->getLastInsertRowid();
        if (mark != 0)
            connection_->exec("PRAGMA user_version = " + std::to_string(mark));
        if (together)
            connection_->exec("COMMIT");
        result.outcome = LibraryWriteQueue::Outcome::written;
        // The disk takes changes again: a later full disk is told again.
        fullTold_ = false;
        unsyncedCommits_ = unsyncedCommits_ || unsynced;
    } catch (const SQLite::Exception& e) {
        const int code = e.getErrorCode() & 0xff;
        result = {};
        if (code == SQLITE_BUSY || code == SQLITE_LOCKED) {
            result.outcome = LibraryWriteQueue::Outcome::locked;
        } else if (FullDisk::caused(e.getExtendedErrorCode(), sqlite3_system_errno(handle))) {
            diskFull();
            result.outcome = LibraryWriteQueue::Outcome::full;
        } else if (LibraryHealth::isDamageCode(code)) {
            // As a read that meets it: the library is checked on the worker.
            noteFailure(code);
            result.outcome = LibraryWriteQueue::Outcome::damaged;
        }
    } catch (const std::exception&) {
        result = {};
    }
    // Their transaction, left open by a failed statement, is rolled back whole.
    if (together && result.outcome != LibraryWriteQueue::Outcome::written && !sqlite3_get_autocommit(handle))
        sqlite3_exec(handle, "ROLLBACK", nullptr, nullptr, nullptr);
    if (unsynced)
        sqlite3_exec(handle, ("PRAGMA synchronous = " + std::to_string(synchronous_)).c_str(), nullptr,
                     nullptr, nullptr);
    sqlite3_busy_timeout(handle, kStatementBusyTimeoutMilliseconds);
    return result;
}

bool DatabaseConnection::query(const std::string& sql, const SqlValues& values,
                               const std::function<void(SQLite::Statement&)>& row) {
    if (!connection_)
        return false;
    makePendingTables();
    try {
        const std::shared_ptr<Prepared> prepared = prepare(sql, values);
        InUse busy(prepared, *prepared->statement, prepared->inUse);
        while (prepared->statement->executeStep())
            row(*prepared->statement);
        return true;
    } catch (const std::exception& e) {
        noteFailure(failureCode(e));
        return false;
    }
}

bool DatabaseConnection::select(const std::string& sql, const SqlValues& values, const char* failureText,
                                const std::function<void(SQLite::Statement&)>& row) {
    if (!connection_)
        return false;
    if (!query(sql, values, row)) {
        print(failureText);
        return false;
    }
    return true;
}

}  // namespace lvt
