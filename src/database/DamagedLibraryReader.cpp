#include "database/DamagedLibraryReader.h"

#include <sqlite3.h>

#include <algorithm>
#include <cctype>
#include <climits>
#include <fstream>
#include <functional>
#include <initializer_list>
#include <iterator>
#include <set>
#include <span>
#include <utility>

#include "database/DatabaseFileFormat.h"
#include "database/LeafScan.h"
#include "database/TreePage.h"
#include "database/WriteAheadLog.h"
#include "foundation/Log.h"
#include "foundation/ProcessReset.h"

namespace lvt {

namespace fs = std::filesystem;

namespace {

using Format = DatabaseFileFormat;

struct Budget {
    int statements = DamagedLibraryReader::kStatementBudget;
};

// A reader's connections are its own, used on one thread at a time: SQLite takes no lock of its own on
// each call (a row's every column read took one).
constexpr int kOpenFlags = SQLITE_OPEN_NOMUTEX;

// Opens `bytes` (which must outlive it, unchanged) on `db` as `schema`, read only, its pages read in place
// rather than copied into SQLite's cache one by one.
bool deserialized(sqlite3* db, const char* schema, const std::vector<unsigned char>& bytes) {
    const auto size = static_cast<sqlite3_int64>(bytes.size());
    if (sqlite3_deserialize(db, schema, const_cast<unsigned char*>(bytes.data()), size, size,
                            SQLITE_DESERIALIZE_READONLY) != SQLITE_OK)
        return false;
    sqlite3_exec(db, ("PRAGMA " + LeafScan::quoted(schema) + ".mmap_size = " + std::to_string(size)).c_str(),
                 nullptr, nullptr, nullptr);
    return true;
}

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

// Page `page` of `image` read in pages of `pageSize` bytes; empty past its end.
std::span<const unsigned char> pageOf(const std::vector<unsigned char>& image, std::uint32_t pageSize,
                                      std::int64_t page) {
    const std::size_t start = static_cast<std::size_t>(page - 1) * pageSize;
    if (page < 1 || start + pageSize > image.size())
        return {};
    return {&image[start], pageSize};
}

std::vector<unsigned char> copyOf(std::span<const unsigned char> bytes) {
    return {bytes.begin(), bytes.end()};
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
            const TreePage tree(page, root == 1);
            if (!(index ? tree.isOf({TreePage::indexInterior, TreePage::indexLeaf})
                        : tree.isOf({TreePage::tableInterior, TreePage::tableLeaf})))
                continue;
            ++counted.fit;
            if (tree.isWhole())
                ++counted.whole;
        }
    }
    sqlite3_finalize(roots);
    return counted;
}

// The page size SQLite reads the file open on `db` at.
std::uint32_t pageSizeOf(sqlite3* db) {
    OwnedStatement size(db, "PRAGMA page_size");
    return size && sqlite3_step(size.get()) == SQLITE_ROW
               ? static_cast<std::uint32_t>(sqlite3_column_int64(size.get(), 0))
               : 0;
}

// Whether `page` is a page of a tree of one of `kinds` laid out whole.
bool isWholeTreePage(std::span<const unsigned char> page, bool first,
                     std::initializer_list<TreePage::Kind> kinds) {
    const TreePage tree(page, first);
    return tree.isOf(kinds) && tree.isWhole();
}

// The page size at which the most pages of `image` past the first are pages of a tree laid out whole (at a
// wrong size none is, whatever its roots): 0 when none is at any size, or two sizes tie.
std::uint32_t pageSizeShownBy(const std::vector<unsigned char>& image) {
    std::uint32_t shown = 0;
    std::size_t most = 0;
    bool tie = false;
    for (const std::uint32_t size : Format::kPageSizes) {
        std::size_t whole = 0;
        for (std::size_t start = size; start + size <= image.size(); start += size)
            whole += isWholeTreePage(
                {&image[start], size}, false,
                {TreePage::tableLeaf, TreePage::tableInterior, TreePage::indexLeaf, TreePage::indexInterior});
        if (whole > most) {
            shown = size;
            most = whole;
            tie = false;
        } else if (whole == most && whole > 0) {
            tie = true;
        }
    }
    return tie ? 0 : shown;
}

// A leaf of a table's tree: the ids of its rows, and those known to lie beneath it alone (those its tree
// tells of a leaf it reaches, its own first to last for a leaf found among the pages).
struct Leaf {
    std::uint32_t page;
    std::int64_t first;
    std::int64_t last;
    std::int64_t from;
    std::int64_t to;
};

// A table's tree planted afresh in `image` over `leaves` (in order of id, one overlapping another before it
// left out), its root at page `root`, the interior pages it needs past the image's end: the ranges of ids
// they tell of, those between two leaves apart not known.
DamagedLibraryReader::IdRanges plantTree(std::vector<unsigned char>& image, std::uint32_t pageSize,
                                         std::uint32_t root, std::vector<Leaf> leaves) {
    std::sort(leaves.begin(), leaves.end(), [](const Leaf& a, const Leaf& b) { return a.first < b.first; });
    std::vector<TreePage::Child> level;
    DamagedLibraryReader::IdRanges known;
    for (const Leaf& leaf : leaves) {
        // One whose ids overlap one before it is not taken.
        if (!level.empty() && (leaf.first <= level.back().last || leaf.from <= known.back().last))
            continue;
        level.push_back({leaf.page, leaf.first, leaf.last});
        if (!known.empty() && known.back().last != INT64_MAX && known.back().last + 1 == leaf.from)
            known.back().last = leaf.to;
        else
            known.push_back({leaf.from, leaf.to});
    }
    // Ids below 1 are never given.
    if (known.front().first <= 1)
        known.front().first = INT64_MIN;
    if (image.size() < std::size_t{root} * pageSize)
        image.resize(std::size_t{root} * pageSize);
    const std::size_t most = TreePage::childrenPerPage(pageSize);
    while (level.size() > most) {
        const std::size_t groups = (level.size() + most - 1) / most;
        std::vector<TreePage::Child> upper;
        for (std::size_t g = 0, from = 0; g < groups; ++g) {
            const std::size_t to = level.size() * (g + 1) / groups;
            const std::vector<unsigned char> bytes = TreePage::interior(
                pageSize, {level.begin() + static_cast<long>(from), level.begin() + static_cast<long>(to)});
            upper.push_back({static_cast<std::uint32_t>(image.size() / pageSize + 1), level[from].first,
                             level[to - 1].last});
            image.insert(image.end(), bytes.begin(), bytes.end());
            from = to;
        }
        level = std::move(upper);
    }
    const std::size_t at = std::size_t{root - 1} * pageSize;
    if (level.size() == 1) {
        const std::size_t leaf = std::size_t{level.front().page - 1} * pageSize;
        std::copy_n(image.begin() + static_cast<long>(leaf), pageSize, image.begin() + static_cast<long>(at));
    } else {
        const std::vector<unsigned char> bytes = TreePage::interior(pageSize, level);
        std::copy(bytes.begin(), bytes.end(), image.begin() + static_cast<long>(at));
    }
    return known;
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

}  // namespace

void DamagedLibraryReader::setStatementBudget(int statements) {
    budget().statements = statements;
}

std::string DamagedLibraryReader::quoted(const std::string& name) {
    return LeafScan::quoted(name);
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
            if (image_.empty())
                readFileFromMemory();
            mendLeaves();
            return;
        }
        sizeNamedFits = false;
        Foundation::Log::error("database", "The page size the header of " + file.filename().string() +
                                               " names does not fit its tables; it is read as if its header "
                                               "were lost");
    }
    close();
    // With a log, its own page size is the one to try first (the header as the log left it).
    if (loadImage(log) && (openRemadeHeader(log, log.empty() && sizeNamedFits && Format::hasMagic(image_)) ||
                           (!lastGoodCopy.empty() && openWithFirstPageOf(lastGoodCopy, log)))) {
        rebuildLostRoots();
        mendLeaves();
        return;
    }
    close();
    image_.clear();
}

DamagedLibraryReader::DamagedLibraryReader(const fs::path& file, SoundFile) : file_(file), sound_(true) {
    std::error_code error;
    if (fs::is_regular_file(file, error) && openFile() && readSchema())
        pageSize_ = pageSizeOf(db_);
    else
        close();
}

DamagedLibraryReader::~DamagedLibraryReader() {
    closeConnection();
}

void DamagedLibraryReader::readFileFromMemory() {
    const std::vector<unsigned char>& bytes = fileBytes();
    sqlite3* memory = nullptr;
    // The same bytes as the file's, read once already: no more reads of the file, one a page. Read as
    // leniently, its list of tables read whole before the file's connection is let go.
    const auto listsTables = [&memory] {
        sqlite3_exec(memory, "PRAGMA writable_schema = ON", nullptr, nullptr, nullptr);
        OwnedStatement schema(memory, "SELECT \"type\", \"name\", \"rootpage\" FROM sqlite_master");
        int rc = SQLITE_DONE;
        while (schema && (rc = sqlite3_step(schema.get())) == SQLITE_ROW) {
        }
        return schema && rc == SQLITE_DONE;
    };
    if (!bytes.empty() &&
        sqlite3_open_v2(":memory:", &memory, kOpenFlags | SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK &&
        deserialized(memory, "main", bytes) && listsTables()) {
        closeConnection();
        db_ = memory;
        fileInMemory_ = true;
        return;
    }
    sqlite3_close(memory);
}

void DamagedLibraryReader::closeConnection() {
    // Their statements first: a connection with one left open is not closed.
    scans_.clear();
    sqlite3_close(db_);
    db_ = nullptr;
    fileInMemory_ = false;
}

bool DamagedLibraryReader::openFile() {
    // Immutable: the file is only read, a journal beside it never rolled back into it.
    const std::string uri = fileUri(file_) + "?immutable=1";
    return sqlite3_open_v2(uri.c_str(), &db_, kOpenFlags | SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr) ==
           SQLITE_OK;
}

bool DamagedLibraryReader::openImage() {
    return sqlite3_open_v2(":memory:", &db_, kOpenFlags | SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK &&
           deserialized(db_, "main", image_) && readSchema();
}

void DamagedLibraryReader::close() {
    closeConnection();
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
    const Roots roots =
        rootsAt(db_, [this](std::int64_t root) { return copyOf(pageAt(static_cast<std::uint32_t>(root))); });
    // The size the header names where its roots are laid out whole at it; else where the pages show it
    // (roots torn or garbled side by side tell nothing); the library's own where most roots are pages of
    // their kind (a root torn or garbled costs its page alone).
    if (roots.mostWhole())
        return true;
    if (const std::uint32_t shown = pageSizeShownBy(fileBytes()); shown != 0)
        return shown == pageSize_;
    if (pageSize_ != Format::kLibraryPageSize)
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

const std::vector<unsigned char>& DamagedLibraryReader::fileBytes() const {
    if (!fileRead_) {
        fileRead_ = true;
        // Through SQLite's own handle of the file: a descriptor of the file opened and closed here would
        // give up every lock the process holds on it (the check's among them), SQLite's never does.
        sqlite3* db = image_.empty() && !fileInMemory_ ? db_ : nullptr;
        const bool own = db == nullptr;
        const std::string uri = fileUri(file_) + "?immutable=1";
        if (own && sqlite3_open_v2(uri.c_str(), &db, kOpenFlags | SQLITE_OPEN_READONLY | SQLITE_OPEN_URI,
                                   nullptr) != SQLITE_OK)
            db = nullptr;
        sqlite3_file* handle = nullptr;
        sqlite3_int64 size = 0;
        if (db && sqlite3_file_control(db, "main", SQLITE_FCNTL_FILE_POINTER, &handle) == SQLITE_OK &&
            handle && handle->pMethods && handle->pMethods->xFileSize(handle, &size) == SQLITE_OK &&
            size > 0) {
            fileCopy_.resize(static_cast<std::size_t>(size));
            if (handle->pMethods->xRead(handle, fileCopy_.data(), static_cast<int>(size), 0) != SQLITE_OK)
                fileCopy_.clear();
        }
        if (own)
            sqlite3_close(db);
    }
    return fileCopy_;
}

std::span<const unsigned char> DamagedLibraryReader::pageAt(std::uint32_t number) const {
    if (sound_ && image_.empty())
        return soundPageAt(number);
    return pageOf(image_.empty() ? fileBytes() : image_, pageSize_, number);
}

sqlite3_file* DamagedLibraryReader::fileHandle() const {
    sqlite3_file* handle = nullptr;
    return db_ && sqlite3_file_control(db_, "main", SQLITE_FCNTL_FILE_POINTER, &handle) == SQLITE_OK &&
                   handle && handle->pMethods
               ? handle
               : nullptr;
}

std::span<const unsigned char> DamagedLibraryReader::soundPageAt(std::uint32_t number) const {
    if (number < 1 || number > pages())
        return {};
    const auto [at, fresh] = soundPages_.try_emplace(number);
    std::vector<unsigned char>& bytes = at->second;
    if (fresh) {
        // Through SQLite's own handle of the file, as the file read whole is.
        sqlite3_file* handle = fileHandle();
        bytes.resize(pageSize_);
        if (!handle ||
            handle->pMethods->xRead(handle, bytes.data(), static_cast<int>(pageSize_),
                                    static_cast<sqlite3_int64>(number - 1) * pageSize_) != SQLITE_OK)
            bytes.clear();
    }
    if (bytes.empty())
        return {};
    return {bytes.data(), bytes.size()};
}

std::uint32_t DamagedLibraryReader::pages() const {
    if (sound_ && image_.empty() && Format::validPageSize(pageSize_)) {
        if (!soundSize_) {
            sqlite3_file* handle = fileHandle();
            sqlite3_int64 size = 0;
            soundSize_ =
                handle && handle->pMethods->xFileSize(handle, &size) == SQLITE_OK && size > 0 ? size : 0;
        }
        return static_cast<std::uint32_t>(*soundSize_ / pageSize_);
    }
    return Format::validPageSize(pageSize_)
               ? static_cast<std::uint32_t>((image_.empty() ? fileBytes() : image_).size() / pageSize_)
               : 0;
}

bool DamagedLibraryReader::loadImage(const WriteAheadLog& log) {
    image_ = fileBytes();
    log.applyTo(image_);
    if (image_.size() < 512) {
        image_.clear();
        return false;
    }
    freeList_ = Format::hasMagic(image_) ? Format::bigEndian(&image_[32]) : 0;
    return true;
}

bool DamagedLibraryReader::openRemadeHeader(const WriteAheadLog& log, bool namedSizeFirst) {
    // With its magic text overwritten, or its tables not fitting the page size it names, the header's
    // other bytes are not to be trusted either: the size the pages show first, then the library's own,
    // then the one the header names, then the others.
    const std::uint32_t shown = pageSizeShownBy(image_);
    const std::uint32_t named = Format::namedPageSize(image_.data());
    std::vector<std::uint32_t> sizes;
    if (shown != 0)
        sizes.push_back(shown);
    if (!namedSizeFirst)
        sizes.push_back(Format::kLibraryPageSize);
    if (Format::validPageSize(named))
        sizes.push_back(named);
    for (const std::uint32_t size : Format::kPageSizes)
        if (std::find(sizes.begin(), sizes.end(), size) == sizes.end())
            sizes.push_back(size);
    // With the log's commits laid over it, first the header as they left it (0: not made afresh), where it
    // names the log's page size.
    if (!log.empty() && named == log.pageSize())
        sizes.insert(sizes.begin(), 0);
    const std::vector<unsigned char> header(image_.begin(), image_.begin() + Format::kHeaderSize);
    // The first size at which the list of tables reads and most roots are laid out whole, or the pages
    // show; else the library's own where most roots are pages of their kind.
    for (const bool whole : {true, false}) {
        for (const std::uint32_t size : sizes) {
            const std::uint32_t at = size != 0 ? size : log.pageSize();
            if (image_.size() < at || (!whole && at != Format::kLibraryPageSize))
                continue;
            if (size != 0)
                Format::writeHeader(image_, size);
            else
                std::copy(header.begin(), header.end(), image_.begin());
            if (openImage()) {
                const Roots roots =
                    rootsAt(db_, [&](std::int64_t root) { return copyOf(pageOf(image_, at, root)); });
                if (whole ? roots.mostWhole() || at == shown : roots.mostFit()) {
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
    std::vector<unsigned char> first(Format::kHeaderSize);
    if (!in.read(reinterpret_cast<char*>(first.data()), static_cast<std::streamsize>(first.size())))
        return false;
    const std::uint32_t size = Format::namedPageSize(first.data());
    first.resize(size);
    if (!Format::validPageSize(size) || !in.seekg(0) ||
        !in.read(reinterpret_cast<char*>(first.data()), static_cast<std::streamsize>(first.size())) ||
        (!log.empty() && log.pageSize() != size))
        return false;
    if (image_.size() < size)
        image_.resize(size);
    const std::uint32_t shown = pageSizeShownBy(image_);
    std::copy(first.begin(), first.end(), image_.begin());
    Format::writeHeader(image_, size);
    // The copy's free list is not the file's.
    freeList_ = 0;
    if (openImage() && (size == shown || rootsAt(db_, [&](std::int64_t root) {
                                             return copyOf(pageOf(image_, size, root));
                                         }).mostFit())) {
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
    if (!db_ || !Format::validPageSize(pageSize_))
        return;
    const bool fromFile = image_.empty();
    const std::uint32_t pages = this->pages();
    const auto pageAt = [this](std::uint32_t number) { return this->pageAt(number); };
    // Every table's tree (SQLite's own included) walked: the leaves reached belong to it; those of a tree
    // that cannot be walked whole are read, with those of its leaves found among the pages, under a root
    // made afresh.
    struct Tree {
        std::string name;
        std::uint32_t root = 0;
        LeafScan::Walk walk;
    };
    std::vector<Tree> trees;
    // The roots, the leaves reached and the pages of the free list (a freed leaf still holds the rows it
    // held): no leaf found among the pages.
    std::set<std::uint32_t> passedOver;
    std::vector<std::uint32_t> indexRoots;
    {
        OwnedStatement roots(
            db_, "SELECT \"type\", \"name\", \"rootpage\" FROM sqlite_master WHERE \"rootpage\" > 0");
        while (roots && sqlite3_step(roots.get()) == SQLITE_ROW) {
            const auto root = static_cast<std::uint32_t>(sqlite3_column_int64(roots.get(), 2));
            passedOver.insert(root);
            if (textOf(roots.get(), 0) != "table") {
                indexRoots.push_back(root);
                continue;
            }
            trees.push_back({textOf(roots.get(), 1), root, LeafScan::walk(root, pages, pageAt)});
            for (const TreePage::Child& leaf : trees.back().walk.leaves)
                passedOver.insert(leaf.page);
        }
    }
    // How each table's records read, and whether its tree can be walked.
    struct Shape {
        std::size_t columns = 0;
        // The column a row id stands for; -1 without one.
        int alias = -1;
        bool lost = false;
        // The leaves its tree reaches, and those found among the pages.
        std::vector<TreePage::Child> reached;
        std::vector<Leaf> found;
    };
    // The tables, and SQLite's counter of row ids (whose leaf tells up to which id rows were given).
    std::vector<Table> owners = tables_;
    for (const Tree& tree : trees)
        if (tree.name == "sqlite_sequence")
            owners.push_back({tree.name, tree.root});
    std::vector<Shape> shapes(owners.size());
    bool anyLost = false;
    for (std::size_t i = 0; i < owners.size(); ++i) {
        const auto tree =
            std::find_if(trees.begin(), trees.end(), [&](const Tree& t) { return t.name == owners[i].name; });
        shapes[i].lost = tree == trees.end() || !tree->walk.walked;
        if (shapes[i].lost && tree != trees.end())
            shapes[i].reached = tree->walk.leaves;
        anyLost = anyLost || shapes[i].lost;
        OwnedStatement info(db_, "PRAGMA table_info(" + quoted(owners[i].name) + ")");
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
    if (fromFile) {
        image_ = fileBytes();
        freeList_ = Format::hasMagic(image_) ? Format::bigEndian(&image_[32]) : 0;
    }
    std::set<std::uint32_t> freePages;
    for (std::uint32_t trunk = freeList_; trunk != 0 && trunk <= pages && passedOver.insert(trunk).second;) {
        const std::span<const unsigned char> bytes = pageAt(trunk);
        const std::uint32_t count = std::min(Format::bigEndian(&bytes[4]), pageSize_ / 4 - 2);
        for (std::uint32_t i = 0; i < count; ++i)
            passedOver.insert(Format::bigEndian(&bytes[8 + 4 * i]));
        freePages.insert(trunk);
        for (std::uint32_t i = 0; i < count; ++i)
            freePages.insert(Format::bigEndian(&bytes[8 + 4 * i]));
        trunk = Format::bigEndian(&bytes[0]);
    }
    // Each leaf laid out whole that no tree reaches goes to the one table of fewest columns its records
    // fit among those whose trees cannot be walked (every leaf of the others is reached).
    for (std::uint32_t number = 2; number <= pages; ++number) {
        if (passedOver.count(number) || !isWholeTreePage(pageAt(number), false, {TreePage::tableLeaf}))
            continue;
        const std::optional<TreePage::LeafRows> rows = TreePage(pageAt(number), false).leafRows();
        if (!rows)
            continue;
        std::optional<std::size_t> owner;
        int owners = 0;
        for (std::size_t i = 0; i < shapes.size(); ++i) {
            const Shape& shape = shapes[i];
            const auto alias = static_cast<std::size_t>(shape.alias);
            // Records whose first column is always NULL are those of a table whose row id it stands for.
            if (!shape.lost || rows->columns > shape.columns ||
                (shape.alias >= 0 && alias < rows->alwaysNull.size() && !rows->alwaysNull[alias]) ||
                (shape.alias < 0 && !rows->alwaysNull.empty() && rows->alwaysNull[0]))
                continue;
            if (!owner || shape.columns < shapes[*owner].columns) {
                owner = i;
                owners = 1;
            } else if (shape.columns == shapes[*owner].columns) {
                ++owners;
            }
        }
        if (owner && owners == 1)
            shapes[*owner].found.push_back({number, rows->first, rows->last, rows->first, rows->last});
    }
    // Each lost table's leaves: those its tree reaches, and those found whose ids lie apart from theirs.
    std::vector<std::vector<Leaf>> leavesOf(shapes.size());
    bool any = false;
    for (std::size_t i = 0; i < shapes.size(); ++i) {
        std::vector<Leaf>& leaves = leavesOf[i];
        for (const TreePage::Child& reached : shapes[i].reached) {
            const auto rows = isWholeTreePage(pageAt(reached.page), false, {TreePage::tableLeaf})
                                  ? TreePage(pageAt(reached.page), false).leafRows()
                                  : std::nullopt;
            if (rows)
                leaves.push_back({reached.page, rows->first, rows->last, reached.first, reached.last});
        }
        for (const Leaf& leaf : shapes[i].found)
            if (std::none_of(leaves.begin(), leaves.end(), [&](const Leaf& taken) {
                    return leaf.first <= taken.to && taken.from <= leaf.last;
                }))
                leaves.push_back(leaf);
        any = any || !leaves.empty();
    }
    if (!any) {
        if (fromFile)
            image_.clear();
        return;
    }
    // Where every page is one whose part is known, no row lay on a page not read: the ids between and past
    // the leaves of a tree made afresh were never given, or are gone with their rows.
    std::set<std::uint32_t> known = freePages;
    std::vector<LeafScan::Walk> walks{LeafScan::walk(1, pages, pageAt)};
    for (const Tree& tree : trees) {
        known.insert(tree.root);
        walks.push_back(tree.walk);
    }
    known.insert(indexRoots.begin(), indexRoots.end());
    std::vector<std::uint32_t> found;
    for (const Shape& shape : shapes)
        for (const Leaf& leaf : shape.found)
            found.push_back(leaf.page);
    const bool everyPageTold = LeafScan::everyPageTold(pages, pageAt, known, walks, indexRoots, found);
    // The bytes change: no connection reads them meanwhile.
    closeConnection();
    image_.resize(std::size_t{pages} * pageSize_);
    for (std::size_t i = 0; i < shapes.size(); ++i) {
        if (leavesOf[i].empty())
            continue;
        rebuilt_[owners[i].name] =
            plantTree(image_, pageSize_, static_cast<std::uint32_t>(owners[i].rootPage), leavesOf[i]);
        if (everyPageTold)
            rebuilt_[owners[i].name] = {kEveryId};
        Foundation::Log::info(
            "database", "The tree of " + owners[i].name + " in " + file_.filename().string() +
                            " cannot be walked: it is read over " + std::to_string(leavesOf[i].size()) +
                            " leaves, " + std::to_string(shapes[i].reached.size()) + " of them reached");
    }
    reopenImage();
}

void DamagedLibraryReader::reopenImage() {
    Format::readWithoutLog(image_, static_cast<std::uint32_t>(image_.size() / pageSize_));
    scans_.clear();
    if (!openImage()) {
        close();
        image_.clear();
        rebuilt_.clear();
        mended_.clear();
        mendedCells_.clear();
    }
}

void DamagedLibraryReader::mendLeaves() {
    if (!db_ || !Format::validPageSize(pageSize_))
        return;
    const std::uint32_t pages = this->pages();
    const auto pageAt = [this](std::uint32_t number) { return this->pageAt(number); };
    // The pages laid out afresh, by number.
    std::map<std::uint32_t, std::vector<unsigned char>> laidOut;
    for (const Table& table : tables_) {
        const TreePage::RecordFit fit = LeafScan::recordFit(db_, table.name);
        // Its leaves as its reading finds them (kept for the readings that follow where none is mended).
        LeafScan& leaves = scanOf(table);
        for (std::size_t i = 0; i < leaves.leafCount(); ++i) {
            const TreePage::Child leaf = leaves.leaf(i);
            if (leaf.page < 1 || leaf.page > pages || laidOut.count(leaf.page) || leaves.laidOut(i))
                continue;
            const std::span<const unsigned char> bytes = pageAt(leaf.page);
            const TreePage page(bytes, leaf.page == 1);
            const TreePage::CellReading reading = page.cellsOneByOne(leaf.first, leaf.last, fit);
            if (reading.cells.empty())
                continue;
            auto fresh = TreePage::leaf(bytes, leaf.page == 1, reading.cells);
            if (!fresh)
                continue;
            IdRanges unknown;
            for (const auto& [first, last] : reading.unknown)
                unknown.push_back({first, last});
            mended_[table.name][leaf.page] = complement(unknown, {leaf.first, leaf.last});
            mendedCells_[table.name][leaf.page] =
                reading.held ? static_cast<std::int64_t>(*reading.held) : -1;
            laidOut[leaf.page] = std::move(*fresh);
            Foundation::Log::info("database",
                                  "A damaged leaf of " + table.name + " in " + file_.filename().string() +
                                      " is read cell by cell: " + std::to_string(reading.cells.size()) +
                                      " cells whole of " +
                                      (reading.held ? std::to_string(*reading.held) : "a number not known"));
        }
    }
    if (laidOut.empty())
        return;
    // Read from memory, with those pages laid out afresh: no connection reads the bytes meanwhile.
    if (image_.empty())
        image_ = fileBytes();
    closeConnection();
    for (const auto& [number, bytes] : laidOut)
        std::copy(bytes.begin(), bytes.end(),
                  image_.begin() + static_cast<long>(std::size_t{number - 1} * pageSize_));
    reopenImage();
}

std::optional<std::int64_t> DamagedLibraryReader::highestIdShown(const std::string& table) {
    const auto found =
        std::find_if(tables_.begin(), tables_.end(), [&](const Table& t) { return t.name == table; });
    if (found == tables_.end() || !Format::validPageSize(pageSize_))
        return sequenceOf(table);
    std::optional<std::int64_t> highest = sequenceOf(table);
    const auto raise = [&](std::int64_t id) { highest = std::max(highest.value_or(id), id); };
    if (sound_) {
        // Read as SQLite reads it: its rows tell.
        OwnedStatement last(db_, "SELECT max(rowid) FROM " + quoted(table));
        if (last && sqlite3_step(last.get()) == SQLITE_ROW &&
            sqlite3_column_type(last.get(), 0) != SQLITE_NULL)
            raise(sqlite3_column_int64(last.get(), 0));
        return highest;
    }
    if (const auto shown = scanOf(*found).highestIdShown())
        raise(*shown);
    return highest;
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
                                                          const RowVisitor& row, Leaves which) {
    if (!hasTable(table) || within.first > within.last)
        return {};
    return scan(table, within, row, which);
}

DamagedLibraryReader::IdRanges DamagedLibraryReader::cover(const std::string& table, IdRange within) {
    if (!hasTable(table) || within.first > within.last)
        return {};
    return scan(table, within, {}, Leaves::whole);
}

std::optional<DamagedLibraryReader::LaidOut> DamagedLibraryReader::laidOut(const std::string& table,
                                                                           IdRange within) {
    const auto found =
        std::find_if(tables_.begin(), tables_.end(), [&](const Table& t) { return t.name == table; });
    if (found == tables_.end() || !Format::validPageSize(pageSize_) || within.first > within.last ||
        rebuilt_.count(table))
        return std::nullopt;
    LeafScan& leaves = scanOf(*found);
    if (leaves.fitOfRow().empty())
        return std::nullopt;
    int statements = sound_ ? INT_MAX : budget().statements;
    LaidOut laid;
    laid.ranges = leaves.laidOut(within, laid.ids, statements);
    if (statements <= 0)
        return std::nullopt;
    laid.fitOfRow = leaves.fitOfRow();
    return laid;
}

DamagedLibraryReader::IdRanges DamagedLibraryReader::scan(const std::string& table, IdRange within,
                                                          const RowVisitor& row, Leaves which) {
    const auto found =
        std::find_if(tables_.begin(), tables_.end(), [&](const Table& t) { return t.name == table; });
    if (found == tables_.end() || !Format::validPageSize(pageSize_))
        return {};
    LeafScan& leaves = scanOf(*found);
    // A file read as SQLite reads it is not damaged: its reading is not bounded.
    int statements = sound_ ? INT_MAX : budget().statements;
    IdRanges covered = leaves.read(within, row, which, statements);
    if (const auto rebuilt = rebuilt_.find(table); rebuilt != rebuilt_.end())
        // Under a root made afresh, what lay between two leaves apart is not known.
        covered = overlap(covered, rebuilt->second);
    if (const IdRanges unknown = complement(covered, within); statements <= 0 && !unknown.empty())
        Foundation::Log::error("database", "The reading of " + table + " in " + file_.filename().string() +
                                               " stopped at its budget of statements; ids from " +
                                               std::to_string(unknown.front().first) + " on are not known");
    return covered;
}

LeafScan& DamagedLibraryReader::scanOf(const Table& table) {
    std::unique_ptr<LeafScan>& scan = scans_[table.name];
    if (!scan) {
        const auto at = [this](std::uint32_t number) { return pageAt(number); };
        const auto mended = mended_.find(table.name);
        // A file SQLite reads whole holds every row it shows: its counter bounds none of them.
        scan = std::make_unique<LeafScan>(
            db_, table.name, LeafScan::walk(static_cast<std::uint32_t>(table.rootPage), pages(), at).leaves,
            at, sound_ ? std::nullopt : sequenceOf(table.name),
            mended != mended_.end() ? mended->second : LeafScan::Mended{});
    }
    return *scan;
}

std::optional<std::vector<DamagedLibraryReader::LeafCells>> DamagedLibraryReader::leafCells(
    const std::string& table) {
    const auto found =
        std::find_if(tables_.begin(), tables_.end(), [&](const Table& t) { return t.name == table; });
    if (found == tables_.end() || !Format::validPageSize(pageSize_) || rebuilt_.count(table))
        return std::nullopt;
    const auto at = [this](std::uint32_t number) { return pageAt(number); };
    const LeafScan::Walk walk = LeafScan::walk(static_cast<std::uint32_t>(found->rootPage), pages(), at);
    if (!walk.walked)
        return std::nullopt;
    std::vector<LeafCells> leaves;
    for (const TreePage::Child& leaf : walk.leaves) {
        const std::span<const unsigned char> bytes =
            leaf.page >= 1 && leaf.page <= pages() ? pageAt(leaf.page) : std::span<const unsigned char>();
        auto cells = TreePage(bytes, leaf.page == 1).leafCellsTold();
        // A leaf laid out afresh held the cells read one by one and those that could not be.
        if (const auto mended = mendedCells_.find(table); mended != mendedCells_.end())
            if (const auto held = mended->second.find(leaf.page); held != mended->second.end())
                cells = held->second < 0 ? std::nullopt : std::optional<std::size_t>(held->second);
        leaves.push_back({{leaf.first, leaf.last}, cells ? static_cast<std::int64_t>(*cells) : -1});
    }
    return leaves;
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
    const bool fromFile = image_.empty() && !fileInMemory_;
    const std::string uri = fromFile ? fileUri(file_) + "?immutable=1" : std::string(":memory:");
    sqlite3_bind_text(attach.get(), 1, uri.c_str(), -1, SQLITE_TRANSIENT);
    if (sqlite3_step(attach.get()) != SQLITE_DONE)
        return false;
    if (fromFile)
        return true;
    // The bytes as read here (with the header made afresh, or the file's own), shared: neither side writes
    // them.
    return deserialized(db, schema.c_str(), image_.empty() ? fileBytes() : image_);
}

DamagedLibraryReader::IdRanges DamagedLibraryReader::complement(const IdRanges& ranges, IdRange within) {
    return LeafScan::complement(ranges, within);
}

}  // namespace lvt
