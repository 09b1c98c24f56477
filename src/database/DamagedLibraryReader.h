#pragma once
// What a damaged file of the local library (or a copy of it) still holds: its tables, and every row of
// a table that can still be read, in row-id order. The file is only read, never changed.
//
// A table is read one leaf of its tree at a time, by the rules of `LeafScan`: a row id is trusted only
// where its tree puts it, the ids beneath a leaf count as read whole only where that leaf was read whole
// (laid out whole, its rows in order within the ids its tree puts beneath it, their values fitting their
// columns), and a damaged leaf is never a gap: what nothing is known of is asked elsewhere (the last good
// copy), and the rows of a damaged leaf that still read are read apart, for the ids no other source gives.
// A torn leaf costs its own rows alone: no readable leaf is passed over however many torn ones lie between.
// The file is read through SQLite's own handle of it, once whole: no descriptor of its own is opened and
// closed on it, which would give up every lock the process holds on the file (the opening's check among
// them). Its tables are read from those bytes then, in memory; a file read as SQLite reads it is read a
// page at a time instead, only the pages its readings reach. Each table's tree is walked once, and each
// leaf read once, when a reading first reaches it. A damaged file's reading is bounded in statements (one a
// leaf); one that stops there is logged, and the ids it did not reach are not known.
//
// A file is read at the page size its header names where most roots its list of tables names that can be
// read are pages of a tree of their kind (a table's, an index's) laid out whole at it (at a wrong size a
// page may begin as one of its kind, but its cells are not laid out whole); else where the pages show that
// size (at it the most of the file's pages are pages of a tree laid out whole: roots torn side by side tell
// nothing); or, at the library's own page size (SQLite's), where most roots are pages of their kind. A
// file whose header (its first hundred bytes) is overwritten, or names another size or one its tables do
// not fit, is read from a copy in memory with a header made afresh: at the size the pages show, else the
// first size at which most roots are laid out whole (the library's own tried first, unless the header was
// only unreadable with its magic text kept: then the size it names), else at the library's own where most
// roots are pages of their kind. So a header whose page size alone is wrong is read at the size its pages
// have. Where its list of tables reads at no size (its first page lost), the first page of its last good
// copy, which is the library page for page, names its tables, when most of their roots are pages of their
// kind under it or the pages show its size. A file at no size is not readable: what it held is asked of
// its copy. A file shorter than its header says is read as far as it goes.
// A table whose tree cannot be walked (its root, or an interior page at any depth, not a page of its tree
// laid out whole with its keys in order: torn, garbled) loses no leaf that is whole: it is read under a
// root made afresh in memory over the leaves its tree still reaches and those of its tree found among the
// file's pages (each leaf laid out whole that no table's tree reaches goes to the table of fewest columns
// its records fit among those whose trees cannot be walked, the column a row id stands for reading NULL,
// when that table is one alone; the pages of the free list the header names are left out). The ids its
// tree puts beneath a leaf it reaches are read through whole, and of a leaf found, those from its first
// row to its last, and those between two leaves whose ids follow on: what lay between two found leaves
// apart is not known, unless every page of the file has a part that is known (`LeafScan::everyPageTold`):
// then no row lay on a page not read, and every id is known. SQLite's counter of row ids is made afresh
// so too, its leaf told apart as the one whose records' first column is never NULL.
// Commits still in the write-ahead log beside it ("…-wal", `WriteAheadLog`) are read with it, from a copy
// in memory with their pages laid over it.
//
// A copy that passes SQLite's check (`LibraryHealth::passesCheck`) is read as SQLite reads it
// (`soundFile`): at the page size its header names, nothing guessed.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "database/LeafScan.h"

struct sqlite3;
struct sqlite3_file;
struct sqlite3_stmt;

namespace lvt {

class WriteAheadLog;

class DamagedLibraryReader {
  public:
    // A closed range of row ids, and how many rows there are in it when a reading tells (-1 else).
    using IdRange = LeafScan::IdRange;
    using IdRanges = LeafScan::IdRanges;
    // Which leaves a reading takes its rows from (`LeafScan`).
    using Leaves = LeafScan::Leaves;
    static constexpr IdRange kEveryId{INT64_MIN, INT64_MAX, -1};

    struct Table {
        std::string name;
        std::int64_t rootPage = 0;
    };
    // The statements one table's reading may take.
    static constexpr int kStatementBudget = 200000;
    // Another budget for the readings that follow (tests); `kStatementBudget` again after a reset.
    static void setStatementBudget(int statements);

    // Opens the damaged `file` for reading; `isReadable` tells whether its list of tables could be read.
    // `lastGoodCopy`: its copy, whose first page names the tables where the file's own cannot.
    explicit DamagedLibraryReader(const std::filesystem::path& file,
                                  const std::filesystem::path& lastGoodCopy = {});
    // Opens `file`, which passes SQLite's check, as SQLite reads it.
    struct SoundFile {};
    static constexpr SoundFile soundFile{};
    DamagedLibraryReader(const std::filesystem::path& file, SoundFile);
    ~DamagedLibraryReader();
    DamagedLibraryReader(const DamagedLibraryReader&) = delete;
    DamagedLibraryReader& operator=(const DamagedLibraryReader&) = delete;

    bool isReadable() const { return db_ != nullptr; }
    // Whether its header had to be made afresh.
    bool headerRemade() const { return headerRemade_; }
    // The tables of the file but SQLite's own, in the order the file lists them.
    const std::vector<Table>& tables() const { return tables_; }
    // The highest row id the file ever gave a row of `table` (its AUTOINCREMENT counter), when it can be
    // read.
    std::optional<std::int64_t> sequenceOf(const std::string& table) const;
    // The highest row id the file shows of `table`: its counter, the ids of the cells of its leaves and
    // those its tree's keys put beneath its leaves (a counter may be lowered: it is never less than these).
    std::optional<std::int64_t> highestIdShown(const std::string& table);
    // Whether a leaf of the file was laid out afresh from its cells read one by one.
    bool anyLeafMended() const { return !mended_.empty(); }

    // Reads the rows of `table` whose ids lie in `within`, in order, from the leaves read whole (or from
    // the damaged leaves still laid out whole, `Leaves::damaged`): `row` sees each with its id and the
    // statement, whose column 0 is the row id and the next ones the table's columns, named, and answers
    // whether the row is whole. The ranges of ids (within `within`) where every row there was reached
    // whole (of damaged leaves: those of a leaf every row of which was read); none when the table is
    // unknown.
    using RowVisitor = LeafScan::RowVisitor;
    IdRanges read(const std::string& table, IdRange within, const RowVisitor& row,
                  Leaves which = Leaves::whole);

    // A name written into a statement: in double quotes, a double quote in it doubled.
    static std::string quoted(const std::string& name);

    // The same without a visitor: the ranges of ids where every row there was read.
    IdRanges cover(const std::string& table, IdRange within);
    // The same but for the part SQLite's reading of the rows is to tell (`LeafScan::laidOut`): the ranges
    // of the leaves laid out whole, the ids of their rows in order, and how a row read fits its columns.
    struct LaidOut {
        IdRanges ranges;
        std::vector<std::int64_t> ids;
        std::string fitOfRow;
    };
    // None where the reading is not made so: under a root made afresh, or where it stops at its budget.
    std::optional<LaidOut> laidOut(const std::string& table, IdRange within);
    // A leaf of a table's tree: the ids its tree puts beneath it, and how many cells its header tells it
    // held (-1 where that cannot be read).
    struct LeafCells {
        IdRange ids;
        std::int64_t cells = -1;
    };
    // Every leaf of `table`'s tree, in order; none where the tree cannot be walked whole to its leaves (or
    // the table is unknown), so that some leaf may be out of reach.
    std::optional<std::vector<LeafCells>> leafCells(const std::string& table);
    // The names of the table's columns, in order.
    std::vector<std::string> columnsOf(const std::string& table) const;
    // Attaches the file, as it is read here, to the connection `db` as `schema` (leniently, as here):
    // false when it cannot be.
    bool attach(sqlite3* db, const std::string& schema) const;

    // `ranges` taken from `within`: what is left, in order.
    static IdRanges complement(const IdRanges& ranges, IdRange within = kEveryId);

  private:
    bool hasTable(const std::string& table) const;
    bool readSchema();
    // Whether the page size the file's header names fits its tables.
    bool sizeTrusted() const;
    // The file's bytes as they are, read once through SQLite's own handle of it.
    const std::vector<unsigned char>& fileBytes() const;
    // Page `number` of the file as it is read here; empty when it cannot be read.
    std::span<const unsigned char> pageAt(std::uint32_t number) const;
    // The number of its pages as it is read here.
    std::uint32_t pages() const;
    // SQLite's own handle of the file it reads; none without one.
    sqlite3_file* fileHandle() const;
    // Page `number` of a file read as SQLite reads it: read on its own, once (its readings reach few of
    // its pages); empty when it cannot be read.
    std::span<const unsigned char> soundPageAt(std::uint32_t number) const;
    // The file's bytes with the log's commits laid over it, into `image_`: false when too short to read.
    bool loadImage(const WriteAheadLog& log);
    // The log's commits laid over the file. `namedSizeFirst`: the page size the header names is tried first
    // (its magic text kept), else the library's own.
    bool openRemadeHeader(const WriteAheadLog& log, bool namedSizeFirst);
    // The same with the first page of `copy` in place of the file's own, at the copy's page size.
    bool openWithFirstPageOf(const std::filesystem::path& copy, const WriteAheadLog& log);
    // Opens the file itself, as SQLite reads it.
    bool openFile();
    // Reads the file, once read whole, from those bytes in memory: the connection opened afresh on them.
    void readFileFromMemory();
    // Opens `image_` (its header as it is).
    bool openImage();
    // Opens `image_` again once its pages changed, read without a log; none of it read when it cannot be.
    void reopenImage();
    void close();
    // Closes the connection, and lets go of the readings of its tables.
    void closeConnection();
    // The reading of `table`'s leaves, made once for the connection open.
    LeafScan& scanOf(const Table& table);
    // Lays out afresh, in memory, each damaged leaf of a table whose cells still read whole one by one
    // (`TreePage::cellsOneByOne`): it holds those cells then, and is read as a damaged leaf, whose cells
    // tell the ids beneath it but around a cell that could not be read.
    void mendLeaves();
    // Makes a root afresh for each table whose tree cannot be walked (its root or an interior page at any
    // depth not a page of its kind laid out whole), over the leaves it still reaches and those of its tree
    // found among the file's pages.
    void rebuildLostRoots();
    IdRanges scan(const std::string& table, IdRange within, const RowVisitor& row, Leaves which);

    std::filesystem::path file_;
    sqlite3* db_ = nullptr;
    // The file's bytes, when it is read from memory (they must outlive the connection).
    std::vector<unsigned char> image_;
    bool headerRemade_ = false;
    // Read as SQLite reads it (`soundFile`).
    bool sound_ = false;
    std::uint32_t pageSize_ = 0;
    std::vector<Table> tables_;
    // The file's bytes, read once (when it is read from itself).
    mutable std::vector<unsigned char> fileCopy_;
    mutable bool fileRead_ = false;
    // The pages of a file read as SQLite reads it read so far, by number, and its size.
    mutable std::map<std::uint32_t, std::vector<unsigned char>> soundPages_;
    mutable std::optional<std::int64_t> soundSize_;
    // The file itself is read from its bytes read once (`readFileFromMemory`).
    bool fileInMemory_ = false;
    // The reading of each table's leaves made so far (its tree walked, its leaves read), by table.
    std::map<std::string, std::unique_ptr<LeafScan>> scans_;
    // The first page of the free list the file's header names (0: none, or not known).
    std::uint32_t freeList_ = 0;
    // The tables read under a root made afresh: the ids their leaves tell of.
    std::map<std::string, IdRanges> rebuilt_;
    // The leaves laid out afresh, by table and page: the ids their cells tell, and how many cells they held
    // (-1: not known).
    std::map<std::string, LeafScan::Mended> mended_;
    std::map<std::string, std::map<std::uint32_t, std::int64_t>> mendedCells_;
};

}  // namespace lvt
