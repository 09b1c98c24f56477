#include "database/LibraryRestore.h"

#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <unordered_set>
#include <utility>

#include "database/DamagedLibraryReader.h"
#include "database/DownloadRecord.h"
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

// Which part of what came back a table's rows count for.
enum class Part { songs, playlists, playlistSongs, history };

// A table of the library as its service tells it; a damaged row of it is named by `nameColumn`.
struct LibraryTable {
    const TableSchema& schema;
    Part part;
    const char* nameColumn;
};

// The library's tables, the songs and playlists before the links between them.
std::vector<LibraryTable> libraryTables() {
    return {{OfflineSongService::schema(), Part::songs, "musicTitle"},
            {PlaylistService::schema(), Part::playlists, "name"},
            {PlaylistDetailService::schema(), Part::playlistSongs, nullptr},
            {SongHistoryService::schema(), Part::history, nullptr}};
}

bool contains(const IdRanges& ranges, std::int64_t id) {
    return std::any_of(
        ranges.begin(), ranges.end(),
        [id](const IdRange& range) { return range.first <= id && id <= range.last; });
}

// The ids of `table`'s rows in `ids` that `fresh` does not hold.
std::set<std::int64_t> absent(sqlite3* db, const std::string& table, const std::set<std::int64_t>& ids) {
    std::set<std::int64_t> missing;
    sqlite3_stmt* query = nullptr;
    if (sqlite3_prepare_v2(
            db, ("SELECT 1 FROM " + DamagedLibraryReader::quoted(table) + " WHERE \"id\" = ?1").c_str(), -1,
            &query, nullptr) == SQLITE_OK)
        for (const std::int64_t id : ids) {
            sqlite3_bind_int64(query, 1, id);
            if (sqlite3_step(query) != SQLITE_ROW)
                missing.insert(id);
            sqlite3_reset(query);
        }
    sqlite3_finalize(query);
    return missing;
}

// What is known of the songs and playlists after their rows came back: the ids the listener removed
// (read through without finding in the damaged file, or a song whose file and record went with it), and
// the downloaded songs whose files are gone, by row id.
struct Removed {
    IdRanges songsReadThrough;
    IdRanges playlistsReadThrough;
    std::set<std::int64_t> songs;
    std::map<std::int64_t, std::string> filesGone;
};

// Drops the links the last good copy gave (those outside `fromDamaged`) to songs or playlists the listener
// removed since: they were removed with them, and are not lost.
int dropRemovedLinks(sqlite3* db, const Removed& removed, const IdRanges& fromDamaged) {
    const std::string links = DamagedLibraryReader::quoted(PlaylistDetailService::tblPlaylistDetail);
    std::vector<std::int64_t> dropped;
    sqlite3_stmt* query = nullptr;
    const std::string sql =
        "SELECT d.\"id\", d.\"song_id\", CAST(d.\"playlist_id\" AS INTEGER), "
        "NOT EXISTS (SELECT 1 FROM " +
        DamagedLibraryReader::quoted(OfflineSongService::tblOfflineSong) +
        " s WHERE s.\"id\" = d.\"song_id\"), NOT EXISTS (SELECT 1 FROM " +
        DamagedLibraryReader::quoted(PlaylistService::tblPlaylist) +
        " p WHERE p.\"id\" = CAST(d.\"playlist_id\" AS INTEGER)) FROM " + links + " d";
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &query, nullptr) == SQLITE_OK)
        while (sqlite3_step(query) == SQLITE_ROW) {
            const std::int64_t song = sqlite3_column_int64(query, 1);
            const std::int64_t playlist = sqlite3_column_int64(query, 2);
            const bool songRemoved = sqlite3_column_int(query, 3) && song > 0 &&
                                     !removed.filesGone.count(song) &&
                                     (removed.songs.count(song) || contains(removed.songsReadThrough, song));
            const bool playlistRemoved =
                sqlite3_column_int(query, 4) && contains(removed.playlistsReadThrough, playlist);
            const std::int64_t id = sqlite3_column_int64(query, 0);
            if ((songRemoved || playlistRemoved) && !contains(fromDamaged, id))
                dropped.push_back(id);
        }
    sqlite3_finalize(query);
    int rc = SQLITE_OK;
    if (sqlite3_prepare_v2(db, ("DELETE FROM " + links + " WHERE \"id\" = ?1").c_str(), -1, &query,
                           nullptr) == SQLITE_OK) {
        for (const std::int64_t id : dropped) {
            sqlite3_bind_int64(query, 1, id);
            if (sqlite3_step(query) != SQLITE_DONE)
                rc = sqlite3_errcode(db);
            sqlite3_reset(query);
        }
    } else {
        rc = sqlite3_errcode(db);
    }
    sqlite3_finalize(query);
    if (!dropped.empty())
        logRecovery("Playlist links to songs or playlists removed since the last good copy dropped: " +
                    std::to_string(dropped.size()));
    return rc;
}

// The names of the damaged rows of a table that neither source gave back whole.
std::vector<std::string> namesNotTakenBack(sqlite3* db, const std::string& table,
                                           const std::map<std::int64_t, std::string>& damaged) {
    std::set<std::int64_t> ids;
    for (const auto& [id, name] : damaged)
        ids.insert(id);
    std::vector<std::string> names;
    for (const std::int64_t id : absent(db, table, ids))
        names.push_back(damaged.at(id));
    return names;
}

// The time the last good copy at `copy` was written.
std::optional<std::chrono::system_clock::time_point> writtenAt(const fs::path& copy) {
    std::error_code ec;
    const auto time = fs::last_write_time(copy, ec);
    if (ec)
        return std::nullopt;
    // As far from now on the system's clock as on the files'.
    return std::chrono::system_clock::now() + std::chrono::duration_cast<std::chrono::system_clock::duration>(
                                                  time - fs::file_time_type::clock::now());
}

// Makes the tables in `fresh` and takes their rows back from `newer` and `older`, in one transaction:
// `failure` tells why it was rolled back.
LibraryRestore::Recovered takeBackTables(sqlite3* fresh, DamagedLibraryReader& newer,
                                         DamagedLibraryReader* older, bool byRanges, int& failure) {
    using Loss = LibraryRestore::Loss;
    LibraryRestore::Recovered recovered;
    failure = runSql(fresh, "BEGIN");
    if (failure != SQLITE_OK)
        return recovered;
    // The downloaded songs whose files are gone, by row id: such a song cannot be played, and its row is
    // not taken back.
    Removed removed;
    std::unordered_set<std::string> present;
    for (const LibraryTable& table : libraryTables()) {
        const std::string& name = table.schema.table();
        // Made from the app's own schema: the damaged file's text is never run.
        if ((failure = runSql(fresh, table.schema.createStatement())) != SQLITE_OK) {
            logRecovery("The table " + name + " cannot be made in the new library");
            break;
        }
        // A table neither file lists had no rows to lose.
        const auto lists = [&](const DamagedLibraryReader* reader) {
            return reader &&
                   std::any_of(reader->tables().begin(), reader->tables().end(),
                               [&](const DamagedLibraryReader::Table& t) { return t.name == name; });
        };
        LibraryTableCopier copier(fresh, name, byRanges);
        if (!copier.ready() || !(lists(&newer) || lists(older)))
            continue;
        if (table.nameColumn)
            copier.nameRowsBy(table.nameColumn);
        // Whether the rows being copied come from the last good copy.
        bool fromCopy = false;
        if (table.part == Part::songs) {
            // The files of the downloads' folder are listed once; another path is looked at itself.
            const auto files =
                DownloadRecovery::mediaFiles(Foundation::FileManager::defaultManager().documentsDirectory());
            present.insert(files.begin(), files.end());
            copier.leaveOut(
                {"localUrl", "musicTitle"}, [&](std::int64_t id, const std::vector<std::string>& row) {
                    const std::string& url = row[0];
                    if (present.count(url) || !DownloadRecovery::isDownloadPath(url) ||
                        DownloadRecovery::fileThere(url))
                        return false;
                    // A song of the copy whose file went with its record was removed since by the listener.
                    const auto record = DownloadRecord::pathFor(url);
                    if (fromCopy && !(record && DownloadRecovery::fileThere(*record)))
                        removed.songs.insert(id);
                    else
                        removed.filesGone[id] = row[1].empty() ? fs::path(url).filename().string() : row[1];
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
            fromCopy = true;
            knownFromCopy =
                upTo(copier.copy(*older, kLastCopySchema, inCopy), copyCounter.value_or(INT64_MAX));
        }
        if ((failure = copier.failure()) != SQLITE_OK)
            break;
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
        switch (table.part) {
            case Part::songs:
                recovered.songs = copier.copied();
                recovered.songsNotTakenBack = namesNotTakenBack(fresh, name, copier.damaged());
                removed.songsReadThrough = readWhole;
                break;
            case Part::playlists:
                recovered.playlists = copier.copied();
                recovered.playlistsLost = loss;
                recovered.playlistsNotTakenBack = namesNotTakenBack(fresh, name, copier.damaged());
                removed.playlistsReadThrough = readWhole;
                break;
            case Part::playlistSongs:
                if ((failure = dropRemovedLinks(fresh, removed, readWhole)) != SQLITE_OK)
                    break;
                recovered.playlistSongsLost = loss;
                break;
            case Part::history:
                recovered.historyRows = copier.copied();
                recovered.historyLost = loss;
                break;
        }
        if (failure != SQLITE_OK)
            break;
    }
    if (!newer.isReadable() && !(older && older->isReadable())) {
        // Nothing tells what the library held.
        recovered.playlistsLost = Loss::all;
        recovered.historyLost = Loss::all;
    }
    for (auto& [id, title] : removed.filesGone)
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
        recovered = takeBackTables(fresh, newer, older ? &*older : nullptr, byRanges, failure);
        if (failure == SQLITE_OK || LibraryTableCopier::isWritingFault(failure))
            break;
    }
    detach();
    if (failure != SQLITE_OK) {
        logRecovery("The damaged library's rows cannot be written into the new library (" +
                    std::string(sqlite3_errstr(failure)) + ")");
        return false;
    }
    if (!newer.isReadable() && older && older->isReadable())
        // All came from the copy: what was changed after it was written may be lost.
        recovered.lastCopyWritten = writtenAt(lastGoodCopy);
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
