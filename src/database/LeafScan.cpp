/*
 * Reads a table of an SQLite file that may be damaged, leaf by leaf, and tells which ranges of row
 * ids can be taken from it and which cannot. `walk` goes down the table's tree from raw pages and
 * gives the leaves with the ids that belong beneath them; the constructor takes such leaves and
 * prepares SQL over the same table. A leaf counts as whole when its raw page and SQLite's own
 * reading give the same ids in the same order and the values suit the columns. The leaves' ids are
 * read from their pages when first needed and kept, and the two prepared statements are shared by
 * the reading methods, which reset them before binding. The page checks at the top serve another
 * question: whether every page of the file is accounted for.
 */
#include "database/LeafScan.h"

#include <sqlite3.h>

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstring>
#include <set>
#include <utility>

#include "database/DatabaseFileFormat.h"

namespace lvt {

namespace {

// The function of a reading's connection that tells how a row's values fit their columns.
constexpr const char* kRecordFit = "lvt_record_fit";

// Whether `text` is UTF-8 without a NUL, as every text the library holds is (random bytes seldom are).
bool isText(const unsigned char* text, std::size_t length) {
    // A byte of 0x80 or more has its high bit set already. A zero byte gets one from the
    // subtraction, which borrows, and `~word` keeps it. A word with neither gives 0 and is skipped
    // whole; any other goes through the byte by byte path below.
    constexpr std::uint64_t kHighBits = 0x8080808080808080ULL;
    constexpr std::uint64_t kLowBits = 0x0101010101010101ULL;
    for (std::size_t i = 0; i < length;) {
        // Eight ASCII bytes at once, none of them NUL.
        if (length - i >= 8) {
            // Copied rather than cast, since `text + i` need not be aligned for a 64-bit read.
            std::uint64_t word;
            std::memcpy(&word, text + i, 8);
            if (((word | ((word - kLowBits) & ~word)) & kHighBits) == 0) {
                i += 8;
                continue;
            }
        }
        const unsigned char lead = text[i];
        std::size_t more = 0;
        std::uint32_t least = 0;
        if (lead == 0)
            return false;
        if (lead < 0x80) {
            ++i;
            continue;
        }
        if ((lead & 0xE0) == 0xC0) {
            more = 1;
            least = 0x80;
        } else if ((lead & 0xF0) == 0xE0) {
            more = 2;
            least = 0x800;
        } else if ((lead & 0xF8) == 0xF0) {
            more = 3;
            least = 0x10000;
        } else {
            return false;
        }
        // A sequence cut off by the end of the text is refused before its missing bytes would be
        // read.
        if (i + more >= length)
            return false;
        // The mask keeps the lead byte's own bits: 0x1F, 0x0F or 0x07 for one, two or three more
        // bytes. For E2 82 AC, `more` is 2: 0x02, then 0x82, then 0x20AC.
        std::uint32_t point = lead & (0x3F >> more);
        for (std::size_t k = 1; k <= more; ++k) {
            if ((text[i + k] & 0xC0) != 0x80)
                return false;
            point = point << 6 | (text[i + k] & 0x3F);
        }
        // `least` refuses a point written longer than it needs: C0 80 decodes to 0, below 0x80.
        // The surrogates and what lies past 0x10FFFF are no characters in UTF-8 either.
        if (point < least || point > 0x10FFFF || (point >= 0xD800 && point <= 0xDFFF))
            return false;
        i += more + 1;
    }
    return true;
}

// Adds to `told` a whole `leaf` (page `number`) and the pages its cells spill to.
void tellLeaf(std::uint32_t number, std::uint32_t pages, const LeafScan::PageAt& pageAt,
              std::set<std::uint32_t>& told) {
    told.insert(number);
    // Each overflow page begins with the number of the next one. A chain is followed for `count`
    // pages at most, and ends sooner at a number out of range, at a page already told, or at a
    // page with fewer than four bytes, which gives 0.
    for (const auto& [first, count] : TreePage(pageAt(number), number == 1).overflows()) {
        std::uint32_t page = first;
        for (std::size_t n = 0; n < count && page >= 1 && page <= pages && told.insert(page).second; ++n) {
            const std::span<const unsigned char> bytes = pageAt(page);
            page = bytes.size() >= 4 ? DatabaseFileFormat::bigEndian(bytes.data()) : 0;
        }
    }
}

// Adds to `told` the pages of the index whose root is `root` read whole.
void tellIndex(std::uint32_t root, std::uint32_t pages, const LeafScan::PageAt& pageAt,
               std::set<std::uint32_t>& told) {
    std::vector<std::uint32_t> pending{root};
    while (!pending.empty()) {
        const std::uint32_t number = pending.back();
        pending.pop_back();
        if (number < 2 || number > pages || (number != root && told.count(number)))
            continue;
        const TreePage page(pageAt(number), false);
        // A torn page is not added, and nothing beneath it is reached from here, so its pages stay
        // untold unless something else accounts for them.
        if (!page.isOf({TreePage::indexInterior, TreePage::indexLeaf}) || !page.isWhole())
            continue;
        if (page.kind() == TreePage::indexLeaf) {
            tellLeaf(number, pages, pageAt, told);
        } else {
            told.insert(number);
            const std::vector<std::uint32_t> children = page.childPages();
            pending.insert(pending.end(), children.begin(), children.end());
        }
    }
}

// Adds to `told` the pages of a table's tree walked read whole: its interior pages, and its leaves whole.
void tellTable(const LeafScan::Walk& walk, std::uint32_t pages, const LeafScan::PageAt& pageAt,
               std::set<std::uint32_t>& told) {
    told.insert(walk.interiors.begin(), walk.interiors.end());
    // `walk` lists the pages after a level's first whole leaf without reading them, so each leaf
    // is checked here before it is told.
    for (const TreePage::Child& leaf : walk.leaves)
        if (const TreePage page(pageAt(leaf.page), leaf.page == 1);
            leaf.page >= 1 && leaf.page <= pages && page.isOf({TreePage::tableLeaf}) && page.isWhole())
            tellLeaf(leaf.page, pages, pageAt, told);
}

}  // namespace

// Quotes a name as an SQL identifier, doubling the quotes inside it: a"b becomes "a""b".
std::string LeafScan::quoted(const std::string& name) {
    std::string text = "\"";
    for (const char c : name) {
        text += c;
        if (c == '"')
            text += '"';
    }
    return text + "\"";
}

// Goes down one level at a time, so that torn pages can be judged by their neighbours: all leaves
// of a sound tree lie at the same depth. Each node carries the lowest and highest id its parents
// allow beneath it, from every id at the root.
LeafScan::Walk LeafScan::walk(std::uint32_t root, std::uint32_t pages, const PageAt& pageAt) {
    Walk walk;
    std::vector<TreePage::Child> level{{root, INT64_MIN, INT64_MAX}};
    // Kept across the levels: a page reached twice counts as torn the second time, which also ends
    // a tree that points back into itself.
    std::set<std::uint32_t> seen;
    while (!level.empty()) {
        std::vector<TreePage::Child> below;
        bool torn = false;
        bool leaves = false;
        bool interiors = false;
        // The torn pages before the first whole one of a level: leaves, where that one is a leaf.
        std::vector<TreePage::Child> tornFirst;
        for (const TreePage::Child& node : level) {
            if (node.page < 1 || node.page > pages || !seen.insert(node.page).second) {
                torn = true;
                // Amid a level of leaves, a leaf that cannot be read.
                (leaves ? walk.leaves : tornFirst).push_back(node);
                continue;
            }
            // Past the first whole leaf of a level, the pages of its level are leaves, whole or torn.
            if (leaves) {
                // Not read here; `readLeaf` finds out later whether it is whole.
                walk.leaves.push_back(node);
                continue;
            }
            const TreePage page(pageAt(node.page), node.page == 1);
            if (!page.isOf({TreePage::tableLeaf, TreePage::tableInterior}) || !page.isWhole()) {
                torn = true;
                // Kept in case a whole leaf follows on this level. Once an interior page was seen,
                // a torn page here may have had a subtree of its own and cannot be listed as a
                // leaf.
                if (!interiors)
                    tornFirst.push_back(node);
            } else if (page.kind() == TreePage::tableLeaf) {
                leaves = true;
                // The torn pages go before this leaf, so the leaves stay in id order: a level of
                // torn, whole, whole gives three leaves, the first with its id range but no
                // readable rows.
                if (!interiors)
                    walk.leaves.insert(walk.leaves.end(), tornFirst.begin(), tornFirst.end());
                walk.leaves.push_back(node);
            } else if (const auto children = page.children(node.first, node.last)) {
                interiors = true;
                walk.interiors.push_back(node.page);
                below.insert(below.end(), children->begin(), children->end());
            } else {
                torn = true;
            }
        }
        // A torn page among leaves costs its own rows, and its range is still listed. On a level
        // without a whole leaf it may hide any number of leaves, and leaves beside interior pages
        // mean a tree of uneven depth: the walk is then not complete, though the levels below are
        // still visited.
        if ((torn && !leaves) || (leaves && interiors))
            walk.walked = false;
        level = std::move(below);
    }
    return walk;
}

// `known` is taken by value and grows with the pages reached from the tables, the indexes and the
// leaves found apart from a tree. One page left over makes the answer false, as it might hold rows
// nobody has seen.
bool LeafScan::everyPageTold(std::uint32_t pages, const PageAt& pageAt, std::set<std::uint32_t> known,
                             const std::vector<Walk>& walks, const std::vector<std::uint32_t>& indexRoots,
                             const std::vector<std::uint32_t>& found) {
    for (const Walk& walk : walks)
        tellTable(walk, pages, pageAt, known);
    for (const std::uint32_t root : indexRoots)
        tellIndex(root, pages, pageAt, known);
    for (const std::uint32_t leaf : found)
        tellLeaf(leaf, pages, pageAt, known);
    for (std::uint32_t number = 2; number <= pages; ++number)
        if (!known.count(number))
            return false;
    return true;
}

// An empty list means that the table could not be described; the callers take it as a table whose
// rows cannot be judged.
std::vector<LeafScan::Column> LeafScan::columnsOf(sqlite3* db, const std::string& table) {
    std::vector<Column> columns;
    sqlite3_stmt* info = nullptr;
    if (sqlite3_prepare_v2(db, ("PRAGMA table_info(" + quoted(table) + ")").c_str(), -1, &info, nullptr) ==
        SQLITE_OK) {
        while (sqlite3_step(info) == SQLITE_ROW) {
            const auto* declared = reinterpret_cast<const char*>(sqlite3_column_text(info, 2));
            std::string type = declared ? declared : "";
            std::transform(type.begin(), type.end(), type.begin(),
                           [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
            Column column;
            const auto* name = reinterpret_cast<const char*>(sqlite3_column_text(info, 1));
            column.name = name ? name : "";
            // SQLite's own order of rules: INT anywhere in the declared type wins over CHAR, CLOB
            // and TEXT. A column that is neither, such as REAL or BLOB, is held to no type below.
            column.integer = type.find("INT") != std::string::npos;
            column.text = !column.integer &&
                          (type.find("CHAR") != std::string::npos || type.find("CLOB") != std::string::npos ||
                           type.find("TEXT") != std::string::npos);
            column.notNull = sqlite3_column_int(info, 3) != 0;
            columns.push_back(column);
        }
    }
    sqlite3_finalize(info);
    return columns;
}

// Judges a record decoded from a raw page, where `valueFits` judges values SQLite hands out. The
// answer is 1 when all fits, 0 when a NULL stands in a NOT NULL column, -1 when a value cannot
// belong to its column. The columns are copied into the function, which does not use `db`
// afterwards.
TreePage::RecordFit LeafScan::recordFit(sqlite3* db, const std::string& table) {
    return [columns = columnsOf(db, table)](const std::vector<TreePage::Value>& values) {
        // A record holds no more values than its table has columns (fewer where columns were added since).
        if (columns.empty() || values.size() > columns.size())
            return -1;
        int fit = 1;
        for (std::size_t i = 0; i < values.size(); ++i) {
            const Column& column = columns[i];
            const TreePage::Value& value = values[i];
            // The types are those of SQLite's record format: 0 is NULL, 1 to 6 are integers, 7 is
            // a real, 8 and 9 are the constants 0 and 1, even numbers from 12 are blobs and odd
            // ones from 13 texts.
            if (value.type == 0) {
                if (column.notNull)
                    fit = 0;
            } else if (value.type <= 9 && value.type != 7) {
                // SQLite turns a number into text as it stores it in a text column, so an integer
                // there was not stored by it.
                if (column.text)
                    return -1;
            } else if (value.type >= 13 && value.type % 2 == 1) {
                // A text that is not whole is let through unchecked, as a character may be cut at
                // its end.
                if (value.whole && !isText(value.bytes.data(), value.bytes.size()))
                    return -1;
            } else if (column.integer || column.text) {
                return -1;
            }
        }
        return fit;
    };
}

LeafScan::LeafScan(sqlite3* db, const std::string& table, std::vector<TreePage::Child> leaves,
                   const PageAt& pageAt, std::optional<std::int64_t> counter, const Mended& mended)
    : pageAt_(pageAt), given_{INT64_MIN, INT64_MAX} {
    columns_ = columnsOf(db, table);
    if (columns_.empty() || sqlite3_prepare_v2(db,
                                               ("SELECT rowid, * FROM " + quoted(table) +
                                                " WHERE rowid >= ?1 AND rowid <= ?2 ORDER BY rowid")
                                                   .c_str(),
                                               -1, &scan_, nullptr) != SQLITE_OK) {
        // Without `scan_` the object stays usable but `readLeaves` covers nothing.
        sqlite3_finalize(scan_);
        scan_ = nullptr;
    }
    if (scan_) {
        std::string letters;
        std::string values;
        for (const Column& column : columns_) {
            letters += column.letter();
            values += ", " + quoted(column.name);
        }
        // The function must be registered before the statement that names it is prepared. Where
        // that fails, as with more columns than an SQL function takes arguments, `judge_` stays
        // null and `judge` fetches the values through `scan_` instead.
        addRecordFit(db);
        const std::string fit = std::string(kRecordFit) + "('" + letters + "'" + values + ")";
        if (sqlite3_prepare_v2(db,
                               ("SELECT rowid, " + fit + " FROM " + quoted(table) +
                                " WHERE rowid >= ?1 AND rowid <= ?2 ORDER BY rowid")
                                   .c_str(),
                               -1, &judge_, nullptr) != SQLITE_OK) {
            sqlite3_finalize(judge_);
            judge_ = nullptr;
        } else {
            // This expression works only on a connection where `addRecordFit` has run.
            fitOfRow_ = fit;
        }
    }
    for (const TreePage::Child& place : leaves) {
        Leaf leaf{place, false, false, {}, std::nullopt};
        if (const auto told = mended.find(place.page); told != mended.end())
            leaf.told = told->second;
        leaves_.push_back(std::move(leaf));
    }
    // A leaf's rows lie within the ids its tree puts beneath it, in order from leaf to leaf: only those
    // whose ids reach past the counter can hold a row past it.
    std::size_t pastCounter = 0;
    for (Leaf& leaf : leaves_)
        if (counter && leaf.place.last > *counter) {
            // With a counter of 100 and ids 98, 99 and 5000, one id is past it and 100 is not
            // held: `given_` becomes 1 to 100 and 5000 is doubted. With 99, 100 and 101, the
            // counter's own id is held and `given_` stays every id.
            const std::vector<std::int64_t>& ids = readLeaf(leaf).ids;
            pastCounter +=
                static_cast<std::size_t>(ids.end() - std::upper_bound(ids.begin(), ids.end(), *counter));
        }
    // AUTOINCREMENT gives ids from 1 to its counter. A counter lowered (a garbled bit, another program)
    // leaves many rows past it, all whole: it tells nothing then. A single row past it is one whose id
    // was garbled past every other, unless a row still holds the counter's own id: then the counter is
    // what was lowered (by one), and the row past it is whole.
    if (counter && (pastCounter == 0 || (pastCounter == 1 && !holdsId(*counter))))
        given_ = {1, *counter};
}

// The object has to go before its connection is closed: `sqlite3_close` refuses while a statement
// is open.
LeafScan::~LeafScan() {
    sqlite3_finalize(judge_);
    sqlite3_finalize(scan_);
}

const LeafScan::Leaf& LeafScan::readLeaf(Leaf& leaf) {
    if (leaf.read)
        return leaf;
    // Set before the page is looked at, so a damaged leaf is not read again either; it keeps
    // `laidOut` false and no ids.
    leaf.read = true;
    const TreePage page(pageAt_(leaf.place.page), leaf.place.page == 1);
    if (page.isOf({TreePage::tableLeaf}) && page.isWhole()) {
        if (page.cells() == 0) {
            leaf.laidOut = true;
        } else if (const auto rows = page.leafRows();
                   rows && rows->first >= leaf.place.first && rows->last <= leaf.place.last) {
            // The ids must lie within what the tree allows beneath this leaf. They are searched by
            // halves later, which needs them ascending.
            leaf.laidOut = true;
            leaf.ids = rows->ids;
        }
    }
    return leaf;
}

// False also when the leaf that would hold the id cannot be read, so false does not prove that the
// row is gone.
bool LeafScan::holdsId(std::int64_t id) {
    for (Leaf& leaf : leaves_)
        if (id >= leaf.place.first && id <= leaf.place.last) {
            const Leaf& read = readLeaf(leaf);
            return read.laidOut && std::binary_search(read.ids.begin(), read.ids.end(), id);
        }
    return false;
}

// Uses the bounds the tree gives, which cost no page read, and reads a leaf only where its upper
// bound is open. With leaves up to 50, up to 90 and open, the last holding 91 and 95, the answer
// is 95. A bound can outlive its row, so no row need have the id returned.
std::optional<std::int64_t> LeafScan::highestIdShown() {
    std::optional<std::int64_t> highest;
    const auto raise = [&](std::int64_t id) { highest = std::max(highest.value_or(id), id); };
    for (Leaf& leaf : leaves_) {
        if (leaf.place.first != INT64_MIN)
            raise(leaf.place.first);
        // A row laid out within the ids beneath its leaf lies at the last of them at most.
        if (leaf.place.last != INT64_MAX)
            raise(leaf.place.last);
        else if (const Leaf& read = readLeaf(leaf); read.laidOut && !read.ids.empty())
            raise(read.ids.back());
    }
    return highest;
}

int LeafScan::valueFits(const Column& column, sqlite3_value* value) {
    switch (sqlite3_value_type(value)) {
        case SQLITE_NULL:
            return column.notNull ? 0 : 1;
        case SQLITE_INTEGER:
            return column.text ? -1 : 1;
        case SQLITE_TEXT:
            // An INTEGER column keeps a text that does not read as a number (as an older library may hold):
            // only text that is not UTF-8 does not fit.
            return isText(sqlite3_value_text(value), static_cast<std::size_t>(sqlite3_value_bytes(value)))
                       ? 1
                       : -1;
        default:
            return column.integer || column.text ? -1 : 1;
    }
}

// The lowest fit among the row's values decides, and the first -1 ends the look. Column 0 of the
// statement is the rowid, hence the shift by one.
int LeafScan::fits(sqlite3_stmt* row) const {
    int fit = 1;
    for (std::size_t i = 0; i < columns_.size() && fit >= 0; ++i)
        fit = std::min(fit, valueFits(columns_[i], sqlite3_column_value(row, static_cast<int>(i) + 1)));
    return fit;
}

// One bit for each flag, added to 'a': a NOT NULL integer column is 1 + 4, so 'f', and a text
// column that allows NULL is 'c'. `ofLetter` must read the same bits back.
char LeafScan::Column::letter() const {
    return static_cast<char>('a' + (integer ? 1 : 0) + (text ? 2 : 0) + (notNull ? 4 : 0));
}

LeafScan::Column LeafScan::Column::ofLetter(char letter) {
    const int flags = letter - 'a';
    Column column;
    column.integer = (flags & 1) != 0;
    column.text = (flags & 2) != 0;
    column.notNull = (flags & 4) != 0;
    return column;
}

void LeafScan::addRecordFit(sqlite3* db) {
    sqlite3_create_function(db, kRecordFit, -1, SQLITE_UTF8, nullptr, recordFitFunction, nullptr, nullptr);
}

void LeafScan::recordFitFunction(sqlite3_context* context, int count, sqlite3_value** values) {
    // The columns' letters first, then their values.
    const auto* letters = reinterpret_cast<const char*>(sqlite3_value_text(values[0]));
    // The error ends the statement's stepping short of SQLITE_DONE, so `judge` answers -1.
    if (!letters || std::strlen(letters) != static_cast<std::size_t>(count - 1)) {
        sqlite3_result_error(context, "a record's fit asked of other columns", -1);
        return;
    }
    int fit = 1;
    for (int i = 1; i < count && fit >= 0; ++i)
        fit = std::min(fit, valueFits(Column::ofLetter(letters[i - 1]), values[i]));
    sqlite3_result_int(context, fit);
}

// Steps SQLite's rows and the page's ids side by side. For ids 3, 5, 9 and the range 4 to 10,
// SQLite must give 5, then 9, then the end; another id, one more, one fewer or an error gives -1.
// Otherwise the answer is the lowest row fit, with 0 at most when an id lies outside `given_`.
int LeafScan::judge(const Leaf& leaf, std::int64_t first, std::int64_t last) {
    if (!leaf.laidOut)
        return -1;
    // Laid out afresh from a damaged leaf: never whole.
    if (leaf.told)
        return -1;
    const auto from = std::lower_bound(leaf.ids.begin(), leaf.ids.end(), first);
    const auto to = std::upper_bound(leaf.ids.begin(), leaf.ids.end(), last);
    auto expected = from;
    // Each row's fit told by SQLite itself where it can be (its values never handed out one by one).
    sqlite3_stmt* statement = judge_ ? judge_ : scan_;
    sqlite3_reset(statement);
    sqlite3_bind_int64(statement, 1, first);
    sqlite3_bind_int64(statement, 2, last);
    int fit = 1;
    int rc;
    while ((rc = sqlite3_step(statement)) == SQLITE_ROW) {
        const std::int64_t id = sqlite3_column_int64(statement, 0);
        if (expected == to || id != *expected) {
            fit = -1;
            break;
        }
        ++expected;
        const int rowFit = judge_ ? sqlite3_column_int(statement, 1) : fits(statement);
        fit = std::min({fit, rowFit, id < given_.first || id > given_.last ? 0 : 1});
    }
    // Ends the statement's hold on the database; `rc` still tells how the stepping ended.
    sqlite3_reset(statement);
    return rc == SQLITE_DONE && expected == to ? fit : -1;
}

// Joins a range to the one before when they touch: 1 to 10 with 4 rows, then 11 to 20 with 3,
// becomes 1 to 20 with 7. A count of -1 means unknown and makes the joined count unknown. Only the
// last range is compared, so calls must come in ascending order.
void LeafScan::cover(IdRanges& covered, std::int64_t first, std::int64_t last, std::int64_t rows) const {
    if (first > last)
        return;
    if (!covered.empty() && covered.back().last != INT64_MAX && covered.back().last + 1 == first) {
        covered.back().last = last;
        covered.back().rows = covered.back().rows < 0 || rows < 0 ? -1 : covered.back().rows + rows;
    } else {
        covered.push_back({first, last, rows});
    }
}

LeafScan::IdRanges LeafScan::read(IdRange within, const RowVisitor& visit, Leaves which, int& statements) {
    return readLeaves(within, visit, which, statements, nullptr);
}

// Runs no SQL: the ranges and `ids` rest on the raw pages alone, and the caller has to compare
// them with SQLite's reading before trusting them.
LeafScan::IdRanges LeafScan::laidOut(IdRange within, std::vector<std::int64_t>& ids, int& statements) {
    return readLeaves(within, {}, Leaves::whole, statements, &ids);
}

int LeafScan::layoutFit(const Leaf& leaf, std::int64_t first, std::int64_t last) const {
    // Laid out afresh from a damaged leaf: never whole.
    if (!leaf.laidOut || leaf.told)
        return -1;
    const auto from = std::lower_bound(leaf.ids.begin(), leaf.ids.end(), first);
    const auto to = std::upper_bound(leaf.ids.begin(), leaf.ids.end(), last);
    return std::any_of(from, to, [&](std::int64_t id) { return id < given_.first || id > given_.last; }) ? 0
                                                                                                         : 1;
}

LeafScan::IdRanges LeafScan::readLeaves(IdRange within, const RowVisitor& visit, Leaves which,
                                        int& statements, std::vector<std::int64_t>* unconfirmed) {
    IdRanges covered;
    if (!ready())
        return covered;
    for (Leaf& beneath : leaves_) {
        // A leaf partly outside `within` is judged and covered only for the part inside.
        const std::int64_t first = std::max(beneath.place.first, within.first);
        const std::int64_t last = std::min(beneath.place.last, within.last);
        if (first > last)
            continue;
        const Leaf& leaf = readLeaf(beneath);
        if ((which == Leaves::whole && !leaf.laidOut) ||
            (which == Leaves::damaged && (!leaf.laidOut || leaf.ids.empty())))
            continue;
        // Once `statements` is used up, the leaves left are simply not covered. One is spent for
        // each leaf tried, even when it is judged first and then read again; the caller's count
        // goes down across calls.
        if (statements <= 0)
            break;
        --statements;
        // Unconfirmed, the part SQLite's reading tells is left to the caller's.
        const int fit = unconfirmed ? layoutFit(leaf, first, last) : judge(leaf, first, last);
        // The two passes share no leaf: one takes fit 1, the other 0 and -1.
        if (which == Leaves::whole ? fit < 1 : fit == 1)
            continue;
        const auto from = std::lower_bound(leaf.ids.begin(), leaf.ids.end(), first);
        const auto to = std::upper_bound(leaf.ids.begin(), leaf.ids.end(), last);
        if (which == Leaves::whole && !visit) {
            cover(covered, first, last, to - from);
            if (unconfirmed)
                unconfirmed->insert(unconfirmed->end(), from, to);
            continue;
        }
        // Read again, each row seen.
        sqlite3_reset(scan_);
        sqlite3_bind_int64(scan_, 1, first);
        sqlite3_bind_int64(scan_, 2, last);
        auto expected = from;
        std::int64_t next = first;
        bool atEnd = false;
        // Of a damaged leaf, the rows not taken whole: their ids are not told.
        IdRanges notRead;
        int rc;
        while ((rc = sqlite3_step(scan_)) == SQLITE_ROW) {
            const std::int64_t id = sqlite3_column_int64(scan_, 0);
            if (expected == to || id != *expected)
                break;
            ++expected;
            // A fit of 0 is still read, so a NULL in a NOT NULL column does not lose the row. The
            // visitor is not called for a row that is not readable.
            const bool readable = fits(scan_) >= 0 && id >= given_.first && id <= given_.last;
            const bool read = readable && (!visit || visit(id, scan_));
            if (!read)
                notRead.push_back({id, id});
            // Covered row by row, so a reading that stops midway keeps what was seen. For a leaf
            // of 1 to 10 with rows 3 and 7, where the visitor refuses 7: 1 to 3, then 4 to 6 with
            // no row, then 8 to 10. Id 7 stays uncovered.
            if (which == Leaves::whole) {
                cover(covered, next, read ? id : id - 1, read ? 1 : 0);
                // The highest id has none after it, and adding one would overflow.
                atEnd = id == INT64_MAX;
                next = atEnd ? id : id + 1;
            }
        }
        sqlite3_reset(scan_);
        // A damaged leaf that stops short of this covers nothing, even if the visitor has already
        // taken some of its rows.
        const bool reachedAll = rc == SQLITE_DONE && expected == to;
        if (which == Leaves::whole && reachedAll && !atEnd)
            cover(covered, next, last, 0);
        else if (which == Leaves::damaged && reachedAll)
            // The ids beneath the leaf (of one laid out afresh, those its cells tell) but those of the rows
            // not taken whole.
            for (const IdRange& told : leaf.told ? *leaf.told : IdRanges{{first, last, -1}})
                for (const IdRange& part :
                     complement(notRead, {std::max(first, told.first), std::min(last, told.last)}))
                    cover(covered, part.first, part.last, -1);
    }
    return covered;
}

// Gives the parts of `within` that `ranges`, which must be ascending, leave out: 3 to 4 and 7 to 7
// within 1 to 10 give 1 to 2, 5 to 6 and 8 to 10. An empty `within` gives nothing.
LeafScan::IdRanges LeafScan::complement(const IdRanges& ranges, IdRange within) {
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
        // Stops before `range.last + 1` is formed, which would overflow for a range that ends at
        // the highest id.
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
