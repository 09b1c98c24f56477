#pragma once
// The single connection to the local library, "LVT_database.sqlite3" in the Documents folder. It opens at
// the first database call of the run; when that fails it stays absent for the run and every table
// service returns its empty result. A file that is not a database or is damaged is moved aside (never
// overwritten) and a fresh database starts in its place, holding what `DownloadRecovery` takes back
// from the damaged file and the last good copy; that is posted once, on a later turn of the main run
// loop, as `libraryStartedAfreshNotification`, for the shell to tell the listener. The fresh database is
// written whole beside the damaged one before it takes its place; when it cannot be (a full disk), the
// damaged file stays, to be taken back at the next start, the library is absent for the run, and that is
// posted once too (`libraryNotTakenBackNotification`).
//
// A library open sound is copied beside it, and again after its changes (`LibraryBackup`). A library
// found damaged during a run (its copy and then itself failing their check) is marked so, and taken back
// at the next start as one found damaged then; `libraryFoundDamagedNotification` is posted once, as it
// is found.
//
// A table that could not be made when its service started (its CREATE failed, or a column of its
// migration could not be added: a full disk) is made again before each later statement until it is whole,
// so a library first used on a full disk works once there is room again.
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
#include <variant>
#include <vector>

#include "database/SharedInstance.h"
#include "database/TableSchema.h"

namespace SQLite {
class Database;
class Statement;
}  // namespace SQLite

namespace lvt {

class LibraryBackup;

using SqlValue = std::variant<int64_t, std::string>;
using SqlValues = std::vector<SqlValue>;

class DatabaseConnection {
  public:
    static constexpr const char* databaseFileName = "LVT_database.sqlite3";
    // How long a statement waits for another connection's lock on the file (the worker checking the library
    // or its copy) before it fails busy.
    static constexpr int kBusyTimeoutMilliseconds = 5000;
    // Posted when the file found at the start was damaged and a fresh library was started; the user
    // information's `damagedCopyKey` holds where the damaged file was kept, as a `std::filesystem::path`.
    static constexpr const char* libraryStartedAfreshNotification = "LVTLibraryStartedAfreshNotification";
    static constexpr const char* damagedCopyKey = "damagedCopy";
    // Posted once, on the main run loop, when the library open now is found damaged during the run; it
    // is taken back at the next start.
    static constexpr const char* libraryFoundDamagedNotification = "LVTLibraryFoundDamagedNotification";
    // Posted when the file found at the start was damaged and could not be taken back now (a full disk):
    // it stays where it is, to be taken back at the next start, and the library is absent for the run. The
    // user information's `damagedCopyKey` holds the damaged file's path.
    static constexpr const char* libraryNotTakenBackNotification = "LVTLibraryNotTakenBackNotification";

    static std::shared_ptr<DatabaseConnection> shared();
    // The connection when the library has been opened in this run; none else (nothing is opened).
    static std::shared_ptr<DatabaseConnection> ifOpen();
    virtual ~DatabaseConnection();

    // The open database, or none when opening failed.
    const std::shared_ptr<SQLite::Database>& connection() const { return connection_; }
    std::filesystem::path databasePath() const { return path_; }
    // The last good copy of the open library; none without a connection.
    const std::shared_ptr<LibraryBackup>& lastGoodCopy() const { return backup_; }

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

    // One statement with bound values: the number of changed rows, none when it fails.
    std::optional<int64_t> execute(const std::string& sql, const SqlValues& values = {});
    // A changing statement of a table service: none without a connection; when it fails, `failureText`
    // is printed and the result is 0; else the number of changed rows.
    std::optional<int64_t> change(const std::string& sql, const SqlValues& values, const char* failureText);
    // An INSERT: the new row id, none when it fails.
    std::optional<int64_t> insert(const std::string& sql, const SqlValues& values);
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

    struct Prepared;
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
    std::shared_ptr<LibraryBackup> backup_;
    std::map<std::string, std::shared_ptr<Prepared>> statements_;
    std::vector<PendingTable> pendingTables_;
};

}  // namespace lvt
