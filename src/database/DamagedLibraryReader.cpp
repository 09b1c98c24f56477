#include "database/DamagedLibraryReader.h"

#include <sqlite3.h>

#include <algorithm>
#include <array>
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

// What the roots the list of tables names tell of the page size they are read at.
enum class Roots {
    // Each root that can be read is a page of a tree of its own kind (a table's or an index's), and one
    // at least can be read.
    fit,
    // A root that can be read is not: at a wrong size, pages are read at wrong places.
    misfit,
    // None can be read (torn to zeros, or past the end of a file cut short, or there is none).
    untold,
};

// The roots named in the list of tables of `db`, each page read by `pageAt` (empty when it cannot be);
// `whole`: each laid out whole too.
Roots rootsAt(sqlite3* db, const std::function<std::vector<unsigned char>(std::int64_t)>& pageAt,
              bool whole = false) {
    sqlite3_stmt* roots = nullptr;
    if (sqlite3_prepare_v2(db, "SELECT \"type\", \"rootpage\" FROM sqlite_master WHERE \"rootpage\" > 0", -1,
                           &roots, nullptr) != SQLITE_OK) {
        sqlite3_finalize(roots);
        return Roots::misfit;
    }
    Roots verdict = Roots::untold;
    while (verdict != Roots::misfit && sqlite3_step(roots) == SQLITE_ROW) {
        const auto* type = reinterpret_cast<const char*>(sqlite3_column_text(roots, 0));
        const std::int64_t root = sqlite3_column_int64(roots, 1);
        const std::vector<unsigned char> page = pageAt(root);
        if (page.empty() || std::all_of(page.begin(), page.end(), [](unsigned char b) { return b == 0; }))
            continue;
        const bool index = type && std::string(type) == "index";
        verdict = isTreePage(page, root == 1,
                             index ? std::initializer_list<unsigned char>{kIndexInterior, kIndexLeaf}
                                   : std::initializer_list<unsigned char>{kTableInterior, kTableLeaf}) &&
                          (!whole || isWholeTreePage(page, root == 1))
                      ? Roots::fit
                      : Roots::misfit;
    }
    sqlite3_finalize(roots);
    return verdict;
}

// Whether `file` begins with the magic text of a file of the library.
bool magicOf(const fs::path& file) {
    static const char magic[] = "SQLite format 3";
    std::array<char, sizeof magic> bytes{};
    std::ifstream in(file, std::ios::binary);
    return in.read(bytes.data(), bytes.size()) &&
           std::equal(std::begin(magic), std::end(magic), bytes.begin());
}

bool validPageSize(std::uint32_t size) {
    return size >= 512 && size <= 65536 && (size & (size - 1)) == 0;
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

DamagedLibraryReader::DamagedLibraryReader(const fs::path& file) : file_(file) {
    std::error_code error;
    if (!fs::is_regular_file(file, error))
        return;
    // Commits still in its write-ahead log are read with it, from a copy in memory.
    const WriteAheadLog log(WriteAheadLog::pathOf(file));
    // Immutable: the file is only read, a journal beside it never rolled back into it.
    const std::string uri = fileUri(file) + "?immutable=1";
    bool sizeNamedFits = true;
    if (log.empty() &&
        sqlite3_open_v2(uri.c_str(), &db_, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr) == SQLITE_OK &&
        readSchema()) {
        OwnedStatement size(db_, "PRAGMA page_size");
        if (size && sqlite3_step(size.get()) == SQLITE_ROW)
            pageSize_ = static_cast<std::uint32_t>(sqlite3_column_int64(size.get(), 0));
        if (sizeTrusted())
            return;
        sizeNamedFits = false;
        Foundation::Log::error("database", "The page size the header of " + file.filename().string() +
                                               " names does not fit its tables; it is read as if its header "
                                               "were lost");
    }
    sqlite3_close(db_);
    db_ = nullptr;
    tables_.clear();
    // With a log, its own page size is the one to try first (the header as the log left it).
    openRemadeHeader(file, log, log.empty() && sizeNamedFits && magicOf(file));
}

DamagedLibraryReader::~DamagedLibraryReader() {
    sqlite3_close(db_);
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
    // Every file of the library is made at its own size: another one is tried only after it. At a wrong
    // size the roots may still read as pages of their kind (a larger one begins where a page of the
    // library's own size does).
    if (pageSize_ != kLibraryPageSize)
        return false;
    // A size whose roots can all be read is trusted; one under which none can be while they lie within
    // the file (torn to zeros) too, as any other size would read nothing of them either.
    switch (rootsAt(db_, [this](std::int64_t root) { return page(root); })) {
        case Roots::fit:
            return true;
        case Roots::misfit:
            return false;
        case Roots::untold:
            break;
    }
    std::error_code error;
    const auto bytes = fs::file_size(file_, error);
    const auto within = [&](const Table& table) {
        return !error && static_cast<std::uintmax_t>(table.rootPage) * pageSize_ <= bytes;
    };
    return validPageSize(pageSize_) && std::all_of(tables_.begin(), tables_.end(), within);
}

bool DamagedLibraryReader::openRemadeHeader(const fs::path& file, const WriteAheadLog& log,
                                            bool namedSizeFirst) {
    std::ifstream in(file, std::ios::binary);
    image_.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    log.applyTo(image_);
    if (image_.size() < 512) {
        image_.clear();
        return false;
    }
    // With its magic text overwritten, or its tables not fitting the page size it names, the header's
    // other bytes are not to be trusted either: the library's own page size first, then the one the header
    // names, then the others.
    const std::uint32_t field = std::uint32_t{image_[16]} << 8 | image_[17];
    const std::uint32_t named = field == 1 ? 65536 : field;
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
    // The first size at which the list of tables reads and every root is a page of a tree of its kind.
    for (const std::uint32_t size : sizes) {
        if (image_.size() < size)
            continue;
        const std::uint32_t at = size != 0 ? size : log.pageSize();
        if (size != 0)
            writeHeader(image_, size);
        if (sqlite3_open_v2(":memory:", &db_, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK &&
            sqlite3_deserialize(db_, "main", image_.data(), static_cast<sqlite3_int64>(image_.size()),
                                static_cast<sqlite3_int64>(image_.size()),
                                SQLITE_DESERIALIZE_READONLY) == SQLITE_OK &&
            readSchema() &&
            // A root torn in part leaves the library's own size taken; another is taken only where its
            // roots are laid out whole.
            rootsAt(
                db_, [&](std::int64_t root) { return pageOf(image_, at, root); }, at != kLibraryPageSize) ==
                Roots::fit) {
            headerRemade_ = size != 0;
            pageSize_ = at;
            return true;
        }
        sqlite3_close(db_);
        db_ = nullptr;
    }
    tables_.clear();
    image_.clear();
    return false;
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
