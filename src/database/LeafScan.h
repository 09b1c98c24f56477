#pragma once
// The rules a table of a damaged file is read by, one leaf of its tree at a time: a row id is trusted
// only where its tree puts it.
//
// The tree is walked down from its root, each interior page's keys telling the ids beneath each child
// (`walk`). A leaf is read whole only where it is laid out whole and its cells read as rows in order,
// each within the ids its tree puts beneath it and those its table gave (from 1 to its counter); where SQLite
// reads those very rows from it and no other; and where every row's values fit its table's columns (an
// INTEGER column holds an integer or text, a TEXT column text, every text in UTF-8 without a NUL, a NOT NULL
// column something). Only the ids beneath a leaf read whole count as read whole: those of any other leaf, and
// those beneath no leaf the tree reaches, are not known. A leaf that breaks any rule is damaged, never a gap.
// Of a damaged leaf still laid out whole, the rows that read in order with values of their columns' types
// (nothing, as a record cut short reads, included) can be read apart, for what no other source gives (a row
// whose id its table never gave left out): all of a leaf read so tells every id beneath it.

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <vector>

#include "database/TreePage.h"

struct sqlite3;
struct sqlite3_context;
struct sqlite3_stmt;
struct sqlite3_value;

namespace lvt {

class LeafScan {
  public:
    // A closed range of row ids, and how many rows there are in it when a reading tells (-1 else).
    struct IdRange {
        std::int64_t first;
        std::int64_t last;
        std::int64_t rows = -1;
        bool operator==(const IdRange&) const = default;
    };
    using IdRanges = std::vector<IdRange>;
    // Sees each row read with its id and the statement (column 0 the row id, the next ones the table's
    // columns, named), and answers whether the row is whole.
    using RowVisitor = std::function<bool(std::int64_t id, sqlite3_stmt* row)>;
    // Page `number` of the file; empty when it cannot be read.
    using PageAt = std::function<std::span<const unsigned char>(std::uint32_t number)>;

    // A table's tree walked down from its root through the pages that can be read.
    struct Walk {
        // Whether every interior page is whole, its keys in order: no leaf is out of reach but a torn one.
        bool walked = true;
        // The leaves reached (torn ones among them), in order, each with the ids its tree puts beneath it.
        std::vector<TreePage::Child> leaves;
        // The interior pages read whole.
        std::vector<std::uint32_t> interiors;
    };
    // The tree whose root is page `root` of a file of `pages` pages. Its leaves all lie at one depth: a
    // torn page amid a level of leaves is a leaf, one where no leaf is (or with interior pages and leaves
    // mixed) an interior page, above leaves out of reach.
    static Walk walk(std::uint32_t root, std::uint32_t pages, const PageAt& pageAt);

    // A name written into a statement: in double quotes, a double quote in it doubled.
    static std::string quoted(const std::string& name);
    // `ranges` (in order) taken from `within`: what is left, in order.
    static IdRanges complement(const IdRanges& ranges, IdRange within);

    // Whether every page of a file of `pages` pages but the first has a part that is known: one of `known`
    // (the roots, the pages of the free list), a page of a table's tree walked (`walks`, the list of
    // tables' among them) or of an index whose root is among `indexRoots` read whole, a leaf `found` among
    // the pages and taken, or a page their cells spill to. Then no row lay on a page not read.
    static bool everyPageTold(std::uint32_t pages, const PageAt& pageAt, std::set<std::uint32_t> known,
                              const std::vector<Walk>& walks, const std::vector<std::uint32_t>& indexRoots,
                              const std::vector<std::uint32_t>& found);

    // Which leaves a reading takes its rows from: those read whole, or the damaged ones laid out whole.
    enum class Leaves { whole, damaged };

    // Whether a record's values fit the columns of `table` of the file open on `db` (`TreePage::RecordFit`).
    static TreePage::RecordFit recordFit(sqlite3* db, const std::string& table);

    // The leaves of a damaged file laid out afresh from the cells of theirs read whole one by one
    // (`TreePage::cellsOneByOne`), by page: the ids beneath each that its cells tell (held by a cell read
    // whole, or by none).
    using Mended = std::map<std::uint32_t, IdRanges>;

    // The table `table` of the file open on `db`, its leaves `leaves` (as `walk` gives them) read off the
    // pages `pageAt` gives (which must outlive it); `counter`: the
    // highest id its table gave, as its counter tells. A counter is no bound of the rows a tree holds: only
    // where a single row lies past it (one id garbled past all others) and no row holds the counter's own
    // id is that row damaged. `mended`: the
    // leaves laid out afresh, read as damaged ones.
    LeafScan(sqlite3* db, const std::string& table, std::vector<TreePage::Child> leaves, const PageAt& pageAt,
             std::optional<std::int64_t> counter, const Mended& mended = {});
    ~LeafScan();
    LeafScan(const LeafScan&) = delete;
    LeafScan& operator=(const LeafScan&) = delete;

    bool ready() const { return scan_ != nullptr; }
    // The highest row id its leaves show: the ids its tree puts beneath each (every leaf but a root holds
    // a row, from the first of them on), and the last row of each laid out whole within them.
    std::optional<std::int64_t> highestIdShown();
    // Its leaves, in order, each with the ids its tree puts beneath it.
    std::size_t leafCount() const { return leaves_.size(); }
    const TreePage::Child& leaf(std::size_t i) const { return leaves_[i].place; }
    // Whether leaf `i` is laid out whole, its rows (if any) within the ids its tree puts beneath it.
    bool laidOut(std::size_t i) { return readLeaf(leaves_[i]).laidOut; }
    // Reads the rows of the `which` leaves whose ids lie in `within`, in order, each leaf taking one of
    // `statements` (the reading stops when none is left). The ranges of ids (within `within`) where every
    // row was reached whole: a leaf's ids but those of rows `visit` found damaged; for damaged leaves,
    // those of a leaf every row of which was read.
    IdRanges read(IdRange within, const RowVisitor& visit, Leaves which, int& statements);
    // The same of the leaves read whole and no visitor, but for the part SQLite is to tell: the ranges of
    // the leaves laid out whole, their rows within the ids their table gave, with the ids of those rows in
    // order (appended to `ids`). They are read whole where SQLite reads those very rows from them, as many
    // as there are ids (never a row past them), each of which fits its columns (`fitOfRow` gives 1).
    IdRanges laidOut(IdRange within, std::vector<std::int64_t>& ids, int& statements);
    // How the row a statement over the table reads fits its columns, as an expression of its columns (the
    // function `addRecordFit` adds): 1 whole, 0 of their types, -1 not. Empty where there is none.
    const std::string& fitOfRow() const { return fitOfRow_; }
    // Adds the function `fitOfRow` calls to the connection `db`.
    static void addRecordFit(sqlite3* db);

  private:
    struct Column {
        std::string name;
        bool integer = false;
        bool text = false;
        bool notNull = false;
        // The column's kind as one letter, and back (its name left out).
        char letter() const;
        static Column ofLetter(char letter);
    };
    // A leaf: the ids its tree puts beneath it, and those of its rows when it is laid out whole (once
    // read: a leaf is read when a reading first reaches it).
    struct Leaf {
        TreePage::Child place;
        bool read = false;
        bool laidOut = false;
        std::vector<std::int64_t> ids;
        // Laid out afresh: the ids its cells tell.
        std::optional<IdRanges> told;
    };
    // How the rows SQLite reads from a leaf from `first` to `last` fit: 1 each whole, 0 each of its
    // columns' types (nothing where something must be, at most), -1 not.
    int judge(const Leaf& leaf, std::int64_t first, std::int64_t last);
    // `read`; `unconfirmed`: the leaves read whole are told by their layout alone (`layoutFit`), the ids of
    // their rows appended to it.
    IdRanges readLeaves(IdRange within, const RowVisitor& visit, Leaves which, int& statements,
                        std::vector<std::int64_t>* unconfirmed);
    // How the rows of a leaf from `first` to `last` fit as its layout tells, SQLite's reading of them
    // aside: -1 not laid out whole (or laid out afresh), 0 a row past the ids its table gave, else 1.
    int layoutFit(const Leaf& leaf, std::int64_t first, std::int64_t last) const;
    // `leaf`, read off its page (once).
    const Leaf& readLeaf(Leaf& leaf);
    // Whether a leaf laid out whole holds a row with the id `id`.
    bool holdsId(std::int64_t id);
    // Whether the statement's row fits the table's columns: 1 whole, 0 of their types, -1 not.
    int fits(sqlite3_stmt* row) const;
    // The same of one value of `column`.
    static int valueFits(const Column& column, sqlite3_value* value);
    // The SQL function telling a row's fit: its columns' letters, then their values.
    static void recordFitFunction(sqlite3_context* context, int count, sqlite3_value** values);
    static std::vector<Column> columnsOf(sqlite3* db, const std::string& table);
    void cover(IdRanges& covered, std::int64_t first, std::int64_t last, std::int64_t rows) const;

    PageAt pageAt_;
    std::vector<Column> columns_;
    std::vector<Leaf> leaves_;
    IdRange given_;
    sqlite3_stmt* scan_ = nullptr;
    // The rows' ids and fits alone (`recordFitFunction`); none where it cannot be made.
    sqlite3_stmt* judge_ = nullptr;
    std::string fitOfRow_;
};

}  // namespace lvt
