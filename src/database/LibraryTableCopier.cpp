/*
 * Fills one table through two kinds of insert: a statement that copies a whole range inside a
 * savepoint (`copyRange`), and a prepared insert fed one row at a time by the reader (`copyRow`,
 * `store`). A range the first cannot copy is undone and goes to the second, unless the library
 * itself failed. `copyWhole` adds a check of each row's id and fit to the range statement. Damaged
 * rows are set aside in memory on the way, and `keepDamaged` stores those it can at the end. The
 * first write failure stays in `failure_` and stops the later steps.
 */
#include "database/LibraryTableCopier.h"

#include <sqlite3.h>
#include <strings.h>

#include <algorithm>
#include <cctype>
#include <utility>

#include "database/LeafScan.h"

namespace lvt {

namespace {

// The function a copying statement asks whether to leave a row out.
constexpr const char* kLeaveOutFunction = "left_out_of_copy";
// The function a copying statement confirms each row it reads by: its id, then its fit.
constexpr const char* kConfirmFunction = "confirmed_in_copy";

// Whether a failure of one row's statement is the row's own (it breaks a rule of the table).
bool isRowsOwnFault(int rc) {
    // An extended result code holds its primary code in the low byte: SQLITE_CONSTRAINT_NOTNULL is
    // 1299, and 1299 & 0xFF is 19, SQLITE_CONSTRAINT.
    const int primary = rc & 0xFF;
    return primary == SQLITE_CONSTRAINT || primary == SQLITE_MISMATCH || primary == SQLITE_TOOBIG;
}

int runStatement(sqlite3* db, const std::string& sql) {
    return sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr);
}

// The text is asked for before its length, so that the length is that of the UTF-8 form. Taking
// the length from SQLite keeps text past an embedded zero byte; a NULL value gives the empty
// string.
std::string text(sqlite3_value* value) {
    const auto* bytes = reinterpret_cast<const char*>(sqlite3_value_text(value));
    return bytes ? std::string(bytes, static_cast<std::size_t>(sqlite3_value_bytes(value))) : std::string();
}

// Column names are compared without regard to ASCII case, as SQLite does; a null name matches
// nothing.
bool sameName(const std::string& a, const char* b) {
    return b && ::strcasecmp(a.c_str(), b) == 0;
}

}  // namespace

// SQLITE_CORRUPT is not among these: a source that cannot be read has its range undone and read
// row by row, while a code listed here ends the copying.
bool LibraryTableCopier::isWritingFault(int rc) {
    switch (rc & 0xFF) {
        case SQLITE_FULL:
        case SQLITE_IOERR:
        case SQLITE_NOMEM:
        case SQLITE_READONLY:
        case SQLITE_CANTOPEN:
        case SQLITE_BUSY:
        case SQLITE_LOCKED:
            return true;
        default:
            return false;
    }
}

// Reads the table's columns from the library being made, then prepares the one-row insert. If
// either fails, `insert_` stays null and `ready()` is false.
LibraryTableCopier::LibraryTableCopier(sqlite3* library, std::string table, bool byRanges)
    : library_(library), table_(std::move(table)), byRanges_(byRanges) {
    sqlite3_stmt* info = nullptr;
    if (sqlite3_prepare_v2(library_,
                           ("PRAGMA main.table_info(" + DamagedLibraryReader::quoted(table_) + ")").c_str(),
                           -1, &info, nullptr) == SQLITE_OK) {
        std::vector<std::size_t> keys;
        while (sqlite3_step(info) == SQLITE_ROW) {
            // Of a `table_info` row, field 1 is the name, 2 the declared type, 3 the NOT NULL flag
            // and 5 the column's place in the primary key, counted from 1 and 0 outside it.
            Column column;
            const auto* name = reinterpret_cast<const char*>(sqlite3_column_text(info, 1));
            const auto* type = reinterpret_cast<const char*>(sqlite3_column_text(info, 2));
            column.name = name ? name : "";
            std::string upper = type ? type : "";
            for (char& c : upper)
                c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
            column.integer = upper.find("INT") != std::string::npos;
            column.notNull = sqlite3_column_int(info, 3) != 0;
            // The type must be exactly INTEGER to stand for the row id: a BIGINT key counts as an
            // integer column but keeps a value of its own.
            column.rowIdAlias = upper == "INTEGER";
            column.text = upper.find("CHAR") != std::string::npos ||
                          upper.find("CLOB") != std::string::npos || upper.find("TEXT") != std::string::npos;
            if (sqlite3_column_int(info, 5) > 0)
                keys.push_back(columns_.size());
            columns_.push_back(std::move(column));
        }
        // Only a lone INTEGER PRIMARY KEY is the row id itself.
        for (std::size_t i = 0; i < columns_.size(); ++i)
            columns_[i].rowIdAlias = columns_[i].rowIdAlias && keys.size() == 1 && keys[0] == i;
    }
    sqlite3_finalize(info);
    if (columns_.empty())
        return;
    const auto alias =
        std::find_if(columns_.begin(), columns_.end(), [](const Column& c) { return c.rowIdAlias; });
    // The row id is parameter 1 whether or not a column stands for it, and the other columns
    // follow from 2 in table order. `store` binds in this same order, so the two must change
    // together.
    std::string names = alias != columns_.end() ? DamagedLibraryReader::quoted(alias->name) : "rowid";
    std::string values = "?";
    for (const Column& column : columns_) {
        if (column.rowIdAlias)
            continue;
        names += ", " + DamagedLibraryReader::quoted(column.name);
        values += ", ?";
    }
    // With OR IGNORE, an id the table already holds changes nothing and raises no error; `store`
    // tells it by the count of changes.
    const std::string sql = "INSERT OR IGNORE INTO main." + DamagedLibraryReader::quoted(table_) + " (" +
                            names + ") VALUES (" + values + ")";
    if (sqlite3_prepare_v2(library_, sql.c_str(), -1, &insert_, nullptr) != SQLITE_OK) {
        sqlite3_finalize(insert_);
        insert_ = nullptr;
    }
}

// The connection must still be open here: the statements belong to it, and both functions carry a
// pointer to this object, so they are taken off it before the object goes.
LibraryTableCopier::~LibraryTableCopier() {
    for (auto& [id, values] : heldDamaged_)
        for (sqlite3_value* value : values)
            sqlite3_value_free(value);
    sqlite3_finalize(insert_);
    sqlite3_finalize(held_);
    if (leaveOut_)
        sqlite3_create_function(library_, kLeaveOutFunction, -1, SQLITE_UTF8, nullptr, nullptr, nullptr,
                                nullptr);
    if (confirmsRows_)
        sqlite3_create_function(library_, kConfirmFunction, 2, SQLITE_UTF8, nullptr, nullptr, nullptr,
                                nullptr);
}

// Registers the test as an SQL function: argument 0 is the row id, the rest are the tested values,
// and the result is the id again, so that the call can stand where the row id would. The test may
// be asked of one row more than once, since a range that is undone is read again row by row; it
// must not count its calls as rows.
void LibraryTableCopier::leaveOut(std::vector<std::string> columns, LeaveOut test) {
    leaveOutColumns_ = std::move(columns);
    leaveOut_ = std::move(test);
    sqlite3_create_function(
        library_, kLeaveOutFunction, -1, SQLITE_UTF8, this,
        [](sqlite3_context* context, int count, sqlite3_value** arguments) {
            auto* self = static_cast<LibraryTableCopier*>(sqlite3_user_data(context));
            // Asked once a row: the values' room is kept from row to row.
            std::vector<std::string>& values = self->leaveOutValues_;
            values.resize(static_cast<std::size_t>(std::max(count - 1, 0)));
            for (int i = 1; i < count; ++i) {
                const auto* bytes = reinterpret_cast<const char*>(sqlite3_value_text(arguments[i]));
                values[static_cast<std::size_t>(i - 1)].assign(
                    bytes ? bytes : "",
                    bytes ? static_cast<std::size_t>(sqlite3_value_bytes(arguments[i])) : 0);
            }
            const std::int64_t id = sqlite3_value_int64(arguments[0]);
            if (self->leaveOut_(id, values))
                self->leftOut_.push_back(id);
            sqlite3_result_int64(context, id);
        },
        nullptr, nullptr);
    source_ = nullptr;
}

void LibraryTableCopier::nameRowsBy(std::string column) {
    nameColumn_ = std::move(column);
    // The name column's place is looked up only when the row statement changes, so forgetting the
    // last one has it looked up at the next row.
    source_ = nullptr;
}

void LibraryTableCopier::noteFailure(int rc) {
    if (failure_ == 0)
        failure_ = rc;
}

LibraryTableCopier::IdRanges LibraryTableCopier::copy(DamagedLibraryReader& reader, const std::string& schema,
                                                      const IdRanges& ranges,
                                                      DamagedLibraryReader::Leaves leaves) {
    IdRanges whole;
    if (!ready() || failure_ != 0)
        return whole;
    const std::vector<std::string> sourceColumns = reader.columnsOf(table_);
    for (const DamagedLibraryReader::IdRange& range : ranges) {
        const bool fromWholeLeaves = leaves == DamagedLibraryReader::Leaves::whole;
        // A range known to be empty needs no statement, yet its ids count as read whole, as there
        // is no row there left to ask another source for.
        if (range.rows == 0 && fromWholeLeaves) {
            whole.push_back(range);
            continue;
        }
        // The row count becomes the statement's LIMIT, and SQLite takes a negative LIMIT as none
        // at all, so only a positive count may go this way.
        if (byRanges_ && range.rows > 0 && fromWholeLeaves && copyRange(schema, sourceColumns, range)) {
            whole.push_back(range);
            continue;
        }
        // Here the range failed because of the library, not the source, and reading its rows again
        // could store nothing.
        if (failure_ != 0)
            break;
        // A damaged part: row by row, past what cannot be read.
        const IdRanges read = reader.read(
            table_, range, [this](std::int64_t id, sqlite3_stmt* row) { return copyRow(id, row); }, leaves);
        whole.insert(whole.end(), read.begin(), read.end());
        if (failure_ != 0)
            break;
    }
    return whole;
}

// Asks the reader for the ids laid out in the leaves, then has one statement per range both copy
// the rows and check them against those ids. Without such a layout, or where the caller's test
// could not be repeated on stored values, the whole part goes through `cover` and `copy` instead.
LibraryTableCopier::IdRanges LibraryTableCopier::copyWhole(DamagedLibraryReader& reader,
                                                           const std::string& schema,
                                                           DamagedLibraryReader::IdRange within) {
    const auto laid = byRanges_ && ready() && failure_ == 0 && (!leaveOut_ || leaveOutReadsBack())
                          ? reader.laidOut(table_, within)
                          : std::nullopt;
    if (!laid)
        return copy(reader, schema, reader.cover(table_, within));
    LeafScan::addRecordFit(library_);
    // The function is registered once and serves each later range: which ids it expects is read
    // from `confirming_` at the time of the call.
    if (!confirmsRows_) {
        confirmsRows_ = true;
        sqlite3_create_function(
            library_, kConfirmFunction, 2, SQLITE_UTF8, this,
            [](sqlite3_context* context, int, sqlite3_value** arguments) {
                auto* self = static_cast<LibraryTableCopier*>(sqlite3_user_data(context));
                const std::int64_t id = sqlite3_value_int64(arguments[0]);
                const Confirm* confirm = self->confirming_;
                // The count is compared before the id is looked up, so an extra row fails the
                // statement rather than reading past the end of the ids. The fit must be the
                // integer 1; a NULL or any other type fails too.
                if (!confirm || self->confirmed_ >= confirm->count || id != confirm->ids[self->confirmed_] ||
                    sqlite3_value_type(arguments[1]) != SQLITE_INTEGER ||
                    sqlite3_value_int(arguments[1]) != 1) {
                    sqlite3_result_error(context, "a row not read whole", -1);
                    return;
                }
                ++self->confirmed_;
                sqlite3_result_int64(context, id);
            },
            nullptr, nullptr);
    }
    const std::vector<std::string> sourceColumns = reader.columnsOf(table_);
    IdRanges whole;
    // `ids` holds the ids of all the ranges end to end, and `at` is where the current range
    // starts: with ranges of 3 and 2 rows, the first takes ids 0 to 2 and the second 3 and 4. It
    // moves on before the copying, so a range that fails leaves the next one aligned.
    std::size_t at = 0;
    for (const DamagedLibraryReader::IdRange& range : laid->ranges) {
        const auto rows = static_cast<std::size_t>(std::max<std::int64_t>(range.rows, 0));
        const Confirm confirm{laid->ids.data() + at, rows, laid->fitOfRow};
        at += rows;
        if (rows > 0 && copyRange(schema, sourceColumns, range, &confirm)) {
            whole.push_back(range);
            continue;
        }
        if (failure_ != 0)
            break;
        // Not confirmed, or without a row to confirm it by: as the reading judges its leaves.
        const IdRanges judged = copy(reader, schema, reader.cover(table_, {range.first, range.last}));
        whole.insert(whole.end(), judged.begin(), judged.end());
        if (failure_ != 0)
            break;
    }
    return whole;
}

// Confirmed rows are tested after they are stored, when the table may have converted them: in an
// integer column the text '007' becomes 7, and the test would see another value. Only text columns
// of the table are accepted, which rules out that change.
bool LibraryTableCopier::leaveOutReadsBack() const {
    return std::all_of(
        leaveOutColumns_.begin(), leaveOutColumns_.end(),
        [&](const std::string& name) {
            return std::any_of(
                columns_.begin(), columns_.end(),
                [&](const Column& column) {
                    return sameName(column.name, name.c_str()) && column.text && !column.rowIdAlias;
                });
        });
}

int LibraryTableCopier::askOfStored(const DamagedLibraryReader::IdRange& range, const Confirm& confirmed,
                                    const std::function<bool(const std::string&)>& has) {
    // A column the source lacks is given to the test as empty text, not as what the table stored
    // for it, which would be 0 in an integer column.
    std::string values;
    for (const std::string& column : leaveOutColumns_)
        values += ", " + (has(column) ? DamagedLibraryReader::quoted(column) : std::string("''"));
    sqlite3_stmt* stored = nullptr;
    int rc =
        sqlite3_prepare_v2(library_,
                           ("SELECT rowid" + values + " FROM main." + DamagedLibraryReader::quoted(table_) +
                            " WHERE rowid >= ?1 AND rowid <= ?2 ORDER BY rowid")
                               .c_str(),
                           -1, &stored, nullptr);
    if (rc == SQLITE_OK) {
        sqlite3_bind_int64(stored, 1, range.first);
        sqlite3_bind_int64(stored, 2, range.last);
        std::vector<std::string> row(leaveOutColumns_.size());
        while ((rc = sqlite3_step(stored)) == SQLITE_ROW) {
            for (std::size_t i = 0; i < row.size(); ++i)
                row[i] = text(sqlite3_column_value(stored, static_cast<int>(i) + 1));
            const std::int64_t id = sqlite3_column_int64(stored, 0);
            // The table may hold other rows between the range's ends, from an earlier source. With
            // ids 2 and 5 confirmed in a range from 1 to 10, a stored row 7 is passed over. The
            // search needs the ids in ascending order.
            if (!std::binary_search(confirmed.ids, confirmed.ids + confirmed.count, id))
                continue;
            // The id is only noted, so the table does not change while this select is still
            // walking it; the removal comes after.
            if (leaveOut_(id, row))
                leftOut_.push_back(id);
        }
    }
    sqlite3_finalize(stored);
    return rc == SQLITE_OK ? SQLITE_DONE : rc;
}

// Copies the range all or nothing. The source's columns are matched by name into one INSERT from a
// SELECT, which runs inside a savepoint; the rows to leave out are then deleted, and the savepoint
// is released, or undone on a failure. False with `failure_` still 0 means the range can be tried
// row by row.
bool LibraryTableCopier::copyRange(const std::string& schema, const std::vector<std::string>& sourceColumns,
                                   const DamagedLibraryReader::IdRange& range, const Confirm* confirm) {
    const auto has = [&](const std::string& name) {
        return std::any_of(
            sourceColumns.begin(), sourceColumns.end(),
            [&](const std::string& column) { return sameName(column, name.c_str()); });
    };
    const auto alias =
        std::find_if(columns_.begin(), columns_.end(), [](const Column& c) { return c.rowIdAlias; });
    std::string names = alias != columns_.end() ? DamagedLibraryReader::quoted(alias->name) : "rowid";
    // The row id, through the test of whether to leave the row out where there is one: it gives the id
    // back, and notes a row to leave out, which is taken out again once the range is in. (A test in the
    // statement's own condition would take a statement within it, each value copied from one to the other.)
    // Where the rows are to be confirmed, the id goes through the function that fails the statement at a
    // row other than the next one named, or one that does not fit.
    const std::string id =
        confirm ? std::string(kConfirmFunction) + "(rowid, " + confirm->fitOfRow + ")" : std::string("rowid");
    std::string values = id;
    // Rows being confirmed are asked whether to leave them out once all are, read back (`askOfStored`).
    if (leaveOut_ && !confirm) {
        values = std::string(kLeaveOutFunction) + "(" + id;
        for (const std::string& column : leaveOutColumns_)
            values += ", " + (has(column) ? DamagedLibraryReader::quoted(column) : std::string("''"));
        values += ")";
    }
    for (const Column& column : columns_) {
        if (column.rowIdAlias)
            continue;
        names += ", " + DamagedLibraryReader::quoted(column.name);
        values += ", " + (has(column.name) ? DamagedLibraryReader::quoted(column.name)
                                           : std::string(column.integer ? "0" : "''"));
    }
    // As many rows as the reading found there: the statement never steps past the range's last row,
    // where a torn page may follow.
    // Any row the table would refuse (a damaged one, reading nothing where the table never holds nothing)
    // fails the statement, and the range is read again row by row, where such a row is told apart.
    const std::string sql = "INSERT INTO main." + DamagedLibraryReader::quoted(table_) + " (" + names +
                            ") SELECT " + values + " FROM " + DamagedLibraryReader::quoted(schema) + "." +
                            DamagedLibraryReader::quoted(table_) +
                            " WHERE rowid >= ?1 ORDER BY rowid LIMIT ?2";
    // This insert has no OR IGNORE: one id the table already holds fails the whole range, which is
    // then read row by row, where just that row is skipped.
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(library_, sql.c_str(), -1, &statement, nullptr) != SQLITE_OK) {
        // Nothing has been written yet and no failure is noted, so the caller goes on to the row
        // reader.
        sqlite3_finalize(statement);
        return false;
    }
    sqlite3_bind_int64(statement, 1, range.first);
    sqlite3_bind_int64(statement, 2, range.rows);
    if (runStatement(library_, "SAVEPOINT copying") != SQLITE_OK) {
        sqlite3_finalize(statement);
        noteFailure(sqlite3_errcode(library_));
        return false;
    }
    // The SQL functions write to these while the statement runs, so what an earlier range left
    // must be cleared before the step.
    leftOut_.clear();
    confirming_ = confirm;
    confirmed_ = 0;
    int rc = sqlite3_step(statement);
    // Read at once, since the deletes that may follow set the connection's count of changes anew.
    int changed = sqlite3_changes(library_);
    sqlite3_finalize(statement);
    confirming_ = nullptr;
    // Fewer rows than the range's leaves hold: not those rows.
    if (rc == SQLITE_DONE && confirm && confirmed_ != confirm->count)
        rc = SQLITE_CORRUPT;
    // The caller's test is asked only once the number of confirmed rows matches: with 4 ids
    // expected and 3 rows met, the range is already being undone.
    if (rc == SQLITE_DONE && confirm && leaveOut_)
        rc = askOfStored(range, *confirm, has);
    // If 10 rows went in and 2 are to be left out, `changed` comes back as 8, and that is what
    // `copied_` grows by.
    if (rc == SQLITE_DONE && !leftOut_.empty())
        rc = takeOutLeftOut(changed);
    if (rc == SQLITE_DONE) {
        copied_ += static_cast<std::size_t>(changed);
        runStatement(library_, "RELEASE copying");
        return true;
    }
    // When autocommit is on again, SQLite has rolled back the whole transaction and the savepoint
    // with it: rows of earlier ranges may be gone as well, so this must end the copying rather
    // than fall back to single rows.
    if (sqlite3_get_autocommit(library_) || isWritingFault(rc)) {
        noteFailure(rc);
        return false;
    }
    // ROLLBACK TO undoes the rows but leaves the savepoint open; the RELEASE closes it, so that
    // savepoints do not pile up range after range.
    runStatement(library_, "ROLLBACK TO copying");
    runStatement(library_, "RELEASE copying");
    return false;
}

// Deletes by id inside the caller's savepoint, so a delete that fails has the whole range undone.
int LibraryTableCopier::takeOutLeftOut(int& changed) {
    sqlite3_stmt* remove = nullptr;
    int rc = sqlite3_prepare_v2(
        library_, ("DELETE FROM main." + DamagedLibraryReader::quoted(table_) + " WHERE rowid = ?1").c_str(),
        -1, &remove, nullptr);
    for (auto id = leftOut_.begin(); rc == SQLITE_OK && id != leftOut_.end(); ++id) {
        sqlite3_bind_int64(remove, 1, *id);
        rc = sqlite3_step(remove);
        changed -= sqlite3_changes(library_);
        sqlite3_reset(remove);
        // A finished delete gives SQLITE_DONE, turned into SQLITE_OK to keep the loop going; any
        // other code ends it. The last line turns it back, as `copyRange` goes by SQLITE_DONE.
        rc = rc == SQLITE_DONE ? SQLITE_OK : rc;
    }
    sqlite3_finalize(remove);
    leftOut_.clear();
    return rc == SQLITE_OK ? SQLITE_DONE : rc;
}

bool LibraryTableCopier::copyRow(std::int64_t id, sqlite3_stmt* row) {
    // After a failure the remaining rows are waved through without being stored. True then says
    // nothing of the row, so the ranges read count only once `failure()` is known to be 0.
    if (failure_ != 0)
        return true;
    // The columns are matched by name once per statement, not once per row; -1 marks a column the
    // source lacks.
    if (row != source_) {
        source_ = row;
        const int count = sqlite3_column_count(row);
        const auto find = [&](const std::string& name) {
            // Column 0 is the row id.
            for (int c = 1; c < count; ++c)
                if (sameName(name, sqlite3_column_name(row, c)))
                    return c;
            return -1;
        };
        sourceColumns_.clear();
        for (const Column& column : columns_)
            sourceColumns_.push_back(find(column.name));
        nameSource_ = nameColumn_.empty() ? -1 : find(nameColumn_);
    }
    if (noteDamaged(id, row))
        return false;
    std::vector<sqlite3_value*> values;
    for (const int c : sourceColumns_)
        values.push_back(c >= 0 ? sqlite3_column_value(row, c) : nullptr);
    // The result is not passed on: a row left out, or whose id is already held, was still read
    // whole, and no other source needs to be asked for it.
    store(id, values);
    return true;
}

// A null pointer means the source has no such column, which is not damage; an SQL NULL in a NOT
// NULL column is. The column standing for the row id is exempt, as its value is bound from the id
// itself.
bool LibraryTableCopier::readsNothing(std::size_t column, sqlite3_value* value) const {
    return value && columns_[column].notNull && !columns_[column].rowIdAlias &&
           sqlite3_value_type(value) == SQLITE_NULL;
}

bool LibraryTableCopier::noteDamaged(std::int64_t id, sqlite3_stmt* row) {
    std::vector<sqlite3_value*> values;
    for (const int c : sourceColumns_)
        values.push_back(c >= 0 ? sqlite3_column_value(row, c) : nullptr);
    bool damaged = false;
    for (std::size_t i = 0; i < columns_.size(); ++i)
        damaged = damaged || readsNothing(i, values[i]);
    if (!damaged)
        return false;
    const auto* name = nameSource_ >= 0 ? sqlite3_column_text(row, nameSource_) : nullptr;
    // Each source that gives this row damaged overwrites the name, while the values kept below
    // stay those of the first source.
    damaged_[id] = name ? reinterpret_cast<const char*>(name) : "";
    if (!heldDamaged_.count(id)) {
        std::vector<sqlite3_value*>& held = heldDamaged_[id];
        // A value taken from a row lasts only until the statement moves on, so it is duplicated;
        // the copies are freed in the destructor.
        for (sqlite3_value* value : values)
            held.push_back(value ? sqlite3_value_dup(value) : nullptr);
    }
    return true;
}

// SQLite has no public call that makes a value from a string, so one is bound to a small select
// and its result duplicated. Null when that fails.
sqlite3_value* LibraryTableCopier::textValue(const std::string& text) {
    sqlite3_stmt* select = nullptr;
    sqlite3_value* value = nullptr;
    if (sqlite3_prepare_v2(library_, "SELECT ?1", -1, &select, nullptr) == SQLITE_OK) {
        sqlite3_bind_text(select, 1, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
        if (sqlite3_step(select) == SQLITE_ROW)
            value = sqlite3_value_dup(sqlite3_column_value(select, 0));
    }
    sqlite3_finalize(select);
    return value;
}

// The lookup is prepared at the first call and used again after. If it cannot be prepared the
// answer is false, and the insert's OR IGNORE still keeps a row already there.
bool LibraryTableCopier::holds(std::int64_t id) {
    if (!held_ &&
        sqlite3_prepare_v2(
            library_,
            ("SELECT 1 FROM main." + DamagedLibraryReader::quoted(table_) + " WHERE rowid = ?1").c_str(), -1,
            &held_, nullptr) != SQLITE_OK) {
        sqlite3_finalize(held_);
        held_ = nullptr;
        return false;
    }
    sqlite3_bind_int64(held_, 1, id);
    const bool there = sqlite3_step(held_) == SQLITE_ROW;
    sqlite3_reset(held_);
    return there;
}

bool LibraryTableCopier::store(std::int64_t id, const std::vector<sqlite3_value*>& values) {
    // A row another source gave first stands: this one is not asked of.
    if (leaveOut_ && holds(id))
        return false;
    if (leaveOut_) {
        std::vector<std::string> tested;
        for (const std::string& name : leaveOutColumns_) {
            const auto column = std::find_if(columns_.begin(), columns_.end(),
                                             [&](const Column& c) { return sameName(c.name, name.c_str()); });
            sqlite3_value* value = column != columns_.end() ? values[column - columns_.begin()] : nullptr;
            tested.push_back(value ? text(value) : std::string());
        }
        if (leaveOut_(id, tested))
            return false;
    }
    sqlite3_bind_int64(insert_, 1, id);
    // With columns id (the row id), title and artist, the id goes to parameter 1, title to 2 and
    // artist to 3; the column standing for the row id must not advance the index.
    int index = 2;
    for (std::size_t i = 0; i < columns_.size(); ++i) {
        const Column& column = columns_[i];
        if (column.rowIdAlias)
            continue;
        if (values[i])
            sqlite3_bind_value(insert_, index, values[i]);
        else if (column.integer)
            sqlite3_bind_int64(insert_, index, 0);
        else
            sqlite3_bind_text(insert_, index, "", 0, SQLITE_STATIC);
        ++index;
    }
    const int rc = sqlite3_step(insert_);
    sqlite3_reset(insert_);
    if (rc == SQLITE_DONE)
        copied_ += static_cast<std::size_t>(sqlite3_changes(library_));
    else if (!isRowsOwnFault(rc))
        noteFailure(rc);
    // A finished step with no change means OR IGNORE passed the row over, so the row does not
    // count as stored.
    return rc == SQLITE_DONE && sqlite3_changes(library_) > 0;
}

// Meant to run after the sources have been copied: a mended row stored earlier would hold its id,
// and a whole row from a later source would then be ignored.
LibraryTableCopier::Kept LibraryTableCopier::keepDamaged(
    const Mend& mend, const std::function<std::string(std::size_t n)>& name) {
    Kept kept;
    sqlite3_stmt* held = nullptr;
    if (!ready() || failure_ != 0 ||
        sqlite3_prepare_v2(
            library_,
            ("SELECT 1 FROM main." + DamagedLibraryReader::quoted(table_) + " WHERE rowid = ?1").c_str(), -1,
            &held, nullptr) != SQLITE_OK) {
        sqlite3_finalize(held);
        return kept;
    }
    for (const auto& [id, values] : heldDamaged_) {
        sqlite3_bind_int64(held, 1, id);
        const bool there = sqlite3_step(held) == SQLITE_ROW;
        sqlite3_reset(held);
        if (there)
            continue;
        // Columns the source lacks are not put in the map, so the mender sees a missing entry for
        // those and an empty optional for the unreadable ones.
        Fields fields;
        for (std::size_t i = 0; i < columns_.size(); ++i)
            if (values[i])
                fields[columns_[i].name] =
                    readsNothing(i, values[i]) ? std::nullopt : std::optional<std::string>(text(values[i]));
        if (mend)
            mend(id, fields);
        // The row as it is stored: what reads nothing given where it can be.
        std::vector<sqlite3_value*> row = values;
        std::vector<sqlite3_value*> given;
        std::vector<std::size_t> unreadable;
        for (std::size_t i = 0; i < columns_.size(); ++i) {
            if (!readsNothing(i, values[i]))
                continue;
            const std::optional<std::string>& mended = fields[columns_[i].name];
            // A mended text that could not be made into a value leaves a null here, and the column
            // counts as unreadable after all.
            if (mended && (row[i] = given.emplace_back(textValue(*mended))))
                continue;
            unreadable.push_back(i);
        }
        // If title and artist read nothing and the mender fills the artist, title alone is left;
        // when that is the name column, the row can still be stored under a given name.
        const bool nameless =
            unreadable.size() == 1 && sameName(columns_[unreadable[0]].name, nameColumn_.c_str());
        // The number moves on only when a row is stored: with 2 named so far this row is offered
        // name 3, and if the caller leaves it out, the next one is offered 3 again.
        if (nameless)
            row[unreadable[0]] = given.emplace_back(textValue(name(kept.named + 1)));
        if ((unreadable.empty() || (nameless && row[unreadable[0]])) && store(id, row))
            ++(nameless ? kept.named : kept.mended);
        // By now `store` has bound the values, and binding a value copies it, so they can be freed
        // whether or not the row was stored.
        for (sqlite3_value* value : given)
            sqlite3_value_free(value);
        if (failure_ != 0)
            break;
    }
    sqlite3_finalize(held);
    return kept;
}

}  // namespace lvt
