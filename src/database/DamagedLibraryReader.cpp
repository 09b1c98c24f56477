#include "database/DamagedLibraryReader.h"

#include <sqlite3.h>

#include <algorithm>
#include <cctype>
#include <fstream>
#include <functional>
#include <initializer_list>
#include <iterator>
#include <set>
#include <utility>

#include "database/WriteAheadLog.h"
#include "foundation/Log.h"
#include "foundation/ProcessReset.h"

namespace lvt {

namespace fs = std::filesystem;

namespace {

// Seeks one id at a time past a fault before the steps grow (where the table's tree cannot tell where
// its leaves begin).
constexpr int kLinearProbes = 1024;
constexpr std::size_t kHeaderSize = 100;
// The page size the library is made with (SQLite's own).
constexpr std::uint32_t kLibraryPageSize = 4096;
// The kinds of the pages of trees.
constexpr unsigned char kIndexInterior = 0x02;
constexpr unsigned char kTableInterior = 0x05;
constexpr unsigned char kIndexLeaf = 0x0A;
constexpr unsigned char kTableLeaf = 0x0D;

struct Budget {
    int statements = DamagedLibraryReader::kStatementBudget;
};

Budget& budget() {
    return Foundation::ProcessReset::state<Budget>("lvt.DamagedLibraryReader");
}

// `file:` URI of a path, for SQLite: every byte but the unreserved ones and '/' escaped.
std::string fileUri(const fs::path& path) {
    static const char* hex = "0123456789ABCDEF";
    std::string uri = "file:";
    for (const unsigned char c : path.string()) {
        if (std::isalnum(c) || c == '/' || c == '-' || c == '.' || c == '_' || c == '~') {
            uri += static_cast<char>(c);
        } else {
            uri += '%';
            uri += hex[c >> 4];
            uri += hex[c & 15];
        }
    }
    return uri;
}

std::string textOf(sqlite3_stmt* statement, int column) {
    const auto* bytes = reinterpret_cast<const char*>(sqlite3_column_text(statement, column));
    return bytes ? std::string(bytes, static_cast<std::size_t>(sqlite3_column_bytes(statement, column)))
                 : std::string();
}

// A prepared statement, finalized at the end of its scope.
class OwnedStatement {
  public:
    OwnedStatement(sqlite3* db, const std::string& sql) {
        if (sqlite3_prepare_v2(db, sql.c_str(), -1, &statement_, nullptr) != SQLITE_OK) {
            sqlite3_finalize(statement_);
            statement_ = nullptr;
        }
    }
    ~OwnedStatement() { sqlite3_finalize(statement_); }
    OwnedStatement(const OwnedStatement&) = delete;
    OwnedStatement& operator=(const OwnedStatement&) = delete;

    explicit operator bool() const { return statement_ != nullptr; }
    sqlite3_stmt* get() const { return statement_; }

  private:
    sqlite3_stmt* statement_ = nullptr;
};

void putBigEndian(std::vector<unsigned char>& bytes, std::size_t at, std::uint32_t value, int width) {
    for (int i = width - 1; i >= 0; --i) {
        bytes[at + static_cast<std::size_t>(i)] = static_cast<unsigned char>(value & 0xFF);
        value >>= 8;
    }
}

// A header for a file of UTF-8 text in pages of `pageSize` bytes, without a free list.
void writeHeader(std::vector<unsigned char>& image, std::uint32_t pageSize) {
    std::fill(image.begin(), image.begin() + kHeaderSize, 0);
    static const char magic[] = "SQLite format 3";
    std::copy(std::begin(magic), std::end(magic), image.begin());
    putBigEndian(image, 16, pageSize == 65536 ? 1 : pageSize, 2);
    image[18] = 1;  // the file formats of writing and reading
    image[19] = 1;
    image[21] = 64;  // the payload fractions every file has
    image[22] = 32;
    image[23] = 32;
    putBigEndian(image, 24, 1, 4);  // the change counter, the same as the one the page count is valid for
    putBigEndian(image, 28, static_cast<std::uint32_t>(image.size() / pageSize), 4);
    putBigEndian(image, 40, 1, 4);  // schema cookie
    putBigEndian(image, 44, 4, 4);  // schema format
    putBigEndian(image, 56, 1, 4);  // UTF-8
    putBigEndian(image, 92, 1, 4);
    putBigEndian(image, 96, SQLITE_VERSION_NUMBER, 4);
}

std::uint32_t bigEndian(const unsigned char* bytes, int width) {
    std::uint32_t value = 0;
    for (int i = 0; i < width; ++i)
        value = value << 8 | bytes[i];
    return value;
}

// Whether `page` (its bytes, the file's header first on page 1) begins as a page of a tree of one of the
// `kinds` does: its kind, and a number of cells and a start of their content that fit in it.
bool isTreePage(const std::vector<unsigned char>& page, bool first,
                std::initializer_list<unsigned char> kinds) {
    const std::size_t at = first ? kHeaderSize : 0;
    if (at + 12 > page.size())
        return false;
    const unsigned char kind = page[at];
    if (std::find(kinds.begin(), kinds.end(), kind) == kinds.end())
        return false;
    const std::size_t header = kind == kIndexInterior || kind == kTableInterior ? 12 : 8;
    const std::size_t cells = bigEndian(&page[at + 3], 2);
    const std::size_t field = bigEndian(&page[at + 5], 2);
    const std::size_t content = field == 0 ? 65536 : field;
    const std::size_t pointersEnd = at + header + 2 * cells;
    return pointersEnd <= page.size() && content <= page.size() && (cells == 0 || content >= pointersEnd);
}

// Page `page` of `image` read in pages of `pageSize` bytes; empty past its end.
std::vector<unsigned char> pageOf(const std::vector<unsigned char>& image, std::uint32_t pageSize,
                                  std::int64_t page) {
    const std::size_t start = static_cast<std::size_t>(page - 1) * pageSize;
    if (page < 1 || start + pageSize > image.size())
        return {};
    return {image.begin() + static_cast<long>(start), image.begin() + static_cast<long>(start + pageSize)};
}

// A variable-length integer of a page at `at`: its value and its length; none past `end`.
std::optional<std::pair<std::int64_t, std::size_t>> varint(const std::vector<unsigned char>& page,
                                                           std::size_t at) {
    std::uint64_t value = 0;
    for (std::size_t i = 0; i < 9; ++i) {
        if (at + i >= page.size())
            return std::nullopt;
        const unsigned char byte = page[at + i];
        if (i == 8)
            return std::pair{static_cast<std::int64_t>(value << 8 | byte), std::size_t{9}};
        value = value << 7 | (byte & 0x7F);
        if (!(byte & 0x80))
            return std::pair{static_cast<std::int64_t>(value), i + 1};
    }
    return std::nullopt;
}

// Whether a page of a tree (one `isTreePage` takes) is laid out whole: the space from the start of its
// cells' content to its end is its cells, its free blocks and its fragments to the byte. A page read at
// another size than its own is not, though it may begin as one.
bool isWholeTreePage(const std::vector<unsigned char>& page, bool first) {
    const std::size_t at = first ? kHeaderSize : 0;
    const unsigned char kind = page[at];
    const bool interior = kind == kIndexInterior || kind == kTableInterior;
    const bool table = kind == kTableInterior || kind == kTableLeaf;
    const std::size_t usable = page.size();
    const std::size_t cells = bigEndian(&page[at + 3], 2);
    const std::size_t field = bigEndian(&page[at + 5], 2);
    const std::size_t content = field == 0 ? 65536 : field;
    if (content > usable)
        return false;
    std::size_t used = page[at + 7];
    // The free blocks, in order of their place, each past the one before.
    for (std::size_t block = bigEndian(&page[at + 1], 2), blocks = 0; block != 0; ++blocks) {
        if (block < content || block + 4 > usable || blocks > usable / 4)
            return false;
        const std::size_t size = bigEndian(&page[block + 2], 2);
        const std::size_t next = bigEndian(&page[block], 2);
        if (size < 4 || block + size > usable || (next != 0 && next < block + size))
            return false;
        used += size;
        block = next;
    }
    // A payload larger than this spills to overflow pages.
    const std::size_t most = table ? usable - 35 : (usable - 12) * 64 / 255 - 23;
    const std::size_t least = (usable - 12) * 32 / 255 - 23;
    for (std::size_t i = 0; i < cells; ++i) {
        const std::size_t cell = bigEndian(&page[at + (interior ? 12 : 8) + 2 * i], 2);
        if (cell < content || cell >= usable)
            return false;
        std::size_t size = interior ? 4 : 0;
        if (kind == kTableInterior) {
            const auto key = varint(page, cell + 4);
            if (!key)
                return false;
            size += key->second;
        } else {
            const auto payload = varint(page, cell + size);
            if (!payload || payload->first < 0)
                return false;
            size += payload->second;
            if (table) {
                const auto rowId = varint(page, cell + size);
                if (!rowId)
                    return false;
                size += rowId->second;
            }
            const auto bytes = static_cast<std::size_t>(payload->first);
            std::size_t local = bytes;
            if (bytes > most) {
                const std::size_t spilled = least + (bytes - least) % (usable - 4);
                local = (spilled <= most ? spilled : least) + 4;
            }
            size += local;
        }
        used += std::max<std::size_t>(size, 4);
        if (cell + size > usable)
            return false;
    }
    return used == usable - content;
}

// How the roots the list of tables names read at a page size.
struct Roots {
    // Those that can be read: neither torn to zeros nor past the end of a file cut short.
    int readable = 0;
    // Those that are a page of a tree of their own kind (a table's or an index's), and those of them laid
    // out whole too.
    int fit = 0;
    int whole = 0;

    // At a wrong size pages are read at wrong places: a page may still begin as one of its kind there (a
    // larger one begins where a page of the right size does), but its cells are not laid out whole.
    bool mostWhole() const { return readable > 0 && 2 * whole > readable; }
    bool mostFit() const { return readable > 0 && 2 * fit > readable; }
};

// The roots named in the list of tables of `db`, each page read by `pageAt` (empty when it cannot be).
Roots rootsAt(sqlite3* db, const std::function<std::vector<unsigned char>(std::int64_t)>& pageAt) {
    Roots counted;
    sqlite3_stmt* roots = nullptr;
    if (sqlite3_prepare_v2(db, "SELECT \"type\", \"rootpage\" FROM sqlite_master WHERE \"rootpage\" > 0", -1,
                           &roots, nullptr) == SQLITE_OK) {
        while (sqlite3_step(roots) == SQLITE_ROW) {
            const auto* type = reinterpret_cast<const char*>(sqlite3_column_text(roots, 0));
            const std::int64_t root = sqlite3_column_int64(roots, 1);
            const std::vector<unsigned char> page = pageAt(root);
            if (page.empty() || std::all_of(page.begin(), page.end(), [](unsigned char b) { return b == 0; }))
                continue;
            ++counted.readable;
            const bool index = type && std::string(type) == "index";
            if (!isTreePage(page, root == 1,
                            index ? std::initializer_list<unsigned char>{kIndexInterior, kIndexLeaf}
                                  : std::initializer_list<unsigned char>{kTableInterior, kTableLeaf}))
                continue;
            ++counted.fit;
            if (isWholeTreePage(page, root == 1))
                ++counted.whole;
        }
    }
    sqlite3_finalize(roots);
    return counted;
}

// Whether `bytes` begin with the magic text of a file of the library.
bool hasMagic(const std::vector<unsigned char>& bytes) {
    static const char magic[] = "SQLite format 3";
    return bytes.size() >= sizeof magic &&
           std::equal(std::begin(magic), std::end(magic), bytes.begin(),
                      [](char a, unsigned char b) { return a == static_cast<char>(b); });
}

// The page size SQLite reads the file open on `db` at.
std::uint32_t pageSizeOf(sqlite3* db) {
    OwnedStatement size(db, "PRAGMA page_size");
    return size && sqlite3_step(size.get()) == SQLITE_ROW
               ? static_cast<std::uint32_t>(sqlite3_column_int64(size.get(), 0))
               : 0;
}

bool validPageSize(std::uint32_t size) {
    return size >= 512 && size <= 65536 && (size & (size - 1)) == 0;
}

// The page size a header names (bytes 16 and 17); not a valid one when it is damaged.
std::uint32_t namedPageSize(const unsigned char* header) {
    const std::uint32_t field = bigEndian(header + 16, 2);
    return field == 1 ? 65536 : field;
}

// The rows of a leaf of a table's tree laid out whole: its first and last row ids, and how their records
// read, to tell which table it is a leaf of.
struct LeafRows {
    std::int64_t first = 0;
    std::int64_t last = 0;
    // The most columns a record has.
    std::size_t columns = 0;
    // By column: whether it is NULL in every record that has it (as the column a row id stands for is).
    std::vector<bool> alwaysNull;
};

// None when the leaf holds no row, or its cells do not read as rows in order of id.
std::optional<LeafRows> leafRowsOf(const std::vector<unsigned char>& page) {
    const std::size_t cells = bigEndian(&page[3], 2);
    if (cells == 0)
        return std::nullopt;
    LeafRows rows;
    for (std::size_t i = 0; i < cells; ++i) {
        const std::size_t cell = bigEndian(&page[8 + 2 * i], 2);
        const auto payload = varint(page, cell);
        const auto id = payload ? varint(page, cell + payload->second) : std::nullopt;
        if (!id || (i > 0 && id->first <= rows.last))
            return std::nullopt;
        const std::size_t record = cell + payload->second + id->second;
        const auto header = varint(page, record);
        if (!header || header->first < static_cast<std::int64_t>(header->second) ||
            header->first > payload->first || record + static_cast<std::size_t>(header->first) > page.size())
            return std::nullopt;
        const std::size_t end = record + static_cast<std::size_t>(header->first);
        std::size_t column = 0;
        for (std::size_t at = record + header->second; at < end; ++column) {
            const auto type = varint(page, at);
            if (!type)
                return std::nullopt;
            at += type->second;
            if (at > end)
                return std::nullopt;
            if (column < rows.alwaysNull.size())
                rows.alwaysNull[column] = rows.alwaysNull[column] && type->first == 0;
            else
                rows.alwaysNull.push_back(type->first == 0);
        }
        rows.columns = std::max(rows.columns, column);
        if (i == 0)
            rows.first = id->first;
        rows.last = id->first;
    }
    return rows;
}

// A variable-length integer's bytes.
std::vector<unsigned char> varintBytes(std::int64_t signedValue) {
    auto value = static_cast<std::uint64_t>(signedValue);
    std::vector<unsigned char> bytes;
    if (value > 0x00FFFFFFFFFFFFFFull) {
        bytes.resize(9);
        bytes[8] = static_cast<unsigned char>(value & 0xFF);
        value >>= 8;
        for (int i = 7; i >= 0; --i, value >>= 7)
            bytes[static_cast<std::size_t>(i)] = static_cast<unsigned char>(0x80 | (value & 0x7F));
        return bytes;
    }
    do {
        bytes.insert(bytes.begin(), static_cast<unsigned char>((value & 0x7F) | (bytes.empty() ? 0 : 0x80)));
        value >>= 7;
    } while (value != 0);
    return bytes;
}

// The ids of `ranges` that `known` holds too, in order; a range cut keeps no count of its rows.
DamagedLibraryReader::IdRanges overlap(const DamagedLibraryReader::IdRanges& ranges,
                                       const DamagedLibraryReader::IdRanges& known) {
    DamagedLibraryReader::IdRanges common;
    for (const auto& range : ranges)
        for (const auto& part : known) {
            const std::int64_t first = std::max(range.first, part.first);
            const std::int64_t last = std::min(range.last, part.last);
            if (first <= last)
                common.push_back({first, last, first == range.first && last == range.last ? range.rows : -1});
        }
    return common;
}

// A page of a table's tree beneath an interior page: its number and the last row id under it.
struct Child {
    std::uint32_t page;
    std::int64_t last;
};

// The most children an interior page of `pageSize` bytes holds, whatever their keys.
std::size_t childrenPerPage(std::uint32_t pageSize) {
    return (pageSize - 12) / (2 + 4 + 9) + 1;
}

// An interior page of a table's tree over `children` (two at least), in order, the last the right-most.
std::vector<unsigned char> interiorPage(std::uint32_t pageSize, const std::vector<Child>& children) {
    std::vector<unsigned char> page(pageSize, 0);
    page[0] = kTableInterior;
    std::size_t content = pageSize;
    const std::size_t cells = children.size() - 1;
    for (std::size_t i = 0; i < cells; ++i) {
        const std::vector<unsigned char> key = varintBytes(children[i].last);
        content -= 4 + key.size();
        putBigEndian(page, content, children[i].page, 4);
        std::copy(key.begin(), key.end(), page.begin() + static_cast<long>(content + 4));
        putBigEndian(page, 12 + 2 * i, static_cast<std::uint32_t>(content), 2);
    }
    putBigEndian(page, 3, static_cast<std::uint32_t>(cells), 2);
    putBigEndian(page, 5, content == 65536 ? 0 : static_cast<std::uint32_t>(content), 2);
    putBigEndian(page, 8, children.back().page, 4);
    return page;
}

// What a seek from an id found.
struct Landing {
    // The first id of the seek that did not fail.
    std::int64_t probe = 0;
    // The first row at or after it; none when the table has no row there up to the range's end.
    std::optional<std::int64_t> row;
};

class TableScan {
  public:
    // `leafStarts`: where the leaves of the table's tree begin, in order, as far as its pages tell; asked
    // the first time a scan meets a fault.
    using LeafStarts = std::function<const std::vector<std::int64_t>&()>;
    TableScan(sqlite3* db, const std::string& table, LeafStarts leafStarts)
        : leafStarts_(std::move(leafStarts)),
          scan_(db, "SELECT rowid, * FROM " + DamagedLibraryReader::quoted(table) +
                        " WHERE rowid >= ?1 AND rowid <= ?2 ORDER BY rowid"),
          probe_(db, "SELECT rowid FROM " + DamagedLibraryReader::quoted(table) +
                         " WHERE rowid >= ?1 AND rowid <= ?2 ORDER BY rowid LIMIT 1") {}

    bool ready() const { return scan_ && probe_; }
    // Whether the scan stopped at its budget of statements (the ids it did not reach are not covered).
    bool stoppedAtBudget() const { return statements_ >= budget().statements; }

    DamagedLibraryReader::IdRanges read(DamagedLibraryReader::IdRange within,
                                        const DamagedLibraryReader::RowVisitor& visit) {
        covered_.clear();
        const std::int64_t last = within.last;
        std::int64_t from = within.first;
        std::optional<std::int64_t> landed;
        while (from <= last && statements_ < budget().statements) {
            const std::int64_t start = from;
            std::optional<std::int64_t> lastRead;
            const int rc = scanFrom(start, last, visit, lastRead);
            if (rc == SQLITE_DONE) {
                cover(lastRead ? *lastRead + 1 : start, last);
                break;
            }
            if (lastRead) {
                if (*lastRead == last)
                    break;
                from = *lastRead + 1;
            } else if (landed && *landed == start) {
                // The row the seek reached cannot be read itself: it alone is passed over.
                if (start == last)
                    break;
                from = start + 1;
            }
            const auto next = nextReadable(from, last);
            if (!next)
                break;
            if (!next->row) {
                cover(next->probe, last);
                break;
            }
            if (*next->row > next->probe)
                cover(next->probe, *next->row - 1);
            from = *next->row;
            landed = from;
        }
        return covered_;
    }

  private:
    // Ids from `first` to `last` read whole, `rows` rows among them.
    void cover(std::int64_t first, std::int64_t last, std::int64_t rows = 0) {
        if (first > last)
            return;
        if (!covered_.empty() && covered_.back().last != INT64_MAX && covered_.back().last + 1 == first) {
            covered_.back().last = last;
            covered_.back().rows += rows;
        } else {
            covered_.push_back({first, last, rows});
        }
    }

    // The scan's result code: SQLITE_DONE when it read to the end of the range. The ids it went
    // through are covered, but those of rows the visitor found damaged.
    int scanFrom(std::int64_t from, std::int64_t last, const DamagedLibraryReader::RowVisitor& visit,
                 std::optional<std::int64_t>& lastRead) {
        ++statements_;
        sqlite3_stmt* scan = scan_.get();
        sqlite3_reset(scan);
        sqlite3_bind_int64(scan, 1, from);
        sqlite3_bind_int64(scan, 2, last);
        int rc;
        std::int64_t next = from;
        while ((rc = sqlite3_step(scan)) == SQLITE_ROW) {
            const std::int64_t id = sqlite3_column_int64(scan, 0);
            // A damaged tree may give ids out of order: that is a fault like any other.
            if (id < next || id > last) {
                rc = SQLITE_CORRUPT;
                break;
            }
            if (!visit || visit(id, scan))
                cover(next, id, 1);
            else
                cover(next, id - 1);
            lastRead = id;
            if (id == INT64_MAX)
                break;
            next = id + 1;
        }
        sqlite3_reset(scan);
        return rc;
    }

    // The first row at or after `from`; none when the seek fails.
    std::optional<Landing> seek(std::int64_t from, std::int64_t last) {
        ++statements_;
        sqlite3_stmt* probe = probe_.get();
        sqlite3_reset(probe);
        sqlite3_bind_int64(probe, 1, from);
        sqlite3_bind_int64(probe, 2, last);
        const int rc = sqlite3_step(probe);
        std::optional<Landing> landing;
        // A damaged tree may give an id before the one sought: the seek failed.
        if (rc == SQLITE_ROW && sqlite3_column_int64(probe, 0) >= from &&
            sqlite3_column_int64(probe, 0) <= last)
            landing = Landing{from, sqlite3_column_int64(probe, 0)};
        else if (rc == SQLITE_DONE)
            landing = Landing{from, std::nullopt};
        sqlite3_reset(probe);
        return landing;
    }

    // The first seek from `from` on that does not fail: one id at a time, then in growing steps, and
    // between the last failing step and the first that did not, halving.
    std::optional<Landing> nextReadable(std::int64_t from, std::int64_t last) {
        if (const std::vector<std::int64_t>& starts = leafStarts_(); !starts.empty()) {
            // A leaf that cannot be read fails every seek into it, and a seek from where a leaf begins
            // reaches its first row: each leaf past `from` is sought once, none passed over.
            if (auto landing = seek(from, last))
                return landing;
            for (auto start = std::upper_bound(starts.begin(), starts.end(), from);
                 start != starts.end() && *start <= last && statements_ < budget().statements; ++start)
                if (auto landing = seek(*start, last))
                    return landing;
            return std::nullopt;
        }
        // Ids below 1 are not given to rows: the seeks start there.
        std::int64_t id = from < 1 && last >= 1 ? 1 : from;
        for (int n = 0; n < kLinearProbes && statements_ < budget().statements; ++n) {
            if (auto landing = seek(id, last))
                return landing;
            if (id == last)
                return std::nullopt;
            ++id;
        }
        std::int64_t failing = id - 1;
        std::optional<Landing> found;
        for (std::int64_t step = 1; statements_ < budget().statements; step *= 2) {
            const std::int64_t probe = failing > last - step ? last : failing + step;
            found = seek(probe, last);
            if (found)
                break;
            failing = probe;
            if (probe == last || step > INT64_MAX / 2)
                return std::nullopt;
        }
        while (found && found->probe - failing > 1 && statements_ < budget().statements) {
            const std::int64_t middle = failing + (found->probe - failing) / 2;
            if (auto landing = seek(middle, last))
                found = landing;
            else
                failing = middle;
        }
        return found;
    }

    LeafStarts leafStarts_;
    OwnedStatement scan_;
    OwnedStatement probe_;
    int statements_ = 0;
    DamagedLibraryReader::IdRanges covered_;
};

}  // namespace

void DamagedLibraryReader::setStatementBudget(int statements) {
    budget().statements = statements;
}

std::string DamagedLibraryReader::quoted(const std::string& name) {
    std::string text = "\"";
    for (const char c : name) {
        text += c;
        if (c == '"')
            text += '"';
    }
    return text + "\"";
}

DamagedLibraryReader::DamagedLibraryReader(const fs::path& file, const fs::path& lastGoodCopy) : file_(file) {
    std::error_code error;
    if (!fs::is_regular_file(file, error))
        return;
    // Commits still in its write-ahead log are read with it, from a copy in memory.
    const WriteAheadLog log(WriteAheadLog::pathOf(file));
    bool sizeNamedFits = true;
    if (log.empty() && openFile() && readSchema()) {
        pageSize_ = pageSizeOf(db_);
        if (sizeTrusted()) {
            rebuildLostRoots();
            return;
        }
        sizeNamedFits = false;
        Foundation::Log::error("database", "The page size the header of " + file.filename().string() +
                                               " names does not fit its tables; it is read as if its header "
                                               "were lost");
    }
    close();
    // With a log, its own page size is the one to try first (the header as the log left it).
    if (loadImage(log) && (openRemadeHeader(log, log.empty() && sizeNamedFits && hasMagic(image_)) ||
                           (!lastGoodCopy.empty() && openWithFirstPageOf(lastGoodCopy, log)))) {
        rebuildLostRoots();
        return;
    }
    close();
    image_.clear();
}

DamagedLibraryReader::DamagedLibraryReader(const fs::path& file, SoundFile) : file_(file) {
    std::error_code error;
    if (fs::is_regular_file(file, error) && openFile() && readSchema())
        pageSize_ = pageSizeOf(db_);
    else
        close();
}

DamagedLibraryReader::~DamagedLibraryReader() {
    sqlite3_close(db_);
}

bool DamagedLibraryReader::openFile() {
    // Immutable: the file is only read, a journal beside it never rolled back into it.
    const std::string uri = fileUri(file_) + "?immutable=1";
    return sqlite3_open_v2(uri.c_str(), &db_, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr) == SQLITE_OK;
}

bool DamagedLibraryReader::openImage() {
    return sqlite3_open_v2(":memory:", &db_, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK &&
           sqlite3_deserialize(db_, "main", image_.data(), static_cast<sqlite3_int64>(image_.size()),
                               static_cast<sqlite3_int64>(image_.size()),
                               SQLITE_DESERIALIZE_READONLY) == SQLITE_OK &&
           readSchema();
}

void DamagedLibraryReader::close() {
    sqlite3_close(db_);
    db_ = nullptr;
    tables_.clear();
}

bool DamagedLibraryReader::readSchema() {
    tables_.clear();
    // Lenient: a file shorter than its header says is read as far as it goes.
    sqlite3_exec(db_, "PRAGMA writable_schema = ON", nullptr, nullptr, nullptr);
    OwnedStatement schema(db_, "SELECT \"type\", \"name\", \"rootpage\" FROM sqlite_master");
    if (!schema)
        return false;
    int rc;
    while ((rc = sqlite3_step(schema.get())) == SQLITE_ROW) {
        const std::string name = textOf(schema.get(), 1);
        if (textOf(schema.get(), 0) == "table" && name.rfind("sqlite_", 0) != 0)
            tables_.push_back({name, sqlite3_column_int64(schema.get(), 2)});
    }
    return rc == SQLITE_DONE;
}

bool DamagedLibraryReader::sizeTrusted() const {
    const Roots roots = rootsAt(db_, [this](std::int64_t root) { return page(root); });
    // The size the header names where its roots are laid out whole at it; the library's own where most
    // of them are pages of their kind (a root torn or garbled costs its page alone).
    if (roots.mostWhole())
        return true;
    if (pageSize_ != kLibraryPageSize)
        return false;
    if (roots.readable > 0)
        return roots.mostFit();
    // None can be read while they lie within the file (torn to zeros): any other size would read nothing
    // of them either.
    std::error_code error;
    const auto bytes = fs::file_size(file_, error);
    const auto within = [&](const Table& table) {
        return !error && static_cast<std::uintmax_t>(table.rootPage) * pageSize_ <= bytes;
    };
    return std::all_of(tables_.begin(), tables_.end(), within);
}

bool DamagedLibraryReader::loadImage(const WriteAheadLog& log) {
    std::ifstream in(file_, std::ios::binary);
    image_.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    log.applyTo(image_);
    if (image_.size() < 512) {
        image_.clear();
        return false;
    }
    freeList_ = hasMagic(image_) ? bigEndian(&image_[32], 4) : 0;
    return true;
}

bool DamagedLibraryReader::openRemadeHeader(const WriteAheadLog& log, bool namedSizeFirst) {
    // With its magic text overwritten, or its tables not fitting the page size it names, the header's
    // other bytes are not to be trusted either: the library's own page size first, then the one the header
    // names, then the others.
    const std::uint32_t named = namedPageSize(image_.data());
    std::vector<std::uint32_t> sizes;
    if (!namedSizeFirst)
        sizes.push_back(kLibraryPageSize);
    if (validPageSize(named))
        sizes.push_back(named);
    for (const std::uint32_t size : {kLibraryPageSize, 1024u, 2048u, 8192u, 16384u, 32768u, 65536u, 512u})
        if (std::find(sizes.begin(), sizes.end(), size) == sizes.end())
            sizes.push_back(size);
    // With the log's commits laid over it, first the header as they left it (0: not made afresh), where it
    // names the log's page size.
    if (!log.empty() && named == log.pageSize())
        sizes.insert(sizes.begin(), 0);
    const std::vector<unsigned char> header(image_.begin(), image_.begin() + kHeaderSize);
    // The first size at which the list of tables reads and most roots are laid out whole; else the
    // library's own where most are pages of their kind.
    for (const bool whole : {true, false}) {
        for (const std::uint32_t size : sizes) {
            const std::uint32_t at = size != 0 ? size : log.pageSize();
            if (image_.size() < at || (!whole && at != kLibraryPageSize))
                continue;
            if (size != 0)
                writeHeader(image_, size);
            else
                std::copy(header.begin(), header.end(), image_.begin());
            if (openImage()) {
                const Roots roots = rootsAt(db_, [&](std::int64_t root) { return pageOf(image_, at, root); });
                if (whole ? roots.mostWhole() : roots.mostFit()) {
                    headerRemade_ = size != 0;
                    pageSize_ = at;
                    return true;
                }
            }
            close();
        }
    }
    return false;
}

bool DamagedLibraryReader::openWithFirstPageOf(const fs::path& copy, const WriteAheadLog& log) {
    std::ifstream in(copy, std::ios::binary);
    std::vector<unsigned char> first(kHeaderSize);
    if (!in.read(reinterpret_cast<char*>(first.data()), static_cast<std::streamsize>(first.size())))
        return false;
    const std::uint32_t size = namedPageSize(first.data());
    first.resize(size);
    if (!validPageSize(size) || !in.seekg(0) ||
        !in.read(reinterpret_cast<char*>(first.data()), static_cast<std::streamsize>(first.size())) ||
        (!log.empty() && log.pageSize() != size))
        return false;
    if (image_.size() < size)
        image_.resize(size);
    std::copy(first.begin(), first.end(), image_.begin());
    writeHeader(image_, size);
    // The copy's free list is not the file's.
    freeList_ = 0;
    if (openImage() &&
        rootsAt(db_, [&](std::int64_t root) { return pageOf(image_, size, root); }).mostFit()) {
        headerRemade_ = true;
        pageSize_ = size;
        Foundation::Log::info("database", "The tables of " + file_.filename().string() +
                                              " are named by the first page of its last good copy");
        return true;
    }
    close();
    return false;
}

void DamagedLibraryReader::rebuildLostRoots() {
    if (!db_ || !validPageSize(pageSize_))
        return;
    // How each table's records read, and whether its root is lost.
    struct Shape {
        std::size_t columns = 0;
        // The column a row id stands for; -1 without one.
        int alias = -1;
        bool lost = false;
        std::vector<LeafRows> leaves;
        std::vector<std::uint32_t> pages;
    };
    std::vector<Shape> shapes(tables_.size());
    bool anyLost = false;
    for (std::size_t i = 0; i < tables_.size(); ++i) {
        const std::int64_t root = tables_[i].rootPage;
        const std::vector<unsigned char> bytes = page(root);
        shapes[i].lost =
            !isTreePage(bytes, root == 1, {kTableInterior, kTableLeaf}) || !isWholeTreePage(bytes, root == 1);
        anyLost = anyLost || shapes[i].lost;
        OwnedStatement info(db_, "PRAGMA table_info(" + quoted(tables_[i].name) + ")");
        int keys = 0;
        while (info && sqlite3_step(info.get()) == SQLITE_ROW) {
            ++shapes[i].columns;
            if (sqlite3_column_int(info.get(), 5) > 0 && ++keys == 1) {
                std::string type = textOf(info.get(), 2);
                std::transform(type.begin(), type.end(), type.begin(),
                               [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
                shapes[i].alias = type == "INTEGER" ? sqlite3_column_int(info.get(), 0) : -1;
            }
        }
        if (keys != 1)
            shapes[i].alias = -1;
    }
    if (!anyLost)
        return;
    const bool fromFile = image_.empty();
    if (fromFile) {
        std::ifstream in(file_, std::ios::binary);
        image_.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        freeList_ = hasMagic(image_) ? bigEndian(&image_[32], 4) : 0;
    }
    const std::uint32_t pages = static_cast<std::uint32_t>(image_.size() / pageSize_);
    // The roots, and the pages of the free list (a freed leaf still holds the rows it held).
    std::set<std::int64_t> passedOver;
    {
        OwnedStatement roots(db_, "SELECT \"rootpage\" FROM sqlite_master WHERE \"rootpage\" > 0");
        while (roots && sqlite3_step(roots.get()) == SQLITE_ROW)
            passedOver.insert(sqlite3_column_int64(roots.get(), 0));
    }
    for (std::uint32_t trunk = freeList_; trunk != 0 && trunk <= pages && passedOver.insert(trunk).second;) {
        const std::vector<unsigned char> bytes = pageOf(image_, pageSize_, trunk);
        const std::uint32_t count = std::min(bigEndian(&bytes[4], 4), pageSize_ / 4 - 2);
        for (std::uint32_t i = 0; i < count; ++i)
            passedOver.insert(bigEndian(&bytes[8 + 4 * i], 4));
        trunk = bigEndian(&bytes[0], 4);
    }
    // Each leaf laid out whole goes to the one table of fewest columns its records fit, when that is one
    // whose root is lost.
    bool found = false;
    for (std::uint32_t number = 2; number <= pages; ++number) {
        if (passedOver.count(number))
            continue;
        const std::vector<unsigned char> bytes = pageOf(image_, pageSize_, number);
        if (!isTreePage(bytes, false, {kTableLeaf}) || !isWholeTreePage(bytes, false))
            continue;
        const std::optional<LeafRows> rows = leafRowsOf(bytes);
        if (!rows)
            continue;
        std::optional<std::size_t> owner;
        int owners = 0;
        for (std::size_t i = 0; i < shapes.size(); ++i) {
            const Shape& shape = shapes[i];
            const auto alias = static_cast<std::size_t>(shape.alias);
            if (rows->columns > shape.columns ||
                (shape.alias >= 0 && alias < rows->alwaysNull.size() && !rows->alwaysNull[alias]))
                continue;
            if (!owner || shape.columns < shapes[*owner].columns) {
                owner = i;
                owners = 1;
            } else if (shape.columns == shapes[*owner].columns) {
                ++owners;
            }
        }
        if (owner && owners == 1 && shapes[*owner].lost) {
            shapes[*owner].leaves.push_back(*rows);
            shapes[*owner].pages.push_back(number);
            found = true;
        }
    }
    if (!found) {
        if (fromFile)
            image_.clear();
        return;
    }
    // The bytes change: no connection reads them meanwhile.
    sqlite3_close(db_);
    db_ = nullptr;
    image_.resize(std::size_t{pages} * pageSize_);
    for (std::size_t i = 0; i < shapes.size(); ++i) {
        Shape& shape = shapes[i];
        if (shape.leaves.empty())
            continue;
        // In order of id; a leaf whose ids overlap one before it is not taken.
        std::vector<std::size_t> order(shape.leaves.size());
        for (std::size_t n = 0; n < order.size(); ++n)
            order[n] = n;
        std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
            return shape.leaves[a].first < shape.leaves[b].first;
        });
        std::vector<Child> level;
        IdRanges known;
        std::size_t taken = 0;
        for (const std::size_t n : order) {
            const LeafRows& leaf = shape.leaves[n];
            if (!known.empty() && leaf.first <= known.back().last)
                continue;
            level.push_back({shape.pages[n], leaf.last});
            ++taken;
            if (!known.empty() && known.back().last != INT64_MAX && known.back().last + 1 == leaf.first)
                known.back().last = leaf.last;
            else
                known.push_back({leaf.first, leaf.last});
        }
        // Ids below 1 are never given.
        if (known.front().first <= 1)
            known.front().first = INT64_MIN;
        rebuilt_[tables_[i].name] = known;
        const std::size_t root = static_cast<std::size_t>(tables_[i].rootPage);
        if (image_.size() < root * pageSize_)
            image_.resize(root * pageSize_);
        const std::size_t most = childrenPerPage(pageSize_);
        while (level.size() > most) {
            const std::size_t groups = (level.size() + most - 1) / most;
            std::vector<Child> upper;
            for (std::size_t g = 0, from = 0; g < groups; ++g) {
                const std::size_t to = level.size() * (g + 1) / groups;
                const std::vector<unsigned char> bytes = interiorPage(
                    pageSize_,
                    {level.begin() + static_cast<long>(from), level.begin() + static_cast<long>(to)});
                upper.push_back(
                    {static_cast<std::uint32_t>(image_.size() / pageSize_ + 1), level[to - 1].last});
                image_.insert(image_.end(), bytes.begin(), bytes.end());
                from = to;
            }
            level = std::move(upper);
        }
        const std::vector<unsigned char> bytes = level.size() == 1
                                                     ? pageOf(image_, pageSize_, level.front().page)
                                                     : interiorPage(pageSize_, level);
        std::copy(bytes.begin(), bytes.end(), image_.begin() + static_cast<long>((root - 1) * pageSize_));
        Foundation::Log::info("database", "The root of " + tables_[i].name + " in " +
                                              file_.filename().string() + " is lost: it is read over " +
                                              std::to_string(taken) +
                                              " leaves of its tree found among the pages");
    }
    // Read without a log, its size the image's.
    image_[18] = 1;
    image_[19] = 1;
    putBigEndian(image_, 28, static_cast<std::uint32_t>(image_.size() / pageSize_), 4);
    std::copy(image_.begin() + 24, image_.begin() + 28, image_.begin() + 92);
    leafStarts_.clear();
    if (!openImage()) {
        close();
        image_.clear();
        rebuilt_.clear();
    }
}

std::optional<std::int64_t> DamagedLibraryReader::sequenceOf(const std::string& table) const {
    if (!db_)
        return std::nullopt;
    OwnedStatement sequence(db_, "SELECT \"seq\" FROM sqlite_sequence WHERE \"name\" = ?1");
    if (!sequence)
        return std::nullopt;
    sqlite3_bind_text(sequence.get(), 1, table.c_str(), -1, SQLITE_TRANSIENT);
    std::optional<std::int64_t> value;
    int rc;
    while ((rc = sqlite3_step(sequence.get())) == SQLITE_ROW)
        value = std::max<std::int64_t>(value.value_or(INT64_MIN), sqlite3_column_int64(sequence.get(), 0));
    return rc == SQLITE_DONE ? value : std::nullopt;
}

bool DamagedLibraryReader::hasTable(const std::string& table) const {
    return db_ && std::any_of(
                      tables_.begin(), tables_.end(), [&](const Table& t) { return t.name == table; });
}

DamagedLibraryReader::IdRanges DamagedLibraryReader::read(const std::string& table, IdRange within,
                                                          const RowVisitor& row) {
    if (!hasTable(table) || within.first > within.last)
        return {};
    return scan(table, within, row);
}

DamagedLibraryReader::IdRanges DamagedLibraryReader::cover(const std::string& table, IdRange within) {
    if (!hasTable(table) || within.first > within.last)
        return {};
    return scan(table, within, {});
}

DamagedLibraryReader::IdRanges DamagedLibraryReader::scan(const std::string& table, IdRange within,
                                                          const RowVisitor& row) {
    TableScan scan(db_, table,
                   [this, &table]() -> const std::vector<std::int64_t>& { return leafStarts(table); });
    if (!scan.ready())
        return {};
    IdRanges covered = scan.read(within, row);
    if (const auto rebuilt = rebuilt_.find(table); rebuilt != rebuilt_.end())
        // Under a root made afresh, what lay between two leaves apart is not known.
        covered = overlap(covered, rebuilt->second);
    if (scan.stoppedAtBudget()) {
        const IdRanges unknown = complement(covered, within);
        Foundation::Log::error("database",
                               "The reading of " + table + " in " + file_.filename().string() +
                                   " stopped at its budget of statements; ids from " +
                                   std::to_string(unknown.empty() ? within.last : unknown.front().first) +
                                   " on are not known");
    }
    return covered;
}

std::vector<unsigned char> DamagedLibraryReader::page(std::int64_t number) const {
    if (!image_.empty())
        return pageOf(image_, pageSize_, number);
    std::vector<unsigned char> bytes(pageSize_);
    std::ifstream in(file_, std::ios::binary);
    if (number < 1 || !in.seekg(static_cast<std::streamoff>(number - 1) * pageSize_) ||
        !in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size())))
        return {};
    return bytes;
}

const std::vector<std::int64_t>& DamagedLibraryReader::leafStarts(const std::string& table) {
    const auto known = leafStarts_.find(table);
    if (known != leafStarts_.end())
        return known->second;
    std::vector<std::int64_t>& starts = leafStarts_[table];
    const auto found =
        std::find_if(tables_.begin(), tables_.end(), [&](const Table& t) { return t.name == table; });
    if (found == tables_.end() || !validPageSize(pageSize_))
        return starts;
    // Down the interior pages that can be read, from the root: the keys of each tell where its children
    // begin. The leaves all lie at one depth, so below a page whose children are leaves nothing more is
    // read.
    struct Node {
        std::int64_t page;
        std::int64_t first;
    };
    std::vector<Node> pending{{found->rootPage, INT64_MIN}};
    std::set<std::int64_t> seen;
    std::set<std::int64_t> firsts;
    while (!pending.empty()) {
        const Node node = pending.back();
        pending.pop_back();
        if (!seen.insert(node.page).second)
            continue;
        const std::vector<unsigned char> bytes = page(node.page);
        if (!isTreePage(bytes, node.page == 1, {kTableInterior}))
            continue;
        const std::size_t at = node.page == 1 ? kHeaderSize : 0;
        const std::size_t cells = bigEndian(&bytes[at + 3], 2);
        std::vector<Node> children;
        std::int64_t first = node.first;
        for (std::size_t i = 0; i < cells; ++i) {
            const std::size_t cell = bigEndian(&bytes[at + 12 + 2 * i], 2);
            const auto key = cell + 4 < bytes.size() ? varint(bytes, cell + 4) : std::nullopt;
            // Keys out of order: the page is damaged, and tells nothing.
            if (!key || key->first < first || key->first == INT64_MAX) {
                children.clear();
                break;
            }
            children.push_back({static_cast<std::int64_t>(bigEndian(&bytes[cell], 4)), first});
            first = key->first + 1;
        }
        if (children.empty())
            continue;
        children.push_back({static_cast<std::int64_t>(bigEndian(&bytes[at + 8], 4)), first});
        bool leaves = false;
        for (const Node& child : children) {
            firsts.insert(child.first);
            const std::vector<unsigned char> childBytes = page(child.page);
            if (isTreePage(childBytes, false, {kTableLeaf})) {
                leaves = true;
                break;
            }
            if (isTreePage(childBytes, false, {kTableInterior}))
                break;
        }
        for (const Node& child : children) {
            firsts.insert(child.first);
            if (!leaves)
                pending.push_back(child);
        }
    }
    starts.assign(firsts.begin(), firsts.end());
    return starts;
}

std::vector<std::string> DamagedLibraryReader::columnsOf(const std::string& table) const {
    std::vector<std::string> columns;
    if (!hasTable(table))
        return columns;
    OwnedStatement info(db_, "PRAGMA table_info(" + quoted(table) + ")");
    while (info && sqlite3_step(info.get()) == SQLITE_ROW)
        columns.push_back(textOf(info.get(), 1));
    return columns;
}

bool DamagedLibraryReader::attach(sqlite3* db, const std::string& schema) const {
    if (!db_)
        return false;
    // Read as leniently there as here.
    sqlite3_exec(db, "PRAGMA writable_schema = ON", nullptr, nullptr, nullptr);
    OwnedStatement attach(db, "ATTACH ?1 AS " + quoted(schema));
    if (!attach)
        return false;
    const std::string uri = image_.empty() ? fileUri(file_) + "?immutable=1" : std::string(":memory:");
    sqlite3_bind_text(attach.get(), 1, uri.c_str(), -1, SQLITE_TRANSIENT);
    if (sqlite3_step(attach.get()) != SQLITE_DONE)
        return false;
    if (image_.empty())
        return true;
    // The bytes with the header made afresh, shared: neither side writes them.
    auto* bytes = const_cast<unsigned char*>(image_.data());
    return sqlite3_deserialize(db, schema.c_str(), bytes, static_cast<sqlite3_int64>(image_.size()),
                               static_cast<sqlite3_int64>(image_.size()),
                               SQLITE_DESERIALIZE_READONLY) == SQLITE_OK;
}

DamagedLibraryReader::IdRanges DamagedLibraryReader::complement(const IdRanges& ranges, IdRange within) {
    IdRanges left;
    std::int64_t from = within.first;
    bool open = true;
    for (const IdRange& range : ranges) {
        if (!open || range.last < from)
            continue;
        if (range.first > within.last)
            break;
        if (range.first > from)
            left.push_back({from, range.first - 1});
        if (range.last >= within.last) {
            open = false;
            break;
        }
        from = range.last + 1;
    }
    if (open && from <= within.last)
        left.push_back({from, within.last});
    return left;
}

}  // namespace lvt
