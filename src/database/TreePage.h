#pragma once
// One page of a tree of the library's file (a table's or an index's), read off its bytes alone: whether it
// begins as a page of its kind and is laid out whole, where the children of a table's interior page lie
// with the row ids beneath each, and what the rows of a table's leaf are. A page read at another size than
// its own, or torn or garbled, is not whole, though it may begin as one. Pages are also made here: a
// table's interior page over given children.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <optional>
#include <span>
#include <utility>
#include <vector>

namespace lvt {

class TreePage {
  public:
    enum Kind : unsigned char {
        indexInterior = 0x02,
        tableInterior = 0x05,
        indexLeaf = 0x0A,
        tableLeaf = 0x0D,
    };

    // A page beneath a table's interior page: its number and the row ids beneath it, from `first` to
    // `last`.
    struct Child {
        std::uint32_t page;
        std::int64_t first;
        std::int64_t last;
    };

    // The rows of a table's leaf: its first and last row ids, and how their records read, to tell which
    // table it is a leaf of.
    struct LeafRows {
        std::int64_t first = 0;
        std::int64_t last = 0;
        // Every row id, in order.
        std::vector<std::int64_t> ids;
        // The most columns a record has.
        std::size_t columns = 0;
        // By column: whether it is NULL in every record that has it (as the column a row id stands for is).
        std::vector<bool> alwaysNull;
    };

    // A record's values, each its serial type and its bytes (those on the page: a value that spills to
    // overflow pages is cut short).
    struct Value {
        std::int64_t type;
        std::span<const unsigned char> bytes;
        bool whole;
    };
    // Whether a record's values fit the columns of its table: 1 whole, 0 of their types (nothing where
    // something must be, at most), -1 not.
    using RecordFit = std::function<int(const std::vector<Value>& values)>;
    // A cell of a table's leaf that reads whole on its own: where it lies, its length on the page, its
    // row id and how its record fits.
    struct WholeCell {
        std::size_t at = 0;
        std::size_t size = 0;
        std::int64_t id = 0;
        int fit = 1;
    };
    // What the cells of a damaged table leaf tell, read one by one (`cellsOneByOne`).
    struct CellReading {
        // The cells read whole, in order of id.
        std::vector<WholeCell> cells;
        // The ranges of ids beneath the leaf where a cell may lie that could not be read (between the
        // cells read whole around it), in order: every other id beneath it is told (held by a cell read
        // whole, or by none).
        std::vector<std::pair<std::int64_t, std::int64_t>> unknown;
        // How many cells it held: those read whole and those that could not be; none where its pointers
        // cannot tell.
        std::optional<std::size_t> held;
    };

    // The page's bytes (which must outlive it); `first`: page 1, whose tree follows the file's header.
    TreePage(std::span<const unsigned char> bytes, bool first);

    // Whether it begins as a page of one of `kinds`: its kind, and a number of cells and a start of their
    // content that fit in it.
    bool isOf(std::initializer_list<Kind> kinds) const;
    // Whether a page `isOf` takes is laid out whole: the space from the start of its cells' content to its
    // end is its cells, its free blocks and its fragments to the byte.
    bool isWhole() const;
    Kind kind() const { return static_cast<Kind>(bytes_[at_]); }
    // The number of its cells, as its header tells.
    std::size_t cells() const;
    // The number of cells of a table leaf whose header and cell pointers still read as a leaf's (every
    // pointer within its cells' content, none twice), though its cells may not; none else.
    std::optional<std::size_t> leafCellsTold() const;

    // The children of a whole table interior page whose row ids lie from `first` to `last`, in order, the
    // right-most last; none when its keys are not in order within them.
    std::optional<std::vector<Child>> children(std::int64_t first, std::int64_t last) const;
    // The pages beneath a whole interior page (a table's or an index's), the right-most last.
    std::vector<std::uint32_t> childPages() const;
    // Where the payloads of a whole leaf's cells that spill go on: the first overflow page of each, and
    // how many pages the chain from it has.
    std::vector<std::pair<std::uint32_t, std::size_t>> overflows() const;
    // The rows of a whole table leaf; none when it holds no row, or its cells do not read as rows in order
    // of id, each record's header naming values that fill its payload to the byte.
    std::optional<LeafRows> leafRows() const;

    // The cells of a table's leaf beneath which its tree puts the ids from `first` to `last`, each read on
    // its own, whatever its header tells: through its pointer (those past the count its header tells
    // too, while they lead to cells in order), else found in the part of the cell area no cell read
    // whole holds. A cell reads whole where its record's header names values that fill its payload to
    // the byte, its id lies in order within `first` and `last`, and `fit` takes its values.
    CellReading cellsOneByOne(std::int64_t first, std::int64_t last, const RecordFit& fit) const;
    // A table's leaf of `pageSize` bytes holding `cells` (in order of id) of the page `from`, as SQLite
    // lays one out; `first`: page 1. None when they do not fit in it.
    static std::optional<std::vector<unsigned char>> leaf(std::span<const unsigned char> from, bool first,
                                                          const std::vector<WholeCell>& cells);
    // A table's interior page of `pageSize` bytes over `children` (two at least), in order, the last the
    // right-most.
    static std::vector<unsigned char> interior(std::uint32_t pageSize, const std::vector<Child>& children);
    // The most children an interior page of `pageSize` bytes holds, whatever their keys.
    static std::size_t childrenPerPage(std::uint32_t pageSize);
    // The length of a record's value of serial type `type`; none for a type no record holds.
    static std::optional<std::size_t> valueLength(std::int64_t type);
    // A variable-length integer of `bytes` at `at`: its value and its length; none past their end.
    static std::optional<std::pair<std::int64_t, std::size_t>> varint(std::span<const unsigned char> bytes,
                                                                      std::size_t at);

  private:
    bool interiorKind() const { return kind() == indexInterior || kind() == tableInterior; }
    // Where cell `i` begins.
    std::size_t cell(std::size_t i) const;
    // The cell of a table leaf at `at`, read whole within `end`: none where it does not.
    std::optional<WholeCell> wholeCellAt(std::size_t at, std::size_t end, std::int64_t first,
                                         std::int64_t last, const RecordFit& fit) const;

    std::span<const unsigned char> bytes_;
    // Where its tree's page header begins.
    std::size_t at_;
};

}  // namespace lvt
