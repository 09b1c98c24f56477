// Every leaf of each table of a library made by SQLite, damaged each way a failing disk damages a page
// (random bytes over a sector from its start, past its header, amid its cells; one flipped bit in a row
// id, a payload's size, a cell's pointer, a record's serial type, or a field of the leaf's header), with
// and without the last good copy beside it, with the tables' row counters as SQLite keeps them or lowered
// (a garbled bit, another program): the restore gives back what SQLite read before the damage. With the
// copy every row as it was; without it every row that comes back is as it was, none is made up, only rows
// of the damaged leaf are lost (none for a header field, one at most for a part of a cell), and a loss is
// told by its kind, never where nothing was lost, and by its number wherever one is told (always where
// the leaf's header and cell pointers are whole, or one cell alone is damaged); the links of the playlists
// lost are told with them.
//
// Then the changes made since the last good copy (a playlist renamed, one removed, one added) on a leaf
// damaged after them: where the library was changed since the copy, they stand wherever the leaf's cells
// tell them, and where the leaf cannot tell, the copy's row comes back and the listener is told so.

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "database/DatabaseFileFormat.h"
#include "database/DatabaseTestSupport.h"
#include "database/LeafScan.h"
#include "database/LibraryChangeMark.h"
#include "database/LibraryNotice.h"
#include "database/LibraryRestore.h"
#include "database/OfflineSongService.h"
#include "database/PlaylistDetailService.h"
#include "database/PlaylistService.h"
#include "database/SongHistoryService.h"
#include "database/TreePage.h"

namespace lvt::testing {
namespace {

namespace fs = std::filesystem;

// A table's rows by id, each as its columns' types and values read.
using Rows = std::map<std::int64_t, std::string>;

Rows rowsOf(sqlite3* db, const std::string& table) {
    Rows rows;
    sqlite3_stmt* query = nullptr;
    if (sqlite3_prepare_v2(db, ("SELECT rowid, * FROM \"" + table + "\" ORDER BY rowid").c_str(), -1, &query,
                           nullptr) != SQLITE_OK) {
        ADD_FAILURE() << sqlite3_errmsg(db);
        return rows;
    }
    while (sqlite3_step(query) == SQLITE_ROW) {
        std::string row;
        for (int c = 1; c < sqlite3_column_count(query); ++c) {
            const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(query, c));
            row += std::to_string(sqlite3_column_type(query, c)) + ":" + (text ? text : "") + "|";
        }
        rows[sqlite3_column_int64(query, 0)] = row;
    }
    sqlite3_finalize(query);
    return rows;
}

const std::vector<std::string> kTables = {PlaylistService::tblPlaylist,
                                          PlaylistDetailService::tblPlaylistDetail,
                                          SongHistoryService::tblSongHistory};

// `count` rows of `table`, each column but the id filled after its kind: the n-th row's integers n, its
// texts the column's name and n.
void fillRows(sqlite3* db, const std::string& table, int count) {
    std::vector<bool> integers;
    std::string columns;
    sqlite3_stmt* info = nullptr;
    sqlite3_prepare_v2(db, ("PRAGMA table_info(\"" + table + "\")").c_str(), -1, &info, nullptr);
    while (sqlite3_step(info) == SQLITE_ROW) {
        const std::string name = reinterpret_cast<const char*>(sqlite3_column_text(info, 1));
        if (name == "id")
            continue;
        integers.push_back(std::string(reinterpret_cast<const char*>(sqlite3_column_text(info, 2))) ==
                           "INTEGER");
        columns += (columns.empty() ? "\"" : ", \"") + name + "\"";
    }
    sqlite3_finalize(info);
    for (int n = 1; n <= count; ++n) {
        std::string values;
        for (std::size_t c = 0; c < integers.size(); ++c)
            values += std::string(values.empty() ? "" : ", ") +
                      (integers[c] ? std::to_string(n)
                                   : "'Bài " + std::to_string(c) + " số " + std::to_string(n) + "'");
        exec(db, "INSERT INTO \"" + table + "\" (" + columns + ") VALUES (" + values + ")");
    }
}

// A library of a few leaves a table, written by SQLite: its bytes, each table's rows and leaves.
struct Library {
    std::string bytes;
    std::map<std::string, Rows> rows;
    std::map<std::string, std::vector<TreePage::Child>> leaves;
};

// How the tables' row counters are left after the rows are written: as SQLite keeps them, or lowered as a
// garbled bit or another program leaves them (far below the last id, or by one: an odd counter's lowest
// bit).
enum class Counters { kept, lowered, loweredByOne };

Library makeLibrary(const fs::path& file, Counters counters = Counters::kept) {
    Library library;
    sqlite3* db = nullptr;
    EXPECT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
    exec(db, "PRAGMA page_size = 4096");
    for (const TableSchema* schema : {&OfflineSongService::schema(), &PlaylistService::schema(),
                                      &PlaylistDetailService::schema(), &SongHistoryService::schema()})
        exec(db, schema->createStatement());
    exec(db, "BEGIN");
    for (int i = 1; i <= 400; ++i)
        exec(db, "INSERT INTO Playlist (name) VALUES ('Danh sách nhạc " + std::to_string(i) + "')");
    for (int i = 1; i <= 900; ++i)
        exec(db, "INSERT INTO PlaylistDetail (playlist_id, song_id) VALUES ('" + std::to_string(i % 400 + 1) +
                     "', " + std::to_string(i % 37 + 1) + ")");
    // Songs (no download's file among them) and plays, every column filled after its kind.
    fillRows(db, OfflineSongService::tblOfflineSong, 37);
    fillRows(db, SongHistoryService::tblSongHistory, 40);
    exec(db, "COMMIT");
    if (counters == Counters::lowered)
        exec(db, "UPDATE sqlite_sequence SET seq = seq / 8");
    if (counters == Counters::loweredByOne)
        exec(db, "UPDATE sqlite_sequence SET seq = seq - 1");
    for (const std::string& table : kTables)
        library.rows[table] = rowsOf(db, table);
    std::map<std::string, std::uint32_t> roots;
    {
        sqlite3_stmt* query = nullptr;
        sqlite3_prepare_v2(db, "SELECT name, rootpage FROM sqlite_master WHERE type = 'table'", -1, &query,
                           nullptr);
        while (sqlite3_step(query) == SQLITE_ROW)
            roots[reinterpret_cast<const char*>(sqlite3_column_text(query, 0))] =
                static_cast<std::uint32_t>(sqlite3_column_int64(query, 1));
        sqlite3_finalize(query);
    }
    sqlite3_close(db);
    library.bytes = bytesOf(file);
    const auto* image = reinterpret_cast<const unsigned char*>(library.bytes.data());
    const auto pages = static_cast<std::uint32_t>(library.bytes.size() / kPage);
    for (const std::string& table : kTables)
        library.leaves[table] = LeafScan::walk(roots.at(table), pages, [&](std::uint32_t page) {
                                    return std::span<const unsigned char>(image + (page - 1) * kPage, kPage);
                                }).leaves;
    return library;
}

// Where on a page of a table's leaf a damage falls: random bytes over a sector from a place, one bit
// flipped in a cell's row id, its payload's size, its pointer or a serial type of its record's header, or
// one bit of a field of the leaf's header (`from`: where it lies, `width` its bytes), or its count of
// cells made 0.
enum class DamageKind { bytes, rowId, payloadSize, cellPointer, serialType, headerField, noCells };
struct Damage {
    const char* name;
    DamageKind kind;
    std::size_t from = 0;
    std::size_t width = 0;
};
const Damage kDamages[] = {{"BytesFromItsStart", DamageKind::bytes, 0},
                           {"BytesFrom100", DamageKind::bytes, 100},
                           {"BytesFrom512", DamageKind::bytes, 512},
                           {"BytesFrom2048", DamageKind::bytes, 2048},
                           {"BitOfARowId", DamageKind::rowId},
                           {"BitOfAPayloadSize", DamageKind::payloadSize},
                           {"BitOfACellPointer", DamageKind::cellPointer},
                           {"BitOfASerialType", DamageKind::serialType},
                           {"BitOfTheFirstFreeBlock", DamageKind::headerField, 1, 2},
                           {"BitOfTheCellCount", DamageKind::headerField, 3, 2},
                           {"BitOfTheContentStart", DamageKind::headerField, 5, 2},
                           {"BitOfTheFragmentCount", DamageKind::headerField, 7, 1},
                           {"CellCountZero", DamageKind::noCells}};

// Whether a damage falls on the leaf's header alone, or on one cell alone.
bool onTheHeader(const Damage& how) {
    return how.kind == DamageKind::headerField || how.kind == DamageKind::noCells;
}
bool onOneCell(const Damage& how) {
    return how.kind != DamageKind::bytes && !onTheHeader(how);
}

void damage(std::string& bytes, std::uint32_t page, const Damage& how, unsigned seed) {
    std::mt19937 random(seed);
    const std::size_t base = (page - 1) * kPage;
    auto* at = reinterpret_cast<unsigned char*>(&bytes[base]);
    if (how.kind == DamageKind::bytes) {
        for (std::size_t i = 0; i < 512; ++i)
            at[how.from + i] = static_cast<unsigned char>(random());
        return;
    }
    if (how.kind == DamageKind::headerField) {
        at[how.from + random() % how.width] ^= static_cast<unsigned char>(1u << (random() % 8));
        return;
    }
    if (how.kind == DamageKind::noCells) {
        at[3] = 0;
        at[4] = 0;
        return;
    }
    const std::size_t cells = DatabaseFileFormat::bigEndian(at + 3, 2);
    const std::size_t cell = random() % cells;
    const std::size_t pointer = 8 + 2 * cell;
    std::size_t target = pointer;
    std::size_t width = 2;
    if (how.kind != DamageKind::cellPointer) {
        const std::span<const unsigned char> span(at, kPage);
        const std::size_t start = DatabaseFileFormat::bigEndian(at + pointer, 2);
        const auto payload = TreePage::varint(span, start);
        target = start;
        width = payload->second;
        if (how.kind == DamageKind::rowId) {
            target = start + payload->second;
            width = TreePage::varint(span, target)->second;
        }
        if (how.kind == DamageKind::serialType) {
            // A serial type past the record header's size.
            const std::size_t record =
                start + payload->second + TreePage::varint(span, start + payload->second)->second;
            const auto header = TreePage::varint(span, record);
            target = record + header->second;
            width = static_cast<std::size_t>(header->first) - header->second;
        }
    }
    at[target + random() % width] ^= static_cast<unsigned char>(1u << (random() % 8));
}

struct Case {
    const char* table;
    bool withCopy;
    Counters counters = Counters::kept;
};

void PrintTo(const Case& c, std::ostream* out) {
    *out << c.table << (c.withCopy ? " with the last good copy" : " without a copy")
         << (c.counters == Counters::lowered        ? ", its counters lowered"
             : c.counters == Counters::loweredByOne ? ", its counters lowered by one"
                                                    : "");
}

class DamagedLeafTest : public DatabaseTest, public ::testing::WithParamInterface<Case> {};

TEST_P(DamagedLeafTest, GivesBackWhatSQLiteReadBefore) {
    const fs::path made = documents() / "made.sqlite3";
    const Library library = makeLibrary(made, GetParam().counters);
    const std::string damagedTable = GetParam().table;
    ASSERT_GE(library.leaves.at(damagedTable).size(), 3u) << "several leaves";
    const fs::path damaged = documents() / "damaged.sqlite3";
    const fs::path copy = documents() / "copy.sqlite3";
    if (GetParam().withCopy)
        fs::copy_file(made, copy);
    const auto lossOf = [](const LibraryNotice::Recovered& recovered, const std::string& table) {
        return table == PlaylistService::tblPlaylist               ? recovered.playlistsLost
               : table == PlaylistDetailService::tblPlaylistDetail ? recovered.playlistSongsLost
                                                                   : recovered.historyLost;
    };
    const auto countOf = [](const LibraryNotice::Recovered& recovered, const std::string& table) {
        return table == PlaylistService::tblPlaylist               ? recovered.playlistsLostCount
               : table == PlaylistDetailService::tblPlaylistDetail ? recovered.playlistSongsLostCount
                                                                   : recovered.historyLostCount;
    };
    for (const TreePage::Child& leaf : library.leaves.at(damagedTable))
        for (const Damage& how : kDamages)
            for (const unsigned seed : {1u, 2u}) {
                SCOPED_TRACE(std::string(how.name) + " on the leaf at page " + std::to_string(leaf.page) +
                             ", seed " + std::to_string(seed));
                std::string bytes = library.bytes;
                damage(bytes, leaf.page, how, seed);
                std::ofstream(damaged, std::ios::binary | std::ios::trunc) << bytes;
                // Whether the leaf's header and cell pointers are as they were: then it tells how many
                // rows it held.
                const std::size_t base = (leaf.page - 1) * kPage;
                const std::size_t cells = DatabaseFileFormat::bigEndian(
                    reinterpret_cast<const unsigned char*>(&library.bytes[base + 3]), 2);
                const bool headerIntact =
                    bytes.compare(base, 8 + 2 * cells, library.bytes, base, 8 + 2 * cells) == 0;
                sqlite3* fresh = nullptr;
                ASSERT_EQ(sqlite3_open(":memory:", &fresh), SQLITE_OK);
                ASSERT_TRUE(LibraryRestore::restoreLibrary(fresh, damaged, copy));
                const LibraryNotice::Recovered recovered = LibraryRestore::recoveredThisRun();
                std::set<std::string> lostPlaylists;
                std::size_t linksLostWithPlaylists = 0;
                for (const std::string& table : kTables) {
                    SCOPED_TRACE(table);
                    const Rows after = rowsOf(fresh, table);
                    const Rows& before = library.rows.at(table);
                    std::size_t lost = 0;
                    for (const auto& [id, row] : before) {
                        const auto back = after.find(id);
                        if (back != after.end()) {
                            EXPECT_EQ(back->second, row) << "row " << id << " as it was";
                            continue;
                        }
                        ++lost;
                        const bool onTheLeaf = table == damagedTable && id >= leaf.first && id <= leaf.last;
                        // A link goes with its playlist.
                        const std::size_t playlist = row.find("|3:") + 3;
                        const bool playlistLost =
                            table == PlaylistDetailService::tblPlaylistDetail &&
                            lostPlaylists.count(row.substr(playlist, row.find('|', playlist) - playlist));
                        EXPECT_TRUE(!GetParam().withCopy && (onTheLeaf || playlistLost))
                            << "row " << id << " lost";
                        linksLostWithPlaylists += playlistLost && !onTheLeaf;
                        if (table == PlaylistService::tblPlaylist)
                            lostPlaylists.insert(std::to_string(id));
                    }
                    for (const auto& [id, row] : after)
                        EXPECT_TRUE(before.count(id)) << "row " << id << " made up: " << row;
                    if (table == damagedTable) {
                        EXPECT_EQ(lossOf(recovered, table) != LibraryNotice::Loss::none, lost > 0)
                            << lost << " lost";
                        // A number told is the number lost; where the leaf's header is intact, it is told.
                        const std::size_t told = countOf(recovered, table);
                        EXPECT_TRUE(told == 0 || told == lost) << told << " told lost, " << lost << " lost";
                        if (headerIntact || onOneCell(how)) {
                            EXPECT_EQ(told, lost);
                        }
                        // A header field costs no row, a part of a cell its own row at most.
                        if (onTheHeader(how)) {
                            EXPECT_EQ(lost, 0u);
                        }
                        if (onOneCell(how)) {
                            EXPECT_LE(lost, 1u);
                        }
                    }
                }
                EXPECT_EQ(recovered.playlistSongsLostWithPlaylists, linksLostWithPlaylists);
                sqlite3_close(fresh);
                if (HasFailure())
                    return;
            }
}

INSTANTIATE_TEST_SUITE_P(Leaves, DamagedLeafTest,
                         ::testing::Values(Case{"Playlist", true}, Case{"Playlist", false},
                                           Case{"PlaylistDetail", true}, Case{"PlaylistDetail", false},
                                           Case{"SongHistory", true}, Case{"SongHistory", false},
                                           Case{"Playlist", true, Counters::lowered},
                                           Case{"Playlist", false, Counters::lowered},
                                           Case{"SongHistory", true, Counters::lowered},
                                           Case{"SongHistory", false, Counters::lowered},
                                           Case{"Playlist", true, Counters::loweredByOne},
                                           Case{"Playlist", false, Counters::loweredByOne},
                                           Case{"SongHistory", true, Counters::loweredByOne},
                                           Case{"SongHistory", false, Counters::loweredByOne}),
                         [](const auto& info) {
                             return std::string(info.param.table) +
                                    (info.param.withCopy ? "WithTheLastGoodCopy" : "WithoutACopy") +
                                    (info.param.counters == Counters::lowered        ? "CountersLowered"
                                     : info.param.counters == Counters::loweredByOne ? "CountersLoweredByOne"
                                                                                     : "");
                         });

// How a leaf holding the changes made since the last good copy is damaged after them: a field of its
// header, or one record's serial type (the first cell's, apart from the changes, or the one beside the
// playlist removed, so that the leaf cannot tell whether that one is still there).
enum class ChangedLeafDamage { header, cellApart, cellBesideTheRemoved };
struct ChangeCase {
    const char* name;
    ChangedLeafDamage damage;
    // The library was changed since its copy (the mark beside it), the copy holding none of the changes;
    // else the copy was written after them.
    bool changedSinceCopy;
    bool withCopy;
};

TEST_F(DatabaseTest, ChangesSinceTheCopyStandWhereTheDamagedLeafTellsThem) {
    const ChangeCase cases[] = {
        {"HeaderChangedSinceCopy", ChangedLeafDamage::header, true, true},
        {"CellApartChangedSinceCopy", ChangedLeafDamage::cellApart, true, true},
        {"CellBesideTheRemovedChangedSinceCopy", ChangedLeafDamage::cellBesideTheRemoved, true, true},
        {"HeaderCopyHoldsEveryChange", ChangedLeafDamage::header, false, true},
        {"CellApartCopyHoldsEveryChange", ChangedLeafDamage::cellApart, false, true},
        {"CellBesideTheRemovedCopyHoldsEveryChange", ChangedLeafDamage::cellBesideTheRemoved, false, true},
        {"HeaderWithoutACopy", ChangedLeafDamage::header, true, false},
        {"CellApartWithoutACopy", ChangedLeafDamage::cellApart, true, false},
    };
    const fs::path made = documents() / "made.sqlite3";
    const Library before = makeLibrary(made);
    // Renamed, removed and added after the copy, all on the last leaf.
    constexpr std::int64_t kRenamed = 398;
    constexpr std::int64_t kRemoved = 395;
    constexpr std::int64_t kBesideTheRemoved = 394;
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(made.c_str(), &db), SQLITE_OK);
    exec(db, "PRAGMA secure_delete = ON");
    exec(db, "UPDATE Playlist SET name = 'Đổi tên sau bản sao' WHERE id = " + std::to_string(kRenamed));
    exec(db, "DELETE FROM Playlist WHERE id = " + std::to_string(kRemoved));
    exec(db, "INSERT INTO Playlist (name) VALUES ('Thêm sau bản sao')");
    const Rows changed = rowsOf(db, PlaylistService::tblPlaylist);
    std::uint32_t root = 0;
    {
        sqlite3_stmt* query = nullptr;
        sqlite3_prepare_v2(db, "SELECT rootpage FROM sqlite_master WHERE name = 'Playlist'", -1, &query,
                           nullptr);
        if (sqlite3_step(query) == SQLITE_ROW)
            root = static_cast<std::uint32_t>(sqlite3_column_int64(query, 0));
        sqlite3_finalize(query);
    }
    sqlite3_close(db);
    ASSERT_EQ(changed.size(), before.rows.at(PlaylistService::tblPlaylist).size());
    const std::string after = bytesOf(made);
    const auto* image = reinterpret_cast<const unsigned char*>(after.data());
    const auto pageAt = [&](std::uint32_t page) {
        return std::span<const unsigned char>(image + (page - 1) * kPage, kPage);
    };
    const TreePage::Child leaf =
        LeafScan::walk(root, static_cast<std::uint32_t>(after.size() / kPage), pageAt).leaves.back();
    ASSERT_LE(leaf.first, kBesideTheRemoved);
    for (const ChangeCase& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path folder = documents() / c.name;
        fs::create_directories(folder);
        const fs::path damaged = folder / "damaged.sqlite3";
        const fs::path copy = folder / "copy.sqlite3";
        if (c.withCopy)
            std::ofstream(copy, std::ios::binary) << (c.changedSinceCopy ? before.bytes : after);
        std::string bytes = after;
        auto* at = reinterpret_cast<unsigned char*>(&bytes[(leaf.page - 1) * kPage]);
        if (c.damage == ChangedLeafDamage::header) {
            at[7] ^= 1;
        } else {
            // The serial type of the first column after the id of the cell holding the row.
            const std::int64_t id = c.damage == ChangedLeafDamage::cellApart ? leaf.first : kBesideTheRemoved;
            const TreePage page(pageAt(leaf.page), false);
            for (std::size_t i = 0; i < page.cells(); ++i) {
                const std::size_t cell = DatabaseFileFormat::bigEndian(at + 8 + 2 * i, 2);
                const std::span<const unsigned char> span(at, kPage);
                const auto payload = TreePage::varint(span, cell);
                const auto rowId = TreePage::varint(span, cell + payload->second);
                if (rowId->first == id)
                    at[cell + payload->second + rowId->second + 2] ^= 0x40;
            }
        }
        std::ofstream(damaged, std::ios::binary) << bytes;
        if (c.changedSinceCopy)
            LibraryChangeMark::set(damaged);
        sqlite3* fresh = nullptr;
        ASSERT_EQ(sqlite3_open(":memory:", &fresh), SQLITE_OK);
        ASSERT_TRUE(LibraryRestore::restoreLibrary(fresh, damaged, copy));
        const LibraryNotice::Recovered recovered = LibraryRestore::recoveredThisRun();
        const Rows back = rowsOf(fresh, PlaylistService::tblPlaylist);
        sqlite3_close(fresh);
        Rows expected = changed;
        std::size_t fromCopy = 0;
        if (!c.withCopy && c.damage == ChangedLeafDamage::cellApart) {
            expected.erase(leaf.first);
        } else if (c.changedSinceCopy && c.damage == ChangedLeafDamage::cellApart) {
            fromCopy = 1;
        } else if (c.changedSinceCopy && c.damage == ChangedLeafDamage::cellBesideTheRemoved) {
            // The leaf cannot tell the removed playlist is gone: it comes back, and the listener is told.
            expected[kRemoved] = before.rows.at(PlaylistService::tblPlaylist).at(kRemoved);
            fromCopy = 2;
        }
        EXPECT_EQ(back, expected);
        EXPECT_EQ(recovered.fromCopyPastLog.playlists, fromCopy);
        EXPECT_EQ(recovered.playlistsLost != LibraryNotice::Loss::none, expected.size() < changed.size());
    }
}

}  // namespace
}  // namespace lvt::testing
