#pragma once
// Copies the rows of one table from another file of the library (a damaged file, the last good copy)
// into the table of the same name of a library being made, by ranges of row ids, matching columns by
// name: a column the source lacks takes the empty value of its type. A row whose id the table holds
// already is left out (the first source to give a row wins), as is a row the caller leaves out; a damaged
// row (one that reads nothing where its table never holds nothing, as a record cut short does) is not
// read whole: its id is not among those read, so that another source is asked for it. A damaged row is
// kept aside, to be stored when no source gave it whole and what it cannot tell can be told otherwise:
// its unreadable columns filled from elsewhere, and its name, where that alone is left, given for it
// (`keepDamaged`).
//
// A range is copied by one statement from the source attached to the library's connection; where that
// statement meets a damaged part of the source, the range is read again row by row through the source's
// reader, which passes over what cannot be read. (A statement that meets a damaged part may end the
// library's transaction: `failure` then tells it, and the copying is to be done again row by row.)

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "database/DamagedLibraryReader.h"

struct sqlite3;
struct sqlite3_stmt;
struct sqlite3_value;

namespace lvt {

class LibraryTableCopier {
  public:
    using IdRanges = DamagedLibraryReader::IdRanges;
    // Whether to leave out the row with this id, given the values of the columns named to `leaveOut`
    // (the empty text for a column the source lacks).
    using LeaveOut = std::function<bool(std::int64_t id, const std::vector<std::string>& values)>;
    // A damaged row's columns by name, as text; none for a column that reads nothing.
    using Fields = std::map<std::string, std::optional<std::string>>;
    // Fills what it can of the columns of the damaged row with this id that read nothing.
    using Mend = std::function<void(std::int64_t id, Fields& row)>;
    // The damaged rows `keepDamaged` stored: whole once mended, and under a name given for theirs.
    struct Kept {
        std::size_t mended = 0;
        std::size_t named = 0;
    };

    // Into `table` of the library open on `library` (the table made already); `byRanges`: a range in
    // one statement where it can be, else always row by row.
    LibraryTableCopier(sqlite3* library, std::string table, bool byRanges = true);
    ~LibraryTableCopier();
    LibraryTableCopier(const LibraryTableCopier&) = delete;
    LibraryTableCopier& operator=(const LibraryTableCopier&) = delete;

    bool ready() const { return insert_ != nullptr; }
    void leaveOut(std::vector<std::string> columns, LeaveOut test);
    // The damaged rows met are named by the text of `column` (`damaged`).
    void nameRowsBy(std::string column);
    // Stores the damaged rows met whose id the table does not hold yet, in id order, as rows the caller
    // does not leave out: each with the columns that read nothing filled by `mend` (where given), then,
    // where the column `nameRowsBy` named is the only one left reading nothing, the n-th such (from 1)
    // named `name(n)`. A row with another column left reading nothing is not stored.
    Kept keepDamaged(const Mend& mend, const std::function<std::string(std::size_t n)>& name);

    // Copies the rows of the table of the source read by `reader` and attached as `schema` whose ids lie
    // in `ranges`, as `reader.cover` gives them (a range whose number of rows is not known is read row
    // by row); from its damaged leaves, always row by row (`DamagedLibraryReader::read`). The ranges of
    // ids read whole: every row there reached, whole.
    IdRanges copy(DamagedLibraryReader& reader, const std::string& schema, const IdRanges& ranges,
                  DamagedLibraryReader::Leaves leaves = DamagedLibraryReader::Leaves::whole);
    // The same of the ranges `reader.cover` gives within `within`, the leaves' rows read once: the copying
    // statement of a range of leaves laid out whole is SQLite's reading that tells whether they are read
    // whole (a row for each id of theirs, in order, each fitting its columns); a range it does not tell so
    // is copied as `reader.cover` gives its part.
    IdRanges copyWhole(DamagedLibraryReader& reader, const std::string& schema,
                       DamagedLibraryReader::IdRange within);

    // The rows stored.
    std::size_t copied() const { return copied_; }
    // The damaged rows met, by id, with the text of the column `nameRowsBy` named (empty without one).
    const std::map<std::int64_t, std::string>& damaged() const { return damaged_; }
    // The first failure to write into the library (its result code), which ends the copying; 0 when
    // there was none.
    int failure() const { return failure_; }
    // Whether a failure is the library's (it cannot be written), rather than the source's.
    static bool isWritingFault(int rc);

  private:
    struct Column {
        std::string name;
        bool integer = false;
        bool notNull = false;
        bool rowIdAlias = false;
        bool text = false;
    };
    // The rows a copying statement is to read, as SQLite's reading is to confirm them: their ids in
    // order, and how a row's fit is read (`LeafScan::fitOfRow`).
    struct Confirm {
        const std::int64_t* ids;
        std::size_t count;
        const std::string& fitOfRow;
    };
    // One range in one statement: false when the source cannot be read through it, or its rows are not
    // those `confirm` names (nothing of it stored then).
    bool copyRange(const std::string& schema, const std::vector<std::string>& sourceColumns,
                   const DamagedLibraryReader::IdRange& range, const Confirm* confirm = nullptr);
    // Asks `leaveOut_` of the rows of `range` a copying statement stored, `confirmed`, read back as the
    // statement would have handed them (`has`: whether the source has a column), noting those to leave
    // out: SQLITE_DONE, else the failure.
    int askOfStored(const DamagedLibraryReader::IdRange& range, const Confirm& confirmed,
                    const std::function<bool(const std::string&)>& has);
    // Whether each column the caller tests rows by reads back from the table as the source gave it (text).
    bool leaveOutReadsBack() const;
    // Takes out of the table the rows of the range just copied that the caller leaves out (`leftOut_`),
    // `changed` less each: SQLITE_DONE, else the failure.
    int takeOutLeftOut(int& changed);
    // One row read by a reader: false when it is damaged.
    bool copyRow(std::int64_t id, sqlite3_stmt* row);
    // Whether `value` of the column at `column` reads nothing where its table never holds nothing.
    bool readsNothing(std::size_t column, sqlite3_value* value) const;
    // Whether the row read by `row` (its columns found) is damaged: it is then noted, and kept aside.
    bool noteDamaged(std::int64_t id, sqlite3_stmt* row);
    // A text value, owned by the caller.
    sqlite3_value* textValue(const std::string& text);
    // Whether the table holds a row with this id already.
    bool holds(std::int64_t id);
    // Stores one row, whose values are those of `columns_` in order (null for a column the source lacks):
    // false when the caller leaves it out, or the table holds its id already.
    bool store(std::int64_t id, const std::vector<sqlite3_value*>& values);
    void noteFailure(int rc);

    sqlite3* library_;
    std::string table_;
    bool byRanges_;
    std::vector<Column> columns_;
    sqlite3_stmt* insert_ = nullptr;
    sqlite3_stmt* held_ = nullptr;
    std::vector<std::string> leaveOutColumns_;
    LeaveOut leaveOut_;
    // The values of the row being tested by `leaveOut_` in a copying statement.
    std::vector<std::string> leaveOutValues_;
    // The ids of the rows of the range being copied that the caller leaves out.
    std::vector<std::int64_t> leftOut_;
    // The rows being confirmed by a copying statement, and how many of them were so far.
    const Confirm* confirming_ = nullptr;
    std::size_t confirmed_ = 0;
    bool confirmsRows_ = false;
    // The row-by-row statement read last, and where its columns go.
    sqlite3_stmt* source_ = nullptr;
    std::vector<int> sourceColumns_;
    std::string nameColumn_;
    int nameSource_ = -1;
    std::map<std::int64_t, std::string> damaged_;
    // The damaged rows, by id: their values, as `store` takes them (owned).
    std::map<std::int64_t, std::vector<sqlite3_value*>> heldDamaged_;
    std::size_t copied_ = 0;
    int failure_ = 0;
};

}  // namespace lvt
