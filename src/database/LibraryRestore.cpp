#include "database/LibraryRestore.h"

#include <sqlite3.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <optional>
#include <unordered_set>
#include <utility>

#include "database/DamagedLibraryReader.h"
#include "database/DownloadRecovery.h"
#include "database/LibraryTableCopier.h"
#include "database/OfflineSongService.h"
#include "database/PlaylistDetailService.h"
#include "database/PlaylistService.h"
#include "database/SongHistoryService.h"
#include "foundation/FileManager.h"
#include "foundation/Log.h"
#include "foundation/ProcessReset.h"

namespace lvt {

namespace fs = std::filesystem;

namespace {

constexpr const char* kLogCategory = "database";

struct State {
    // What the library's last restore took back, and what it could not.
    LibraryRestore::Recovered restored;
};

State& state() {
    return Foundation::ProcessReset::state<State>("lvt.LibraryRestore");
}

void logRecovery(const std::string& line) {
    Foundation::Log::info(kLogCategory, line);
}

using IdRange = DamagedLibraryReader::IdRange;
using IdRanges = DamagedLibraryReader::IdRanges;

int runSql(sqlite3* db, const std::string& sql) {
    return sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr);
}

// `ranges` with every id past `last` left out.
IdRanges upTo(const IdRanges& ranges, std::int64_t last) {
    IdRanges kept;
    for (const IdRange& range : ranges)
        if (range.first <= last)
            kept.push_back({range.first, std::min(range.last, last)});
    return kept;
}

// Whether some id of `ranges` lies outside `known`.
bool reachesPast(const IdRanges& ranges, const IdRanges& known) {
    for (const IdRange& range : ranges)
        if (!DamagedLibraryReader::complement(known, range).empty())
            return true;
    return false;
}

// How much of a table may be lost: the ids the damaged file had given (up to its counter) that neither
// it nor the copy could tell of.
LibraryRestore::Loss lossOf(const IdRanges& unknown, const IdRanges& knownFromCopy,
                            std::optional<std::int64_t> counter, std::size_t cameBack) {
    // The row ids given start at 1; without its counter the damaged file may have given any.
    const IdRanges given =
        upTo(DamagedLibraryReader::complement(IdRanges{{INT64_MIN, 0}}, DamagedLibraryReader::kEveryId),
             counter.value_or(INT64_MAX));
    IdRanges asked;
    for (const IdRange& range : given)
        for (const IdRange& part : unknown)
            if (part.first <= range.last && range.first <= part.last)
                asked.push_back({std::max(part.first, range.first), std::min(part.last, range.last)});
    if (!reachesPast(asked, knownFromCopy))
        return LibraryRestore::Loss::none;
    return cameBack > 0 ? LibraryRestore::Loss::some : LibraryRestore::Loss::all;
}

// Raises the fresh library's counter of row ids of `table` to `counter`, so that no id is given twice.
void keepCounter(sqlite3* db, const std::string& table, std::int64_t counter) {
    sqlite3_stmt* raise = nullptr;
    if (sqlite3_prepare_v2(db,
                           "INSERT INTO sqlite_sequence (\"name\", \"seq\") SELECT ?1, ?2 WHERE NOT EXISTS"
                           " (SELECT 1 FROM sqlite_sequence WHERE \"name\" = ?1)",
                           -1, &raise, nullptr) == SQLITE_OK) {
        sqlite3_bind_text(raise, 1, table.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_int64(raise, 2, counter);
        sqlite3_step(raise);
    }
    sqlite3_finalize(raise);
    raise = nullptr;
    if (sqlite3_prepare_v2(db, "UPDATE sqlite_sequence SET \"seq\" = ?2 WHERE \"name\" = ?1 AND \"seq\" < ?2",
                           -1, &raise, nullptr) == SQLITE_OK) {
        sqlite3_bind_text(raise, 1, table.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_int64(raise, 2, counter);
        sqlite3_step(raise);
    }
    sqlite3_finalize(raise);
}

// The playlists of the fresh library linked to songs it does not hold, with how many such links each.
std::vector<std::pair<std::string, std::size_t>> playlistsMissingSongs(sqlite3* db) {
    std::vector<std::pair<std::string, std::size_t>> playlists;
    sqlite3_stmt* query = nullptr;
    const std::string sql =
        std::string("SELECT p.\"name\", count(*) FROM \"") + PlaylistDetailService::tblPlaylistDetail +
        "\" d JOIN \"" + PlaylistService::tblPlaylist +
        "\" p ON p.\"id\" = d.\"playlist_id\" WHERE d.\"song_id\" > 0 AND NOT EXISTS (SELECT 1 FROM \"" +
        OfflineSongService::tblOfflineSong +
        "\" s WHERE s.\"id\" = d.\"song_id\") GROUP BY p.\"id\" ORDER BY p.\"id\"";
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &query, nullptr) == SQLITE_OK) {
        while (sqlite3_step(query) == SQLITE_ROW) {
            const auto* name = reinterpret_cast<const char*>(sqlite3_column_text(query, 0));
            playlists.emplace_back(name ? name : "",
                                   static_cast<std::size_t>(sqlite3_column_int64(query, 1)));
        }
    }
    sqlite3_finalize(query);
    return playlists;
}

// The names the damaged file and the last good copy are attached under.
const std::string kDamagedSchema = "damaged";
const std::string kLastCopySchema = "lastcopy";

// Makes the tables in `fresh` and takes their rows back from `newer` and `older`, in one transaction:
// `failure` tells why it was rolled back.
LibraryRestore::Recovered takeBackTables(
    sqlite3* fresh, const std::vector<std::pair<std::string, std::vector<std::string>>>& tables,
    DamagedLibraryReader& newer, DamagedLibraryReader* older, bool byRanges, int& failure) {
    using Loss = LibraryRestore::Loss;
    LibraryRestore::Recovered recovered;
    failure = runSql(fresh, "BEGIN");
    if (failure != SQLITE_OK)
        return recovered;
    // The downloaded songs whose files are gone, by row id: such a song cannot be played, and its row is
    // not taken back.
    std::map<std::int64_t, std::string> filesGone;
    std::unordered_set<std::string> present;
    for (const auto& [name, statements] : tables) {
        const bool made = std::any_of(statements.begin(), statements.end(), [&](const std::string& sql) {
            return !sql.empty() && runSql(fresh, sql) == SQLITE_OK;
        });
        if (!made) {
            logRecovery("The table " + name + " cannot be made again; its rows are left in the damaged file");
            continue;
        }
        LibraryTableCopier copier(fresh, name, byRanges);
        if (!copier.ready())
            continue;
        if (name == OfflineSongService::tblOfflineSong) {
            // The files of the downloads' folder are listed once; another path is looked at itself.
            const auto files =
                DownloadRecovery::mediaFiles(Foundation::FileManager::defaultManager().documentsDirectory());
            present.insert(files.begin(), files.end());
            copier.leaveOut({"localUrl", "musicTitle"},
                            [&](std::int64_t id, const std::vector<std::string>& row) {
                                const std::string& url = row[0];
                                if (present.count(url) || !DownloadRecovery::isDownloadPath(url) ||
                                    DownloadRecovery::fileThere(url))
                                    return false;
                                filesGone[id] = row[1].empty() ? fs::path(url).filename().string() : row[1];
                                return true;
                            });
        }
        const IdRanges readWhole =
            copier.copy(newer, kDamagedSchema, newer.cover(name, DamagedLibraryReader::kEveryId));
        const std::size_t fromDamaged = copier.copied();
        const IdRanges unknown = DamagedLibraryReader::complement(readWhole);
        IdRanges knownFromCopy;
        std::optional<std::int64_t> copyCounter;
        if (older && !unknown.empty()) {
            IdRanges inCopy;
            for (const IdRange& range : unknown) {
                const IdRanges covered = older->cover(name, range);
                inCopy.insert(inCopy.end(), covered.begin(), covered.end());
            }
            // What the copy was read through holds every row it knew; its counter tells which ids it had
            // given when it was made.
            copyCounter = older->sequenceOf(name);
            knownFromCopy =
                upTo(copier.copy(*older, kLastCopySchema, inCopy), copyCounter.value_or(INT64_MAX));
        }
        if ((failure = copier.failure()) != SQLITE_OK)
            break;
        for (const DamagedLibraryReader* reader : {&newer, older ? &*older : nullptr}) {
            if (!reader)
                continue;
            for (const std::string& index : reader->indexesOf(name))
                runSql(fresh, index);
        }
        std::optional<std::int64_t> counter = newer.sequenceOf(name);
        if (!counter && older && older->isReadable() && !newer.isReadable())
            // Nothing tells what the damaged file held past the copy: nothing is said lost.
            counter = copyCounter;
        if (const auto highest = std::max(counter.value_or(0), copyCounter.value_or(0)); highest > 0)
            keepCounter(fresh, name, highest);

        logRecovery("Rows of " + name + " taken back: " + std::to_string(fromDamaged) +
                    " from the damaged file, " + std::to_string(copier.copied() - fromDamaged) +
                    " from the last good copy");
        const Loss loss = lossOf(unknown, knownFromCopy, counter, copier.copied());
        if (name == OfflineSongService::tblOfflineSong) {
            recovered.songs = copier.copied();
        } else if (name == PlaylistService::tblPlaylist) {
            recovered.playlists = copier.copied();
            recovered.playlistsLost = loss;
        } else if (name == PlaylistDetailService::tblPlaylistDetail) {
            recovered.playlistSongsLost = loss;
        } else if (name == SongHistoryService::tblSongHistory) {
            recovered.historyRows = copier.copied();
            recovered.historyLost = loss;
        }
    }
    if (!newer.isReadable() && !(older && older->isReadable())) {
        // Nothing tells what the library held.
        recovered.playlistsLost = Loss::all;
        recovered.historyLost = Loss::all;
    }
    for (auto& [id, title] : filesGone)
        recovered.songsMissingFiles.push_back(std::move(title));
    if (failure == SQLITE_OK) {
        recovered.playlistsMissingSongs = playlistsMissingSongs(fresh);
        failure = runSql(fresh, "COMMIT");
    }
    if (failure != SQLITE_OK && !sqlite3_get_autocommit(fresh))
        runSql(fresh, "ROLLBACK");
    return recovered;
}

}  // namespace

bool LibraryRestore::restoreLibrary(sqlite3* fresh, const fs::path& damaged, const fs::path& lastGoodCopy) {
    DamagedLibraryReader newer(damaged);
    std::optional<DamagedLibraryReader> older;
    std::error_code ec;
    if (fs::is_regular_file(lastGoodCopy, ec))
        older.emplace(lastGoodCopy);
    logRecovery(std::string("The damaged library's tables ") +
                (!newer.isReadable()    ? "cannot be read"
                 : newer.headerRemade() ? "are read with its header made afresh"
                                        : "are read") +
                "; the last good copy " +
                (!older                ? "is not there"
                 : older->isReadable() ? "is read for what the damaged file cannot tell"
                                       : "cannot be read either"));

    // Every table of either file, by name: the damaged file's statement first.
    std::vector<std::pair<std::string, std::vector<std::string>>> tables;
    for (const DamagedLibraryReader* reader : {&newer, older ? &*older : nullptr}) {
        if (!reader)
            continue;
        for (const DamagedLibraryReader::Table& table : reader->tables()) {
            auto known = std::find_if(tables.begin(), tables.end(),
                                      [&](const auto& t) { return t.first == table.name; });
            if (known == tables.end())
                tables.push_back({table.name, {table.sql}});
            else
                known->second.push_back(table.sql);
        }
    }

    // Each file is attached for copying whole ranges; a range a statement cannot read is read row by row.
    const bool newerAttached = newer.attach(fresh, kDamagedSchema);
    const bool olderAttached = older && older->attach(fresh, kLastCopySchema);
    const auto detach = [&] {
        if (newerAttached)
            runSql(fresh, "DETACH " + kDamagedSchema);
        if (olderAttached)
            runSql(fresh, "DETACH " + kLastCopySchema);
    };
    Recovered recovered;
    // A statement meeting a damaged part may end the transaction: then it is done again row by row.
    int failure = SQLITE_OK;
    for (const bool byRanges : {true, false}) {
        recovered = takeBackTables(fresh, tables, newer, older ? &*older : nullptr, byRanges, failure);
        if (failure == SQLITE_OK || LibraryTableCopier::isWritingFault(failure))
            break;
    }
    detach();
    if (failure != SQLITE_OK) {
        logRecovery("The damaged library's rows cannot be written into the new library (" +
                    std::string(sqlite3_errstr(failure)) + ")");
        return false;
    }
    state().restored = std::move(recovered);
    return true;
}

LibraryRestore::Recovered LibraryRestore::recoveredThisRun() {
    // With the downloaded files `takeBack` listed again, and those it did not.
    Recovered recovered = state().restored;
    recovered.songs += DownloadRecovery::takenBackThisRun();
    const std::vector<std::string> notListed = DownloadRecovery::notListedThisRun();
    recovered.filesNotListed.insert(recovered.filesNotListed.end(), notListed.begin(), notListed.end());
    return recovered;
}

}  // namespace lvt
