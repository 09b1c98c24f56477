// Every leaf of each table of a library made by SQLite, damaged each way a failing disk damages a page
// (random bytes over a sector from its start, past its header, amid its cells; one flipped bit in a row
// id, a payload's size or a cell's pointer), with and without the last good copy beside it: the restore
// gives back what SQLite read before the damage. With the copy every row as it was; without it every row
// that comes back is as it was, none is made up, only rows of the damaged leaf are lost, and a loss is
// told by its kind, never where nothing was lost, and by its number wherever one is told (always where
// the leaf's header and cell pointers are whole).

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

void exec(sqlite3* db, const std::string& sql) {
    ASSERT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << sql;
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

Library makeLibrary(const fs::path& file) {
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

// Where on a page of a table's leaf a damage falls: random bytes over a sector from a place, or one bit
// flipped in a cell's row id, its payload's size or its pointer.
enum class DamageKind { bytes, rowId, payloadSize, cellPointer };
struct Damage {
    const char* name;
    DamageKind kind;
    std::size_t from = 0;
};
const Damage kDamages[] = {{"BytesFromItsStart", DamageKind::bytes, 0},
                           {"BytesFrom100", DamageKind::bytes, 100},
                           {"BytesFrom512", DamageKind::bytes, 512},
                           {"BytesFrom2048", DamageKind::bytes, 2048},
                           {"BitOfARowId", DamageKind::rowId},
                           {"BitOfAPayloadSize", DamageKind::payloadSize},
                           {"BitOfACellPointer", DamageKind::cellPointer}};

void damage(std::string& bytes, std::uint32_t page, const Damage& how, unsigned seed) {
    std::mt19937 random(seed);
    const std::size_t base = (page - 1) * kPage;
    auto* at = reinterpret_cast<unsigned char*>(&bytes[base]);
    if (how.kind == DamageKind::bytes) {
        for (std::size_t i = 0; i < 512; ++i)
            at[how.from + i] = static_cast<unsigned char>(random());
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
    }
    at[target + random() % width] ^= static_cast<unsigned char>(1u << (random() % 8));
}

struct Case {
    const char* table;
    bool withCopy;
};

void PrintTo(const Case& c, std::ostream* out) {
    *out << c.table << (c.withCopy ? " with the last good copy" : " without a copy");
}

class DamagedLeafTest : public DatabaseTest, public ::testing::WithParamInterface<Case> {};

TEST_P(DamagedLeafTest, GivesBackWhatSQLiteReadBefore) {
    const fs::path made = documents() / "made.sqlite3";
    const Library library = makeLibrary(made);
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
                        if (headerIntact) {
                            EXPECT_EQ(told, lost);
                        }
                    }
                }
                sqlite3_close(fresh);
                if (HasFailure())
                    return;
            }
}

INSTANTIATE_TEST_SUITE_P(Leaves, DamagedLeafTest,
                         ::testing::Values(Case{"Playlist", true}, Case{"Playlist", false},
                                           Case{"PlaylistDetail", true}, Case{"PlaylistDetail", false},
                                           Case{"SongHistory", true}, Case{"SongHistory", false}),
                         [](const auto& info) {
                             return std::string(info.param.table) +
                                    (info.param.withCopy ? "WithTheLastGoodCopy" : "WithoutACopy");
                         });

}  // namespace
}  // namespace lvt::testing
