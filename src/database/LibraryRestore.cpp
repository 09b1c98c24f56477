#include "database/LibraryRestore.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string_view>
#include <utility>

#include "database/DamagedLibraryReader.h"
#include "database/DownloadFolder.h"
#include "database/DownloadRecord.h"
#include "database/LibraryChangeMark.h"
#include "database/LibraryHealth.h"
#include "database/LibraryTableCopier.h"
#include "database/MediaFileProbe.h"
#include "database/OfflineSongService.h"
#include "database/PlaylistDetailService.h"
#include "database/PlaylistService.h"
#include "database/SongHistoryService.h"
#include "database/SongRowFields.h"
#include "foundation/FileManager.h"
#include "foundation/Log.h"
#include "foundation/ProcessReset.h"
#include "service/StringUtils.h"

namespace lvt {

namespace fs = std::filesystem;

namespace {

constexpr const char* kLogCategory = "database";

struct State {
    // What the library's last restore took back, and what it could not.
    LibraryNotice::Recovered restored;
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

// The ids both `a` and `b` hold.
IdRanges overlap(const IdRanges& a, const IdRanges& b) {
    IdRanges both;
    for (const IdRange& x : a)
        for (const IdRange& y : b)
            if (x.first <= y.last && y.first <= x.last)
                both.push_back({std::max(x.first, y.first), std::min(x.last, y.last)});
    return both;
}

// `verb` ("SELECT count(*)", "DELETE") over the rows of `table` of the library open on `db` with ids from
// ?1 to ?2, prepared: null when it cannot be.
sqlite3_stmt* overIds(sqlite3* db, const std::string& verb, const std::string& table) {
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(
            db,
            (verb + " FROM " + DamagedLibraryReader::quoted(table) + " WHERE rowid >= ?1 AND rowid <= ?2")
                .c_str(),
            -1, &statement, nullptr) != SQLITE_OK) {
        sqlite3_finalize(statement);
        return nullptr;
    }
    return statement;
}

// The ids of a table that may be lost: those the damaged file had given (up to its counter) that neither
// it nor the copy could tell of.
IdRanges lostIds(const IdRanges& unknown, const IdRanges& knownFromCopy,
                 std::optional<std::int64_t> counter) {
    // The row ids given start at 1; without its counter the damaged file may have given any.
    const IdRanges given =
        upTo(DamagedLibraryReader::complement(IdRanges{{INT64_MIN, 0}}, DamagedLibraryReader::kEveryId),
             counter.value_or(INT64_MAX));
    IdRanges lost;
    for (const IdRange& part : overlap(given, unknown))
        for (const IdRange& left : DamagedLibraryReader::complement(knownFromCopy, part))
            lost.push_back(left);
    return lost;
}

// How many rows the leaves holding the ids `lost` held that did not come back (are not in the fresh
// library's `table`, nor among `told`, told by themselves): none where some of those ids lie beneath a leaf
// whose cells cannot be counted, or beneath no leaf known.
std::optional<std::size_t> rowsLost(const IdRanges& lost,
                                    const std::optional<std::vector<DamagedLibraryReader::LeafCells>>& leaves,
                                    sqlite3* fresh, const std::string& table,
                                    const std::set<std::int64_t>& told) {
    if (!leaves)
        return std::nullopt;
    sqlite3_stmt* back = overIds(fresh, "SELECT count(*)", table);
    if (!back)
        return std::nullopt;
    std::optional<std::size_t> count = 0;
    IdRanges beneath;
    for (const DamagedLibraryReader::LeafCells& leaf : *leaves) {
        beneath.push_back(leaf.ids);
        if (!std::any_of(lost.begin(), lost.end(), [&](const IdRange& range) {
                return range.first <= leaf.ids.last && leaf.ids.first <= range.last;
            }))
            continue;
        sqlite3_reset(back);
        sqlite3_bind_int64(back, 1, leaf.ids.first);
        sqlite3_bind_int64(back, 2, leaf.ids.last);
        if (leaf.cells < 0 || sqlite3_step(back) != SQLITE_ROW) {
            count.reset();
            break;
        }
        const std::int64_t cameBack =
            sqlite3_column_int64(back, 0) +
            std::distance(told.lower_bound(leaf.ids.first), told.upper_bound(leaf.ids.last));
        *count += static_cast<std::size_t>(std::max<std::int64_t>(leaf.cells - cameBack, 0));
    }
    sqlite3_finalize(back);
    for (const IdRange& range : lost)
        if (!DamagedLibraryReader::complement(beneath, range).empty())
            return std::nullopt;
    return count;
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
    const std::string& sql = PlaylistDetailService::playlistsMissingSongsQuery();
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

// The downloads' media folder, open for reading the sizes of its files: one look at a file each, never
// along the whole path of Documents.
class MediaFolder {
  public:
    MediaFolder() = default;
    explicit MediaFolder(const fs::path& documents)
        : fd_(::open((documents / DownloadFolder::mediaFolder).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {
    }
    MediaFolder(MediaFolder&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
    MediaFolder& operator=(MediaFolder&& other) noexcept {
        std::swap(fd_, other.fd_);
        return *this;
    }
    ~MediaFolder() {
        if (fd_ >= 0)
            ::close(fd_);
    }

    // The size of the file at `path` (normal, relative to Documents) when it is a file of the folder
    // itself; none for another path, or a file that is not there.
    std::optional<std::uintmax_t> sizeOf(const std::string& path) const {
        const std::string_view folder = DownloadFolder::mediaFolder;
        if (fd_ < 0 || path.size() <= folder.size() + 1 || path.compare(0, folder.size(), folder) != 0 ||
            path[folder.size()] != '/' || path.find('/', folder.size() + 1) != std::string::npos)
            return std::nullopt;
        struct stat status {};
        if (::fstatat(fd_, path.c_str() + folder.size() + 1, &status, 0) != 0 || !S_ISREG(status.st_mode))
            return std::nullopt;
        return static_cast<std::uintmax_t>(status.st_size);
    }

  private:
    int fd_ = -1;
};

// The names the damaged file and the last good copy are attached under.
const std::string kDamagedSchema = "damaged";
const std::string kLastCopySchema = "lastcopy";

// Which part of what came back a table's rows count for.
enum class Part { songs, playlists, playlistSongs, history };

// A table of the library as its service tells it; a damaged row of it is named by `nameColumn`, and kept
// under `unnamed` (the n-th one numbered) when that column alone cannot be read.
struct LibraryTable {
    const TableSchema& schema;
    Part part;
    const char* nameColumn;
    const char* unnamed;
};

// The library's tables, the songs and playlists before the links between them.
std::vector<LibraryTable> libraryTables() {
    return {{OfflineSongService::schema(), Part::songs, "musicTitle", LibraryRestore::kUnnamedSong},
            {PlaylistService::schema(), Part::playlists, "name", LibraryRestore::kUnnamedPlaylist},
            {PlaylistDetailService::schema(), Part::playlistSongs, nullptr, nullptr},
            {SongHistoryService::schema(), Part::history, nullptr, nullptr}};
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
// the downloaded songs whose files are gone, by row id. A song read through was removed since the last
// good copy only where the copy holds it (`songInCopy`, asked of those alone).
struct Removed {
    IdRanges songsReadThrough;
    std::function<bool(std::int64_t id)> songInCopy;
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
            const bool songRemoved =
                sqlite3_column_int(query, 3) && song > 0 && !removed.filesGone.count(song) &&
                (removed.songs.count(song) || (contains(removed.songsReadThrough, song) &&
                                               removed.songInCopy && removed.songInCopy(song)));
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

// The damaged rows of a table that neither source gave back, by id, with the names they could be read with.
std::vector<LibraryNotice::Row> rowsNotTakenBack(sqlite3* db, const std::string& table,
                                                 const std::map<std::int64_t, std::string>& damaged) {
    std::set<std::int64_t> ids;
    for (const auto& [id, name] : damaged)
        ids.insert(id);
    std::vector<LibraryNotice::Row> rows;
    for (const std::int64_t id : absent(db, table, ids))
        rows.push_back({id, damaged.at(id)});
    return rows;
}

// Drops the playlists' songs whose playlist is not in the library (it could not be taken back): nothing
// links to no playlist. `dropped`: how many went.
int dropLinksToNoPlaylist(sqlite3* db, std::size_t& dropped) {
    const int rc =
        runSql(db, "DELETE FROM " + DamagedLibraryReader::quoted(PlaylistDetailService::tblPlaylistDetail) +
                       " WHERE NOT EXISTS (SELECT 1 FROM " +
                       DamagedLibraryReader::quoted(PlaylistService::tblPlaylist) +
                       " p WHERE p.\"id\" = CAST(\"playlist_id\" AS INTEGER))");
    dropped = rc == SQLITE_OK ? static_cast<std::size_t>(sqlite3_changes(db)) : 0;
    if (dropped > 0)
        logRecovery("Playlist links to playlists not taken back dropped: " + std::to_string(dropped));
    return rc;
}

// The mark the last kept change written left in the library (`KeptChanges`): the damaged file's where its
// own header tells it, else the copy's, which the rows came from then. Carried into the fresh library, so
// that a kept change it holds is never written twice.
std::int64_t lastKeptMark(sqlite3* fresh, bool fromDamaged, bool fromCopy) {
    const char* sql = fromDamaged ? "PRAGMA damaged.user_version"
                      : fromCopy  ? "PRAGMA lastcopy.user_version"
                                  : nullptr;
    std::int64_t mark = 0;
    sqlite3_stmt* query = nullptr;
    if (sql && sqlite3_prepare_v2(fresh, sql, -1, &query, nullptr) == SQLITE_OK &&
        sqlite3_step(query) == SQLITE_ROW)
        mark = sqlite3_column_int64(query, 0);
    sqlite3_finalize(query);
    return mark;
}

// Takes the library's tables back into `fresh` from `newer` (the damaged file) and `older` (the last good
// copy), in one transaction, table by table: `failure` tells why it was rolled back.
class TablesTakeBack {
  public:
    TablesTakeBack(sqlite3* fresh, DamagedLibraryReader& newer, DamagedLibraryReader* older, bool byRanges,
                   bool logCommitsLost, bool copyNewer, bool changedSinceCopy)
        : fresh_(fresh),
          newer_(newer),
          older_(older),
          byRanges_(byRanges),
          logCommitsLost_(logCommitsLost),
          copyNewer_(logCommitsLost && copyNewer),
          changedSinceCopy_(changedSinceCopy) {}

    LibraryRestore::Recovered run(int& failure) {
        failure = runSql(fresh_, "BEGIN");
        if (failure != SQLITE_OK)
            return recovered_;
        for (const LibraryTable& table : libraryTables())
            if ((failure = takeBack(table)) != SQLITE_OK)
                break;
        if (!newer_.isReadable() && !(older_ && older_->isReadable())) {
            // Nothing tells what the library held.
            recovered_.playlistsLost = Loss::all;
            recovered_.historyLost = Loss::all;
        }
        for (auto& [id, title] : removed_.filesGone)
            recovered_.songsMissingFiles.push_back(std::move(title));
        if (failure == SQLITE_OK) {
            recovered_.playlistsMissingSongs = playlistsMissingSongs(fresh_);
            failure = runSql(fresh_, "COMMIT");
        }
        if (failure != SQLITE_OK && !sqlite3_get_autocommit(fresh_))
            runSql(fresh_, "ROLLBACK");
        return recovered_;
    }

  private:
    using Loss = LibraryNotice::Loss;

    // What the two sources gave of a table's rows.
    struct Copied {
        // The ranges of ids the damaged file was read through whole.
        IdRanges readWhole;
        std::size_t fromDamaged = 0;
        std::size_t fromCopy = 0;
        // The ids of damaged leaves every row of which was read, after the copy.
        IdRanges readAfterCopy;
        // The ids neither the damaged file could tell of, and those of them the copy told of.
        IdRanges unknown;
        IdRanges knownFromCopy;
        std::optional<std::int64_t> copyCounter;
        // The damaged rows kept under a name saying theirs cannot be read.
        std::size_t keptUnnamed = 0;
        // The rows of the copy the damaged file lacked where its log's lost commits may have held them.
        std::size_t fromCopyPastLog = 0;
        // The rows the copier stored and the copy's rows took the place of, or left removed.
        std::size_t dropped = 0;
        // A failure to write the library met apart from the copier's.
        int failure = SQLITE_OK;
    };

    // Makes `table` and takes its rows back: a failure to write.
    int takeBack(const LibraryTable& table) {
        const std::string& name = table.schema.table();
        // Made from the app's own schema: the damaged file's text is never run.
        if (const int rc = runSql(fresh_, table.schema.createStatement()); rc != SQLITE_OK) {
            logRecovery("The table " + name + " cannot be made in the new library");
            return rc;
        }
        LibraryTableCopier copier(fresh_, name, byRanges_);
        // A table neither file lists had no rows to lose.
        if (!copier.ready() || !(lists(&newer_, name) || lists(older_, name)))
            return SQLITE_OK;
        if (table.nameColumn)
            copier.nameRowsBy(table.nameColumn);
        if (table.part == Part::songs)
            leaveOutSongsNotToList(copier);
        Copied copied = copyRows(name, copier);
        if (copied.failure != SQLITE_OK)
            return copied.failure;
        if (copier.failure() != SQLITE_OK)
            return copier.failure();
        if (table.unnamed)
            copied.keptUnnamed = keepDamaged(table, copier);
        if (copier.failure() != SQLITE_OK)
            return copier.failure();
        logRecovery("Rows of " + name + " taken back: " + std::to_string(copied.fromDamaged) +
                    " from the damaged file, " + std::to_string(copied.fromCopy) +
                    " from the last good copy");
        return account(table, copier, copied);
    }

    static bool lists(const DamagedLibraryReader* reader, const std::string& table) {
        return reader && std::any_of(
                             reader->tables().begin(), reader->tables().end(),
                             [&](const DamagedLibraryReader::Table& t) { return t.name == table; });
    }

    // A downloaded song whose file is gone cannot be played: its row is not taken back, and it is told
    // missing unless the listener removed it. One whose file is cut short is not listed from its row: its
    // file, which no row claims then, is named as the files no row claims are (`DownloadRecovery`). Only
    // a file whose size says it may be cut short is opened to tell.
    void leaveOutSongsNotToList(LibraryTableCopier& copier) {
        const fs::path documents = Foundation::FileManager::defaultManager().documentsDirectory();
        mediaFolder_ = MediaFolder(documents);
        copier.leaveOut({"localUrl", "musicTitle", "catId", "musicLength", "musicBitrate"},
                        [this, documents](std::int64_t id, const std::vector<std::string>& row) {
                            return leftOut(documents, id, row);
                        });
    }

    // Whether the song with the row `row` (its file, title, category, length and rate) is not to be
    // listed from its row.
    bool leftOut(const fs::path& documents, std::int64_t id, const std::vector<std::string>& row) {
        const std::string url = DownloadFolder::normalPath(row[0]);
        if (const auto bytes = mediaFolder_.sizeOf(url)) {
            std::string_view catId = row[2];
            std::string_view seconds = row[3];
            std::string_view kbps = row[4];
            // Its record may still tell what its row does not.
            std::optional<SongEntity> record;
            if ((StringUtils::isBlank(seconds) || StringUtils::isBlank(kbps)) &&
                (record = DownloadRecord::read(url))) {
                catId = record->catId;
                seconds = record->musicLength;
                kbps = record->musicBitrate;
            }
            if (!MediaFileProbe::mayBeCutShort(*bytes, catId, seconds, kbps))
                return false;
            // Opened once, whichever source gives its row.
            const auto [probed, first] = endsEarly_.try_emplace(url, false);
            if (first)
                probed->second =
                    MediaFileProbe::probe(documents / url).verdict == MediaFileProbe::Verdict::endsEarly;
            return probed->second;
        }
        if (!DownloadFolder::isDownloadPath(url) || DownloadFolder::fileThere(url))
            return false;
        // A song of the copy whose file went with its record was removed since by the listener.
        const auto record = DownloadRecord::pathFor(url);
        if (fromCopy_ && !(record && DownloadFolder::fileThere(*record)))
            removed_.songs.insert(id);
        else
            removed_.filesGone[id] = row[1].empty() ? fs::path(url).filename().string() : row[1];
        return true;
    }

    // The rows of the damaged file where they can be read whole, then those of the copy for the rest, then
    // those of the damaged file's damaged leaves that still read, for the ids neither gave (the copy's row
    // wins wherever a leaf was damaged).
    Copied copyRows(const std::string& name, LibraryTableCopier& copier) {
        Copied copied = copyWholeLeavesAndCopy(name, copier);
        const IdRanges read = readDamagedLeaves(copier, copied);
        copied.readAfterCopy.insert(copied.readAfterCopy.end(), read.begin(), read.end());
        return copied;
    }

    // The rows of the damaged leaves of the damaged file for the ids not taken back yet: the ids they
    // tell (held by a cell read whole, or by none).
    IdRanges readDamagedLeaves(LibraryTableCopier& copier, Copied& copied) {
        const std::size_t before = copier.copied();
        fromCopy_ = false;
        const IdRanges told =
            copier.copy(newer_, kDamagedSchema, copied.unknown, DamagedLibraryReader::Leaves::damaged);
        copied.fromDamaged += copier.copied() - before;
        return told;
    }

    // The rows of the damaged file's leaves read whole, then the copy's for the ids they cannot tell.
    Copied copyWholeLeavesAndCopy(const std::string& name, LibraryTableCopier& copier) {
        Copied copied;
        fromCopy_ = false;
        copied.readWhole = copier.copyWhole(newer_, kDamagedSchema, DamagedLibraryReader::kEveryId);
        copied.fromDamaged = copier.copied();
        copied.unknown = DamagedLibraryReader::complement(copied.readWhole);
        if (older_ && logCommitsLost_)
            // Read without the commits its log lost, the damaged file tells no removal since the copy.
            return copyPastLostCommits(name, copier, copied);
        if (!older_ || copied.unknown.empty())
            return copied;
        if (changedSinceCopy_) {
            // The listener's changes since the copy: the cells of damaged leaves read whole stand over the
            // copy's rows, and an id a leaf tells it no longer holds stays removed.
            copied.readAfterCopy = readDamagedLeaves(copier, copied);
            IdRanges told = copied.readWhole;
            told.insert(told.end(), copied.readAfterCopy.begin(), copied.readAfterCopy.end());
            std::sort(told.begin(), told.end(),
                      [](const IdRange& a, const IdRange& b) { return a.first < b.first; });
            copied.unknown = DamagedLibraryReader::complement(told);
        }
        IdRanges inCopy;
        for (const IdRange& range : copied.unknown) {
            const IdRanges covered = older_->cover(name, range);
            inCopy.insert(inCopy.end(), covered.begin(), covered.end());
        }
        // What the copy was read through holds every row it knew; the highest id it shows (its counter,
        // its rows) tells which ids it had given when it was made.
        copied.copyCounter = older_->highestIdShown(name);
        fromCopy_ = true;
        const std::size_t before = copier.copied();
        copied.knownFromCopy =
            upTo(copier.copy(*older_, kLastCopySchema, inCopy), copied.copyCounter.value_or(INT64_MAX));
        copied.fromCopy = copier.copied() - before;
        // Changed since the copy, where the damaged file cannot tell: the copy's rows may undo a change,
        // and bring back what was removed since; told so.
        if (changedSinceCopy_)
            copied.fromCopyPastLog = copied.fromCopy;
        return copied;
    }

    // Every row of the copy the damaged file did not give: those of its ids it could not tell, and those
    // its log's lost commits may have held (counted).
    Copied copyPastLostCommits(const std::string& name, LibraryTableCopier& copier, Copied copied) {
        copied.copyCounter = older_->highestIdShown(name);
        fromCopy_ = true;
        const IdRanges knownFromCopy =
            copier.copy(*older_, kLastCopySchema, older_->cover(name, DamagedLibraryReader::kEveryId));
        copied.fromCopyPastLog = copier.copied() - copied.fromDamaged;
        copied.knownFromCopy = upTo(knownFromCopy, copied.copyCounter.value_or(INT64_MAX));
        if (copyNewer_)
            takeCopysRowsOverOlder(name, copier, copied);
        return copied;
    }

    // The copy newer than every row the damaged file reads (it holds a change of the commits its log lost):
    // where the copy was read through (up to the highest id it shows), the file's rows give way to the
    // copy's, and an id the copy no longer holds stays removed; the file's rows past it are newer, and
    // stay. Nor do the file's damaged leaves give back an id the copy tells.
    void takeCopysRowsOverOlder(const std::string& name, LibraryTableCopier& copier, Copied& copied) {
        const IdRanges given = overlap(copied.readWhole, copied.knownFromCopy);
        if (!given.empty()) {
            sqlite3_stmt* drop = overIds(fresh_, "DELETE", name);
            if (!drop) {
                copied.failure = sqlite3_errcode(fresh_);
                return;
            }
            for (const IdRange& range : given) {
                sqlite3_bind_int64(drop, 1, range.first);
                sqlite3_bind_int64(drop, 2, range.last);
                if (sqlite3_step(drop) != SQLITE_DONE) {
                    sqlite3_finalize(drop);
                    copied.failure = sqlite3_errcode(fresh_);
                    return;
                }
                const auto dropped = static_cast<std::size_t>(sqlite3_changes(fresh_));
                copied.fromDamaged -= dropped;
                copied.dropped += dropped;
                sqlite3_reset(drop);
            }
            sqlite3_finalize(drop);
            IdRanges inCopy;
            for (const IdRange& range : given) {
                const IdRanges covered = older_->cover(name, range);
                inCopy.insert(inCopy.end(), covered.begin(), covered.end());
            }
            const std::size_t before = copier.copied();
            copier.copy(*older_, kLastCopySchema, inCopy);
            copied.fromCopy += copier.copied() - before;
        }
        IdRanges told = copied.readWhole;
        told.insert(told.end(), copied.knownFromCopy.begin(), copied.knownFromCopy.end());
        std::sort(told.begin(), told.end(),
                  [](const IdRange& a, const IdRange& b) { return a.first < b.first; });
        copied.unknown = DamagedLibraryReader::complement(told);
    }

    // The damaged rows no source gave whole, kept where what they cannot tell can be told: a song's from
    // its download's record beside its file (as the file would come back without its row; the record of
    // another row not taken, nor a blank title), and a name alone left unreadable under a name that says
    // so, their links holding. How many were kept unnamed.
    static std::size_t keepDamaged(const LibraryTable& table, LibraryTableCopier& copier) {
        LibraryTableCopier::Mend fromRecord;
        if (table.part == Part::songs)
            fromRecord = [&table](std::int64_t id, LibraryTableCopier::Fields& row) {
                const auto url = row.find("localUrl");
                const auto record =
                    url != row.end() && url->second ? DownloadRecord::read(*url->second) : std::nullopt;
                if (!record || (!record->id.empty() && record->id != std::to_string(id)))
                    return;
                for (const SongTextField& field : SongRowFields::textFields()) {
                    const std::string& value = (*record).*field.member;
                    if (const auto column = row.find(field.column);
                        column != row.end() && !column->second &&
                        !(StringUtils::isBlank(value) && field.column == std::string_view(table.nameColumn)))
                        column->second = value;
                }
            };
        const std::string unnamed = table.unnamed;
        const LibraryTableCopier::Kept kept = copier.keepDamaged(
            fromRecord, [&](std::size_t n) { return n == 1 ? unnamed : unnamed + " " + std::to_string(n); });
        if (kept.mended > 0)
            logRecovery("Damaged rows of " + table.schema.table() +
                        " made whole from their downloads' records: " + std::to_string(kept.mended));
        if (kept.named > 0)
            logRecovery("Rows of " + table.schema.table() +
                        " whose name cannot be read kept unnamed: " + std::to_string(kept.named));
        return kept.named;
    }

    // The ids the damaged file tells, each row it holds there taken back: its leaves read whole, and where
    // its changes since the copy stand over the copy's rows, the ids its damaged leaves' cells tell.
    IdRanges readThrough(const Copied& copied) const {
        IdRanges ranges = copied.readWhole;
        if (changedSinceCopy_ && older_ && !logCommitsLost_)
            ranges.insert(ranges.end(), copied.readAfterCopy.begin(), copied.readAfterCopy.end());
        return ranges;
    }

    // The ids whose rows the damaged file gave: those it tells (`readThrough`), but where the newer copy's
    // rows took their place.
    IdRanges givenByDamaged(const Copied& copied) const {
        if (!copyNewer_)
            return readThrough(copied);
        IdRanges given;
        for (const IdRange& range : copied.readWhole)
            for (const IdRange& left : DamagedLibraryReader::complement(copied.knownFromCopy, range))
                given.push_back(left);
        return given;
    }

    // Keeps the table's counter of ids and tells what came back of it and what did not.
    int account(const LibraryTable& table, const LibraryTableCopier& copier, const Copied& copied) {
        const std::string& name = table.schema.table();
        // No counter is trusted over the rows: the highest id the file shows, at least.
        std::optional<std::int64_t> counter = newer_.highestIdShown(name);
        if (!counter && older_ && older_->isReadable() &&
            (!newer_.isReadable() || (!changedSinceCopy_ && !logCommitsLost_)))
            // Nothing tells what the damaged file held past the copy (no id of the table shows in it), and
            // nothing of it can be read, or the copy holds every change made: nothing is said lost.
            counter = copied.copyCounter;
        if (const auto highest = std::max(counter.value_or(0), copied.copyCounter.value_or(0)); highest > 0)
            keepCounter(fresh_, name, highest);
        if (counter && copied.copyCounter)
            counter = std::max(*counter, *copied.copyCounter);
        // A damaged row named by its table is told by itself (kept, or named as not taken back), never as
        // one of those lost.
        IdRanges told = copied.readWhole;
        told.insert(told.end(), copied.readAfterCopy.begin(), copied.readAfterCopy.end());
        if (table.nameColumn)
            for (const auto& [id, damagedName] : copier.damaged())
                told.push_back({id, id});
        std::sort(told.begin(), told.end(),
                  [](const IdRange& a, const IdRange& b) { return a.first < b.first; });
        const IdRanges lost = lostIds(DamagedLibraryReader::complement(told), copied.knownFromCopy, counter);
        const std::size_t taken = copier.copied() - copied.dropped;
        Loss loss = lost.empty() ? Loss::none : taken > 0 ? Loss::some : Loss::all;
        std::size_t lostCount = 0;
        if (loss != Loss::none && table.part != Part::songs) {
            // The damaged rows told by themselves are not told again among those lost.
            std::set<std::int64_t> damaged;
            if (table.nameColumn)
                for (const auto& [id, damagedName] : copier.damaged())
                    damaged.insert(id);
            const std::set<std::int64_t> toldApart = absent(fresh_, name, damaged);
            if (const auto count = rowsLost(lost, newer_.leafCells(name), fresh_, name, toldApart)) {
                lostCount = *count;
                // Every row the leaves held came back.
                if (lostCount == 0)
                    loss = Loss::none;
            }
        }
        switch (table.part) {
            case Part::songs:
                recovered_.songs = taken;
                recovered_.fromCopyPastLog.songs = copied.fromCopyPastLog;
                recovered_.songsNotTakenBack = rowsNotTakenBack(fresh_, name, copier.damaged());
                recovered_.songsUnnamed = copied.keptUnnamed;
                removed_.songsReadThrough = copied.readWhole;
                if (older_ && older_->isReadable())
                    removed_.songInCopy = [older = older_, name](std::int64_t id) {
                        bool held = false;
                        older->read(
                            name, {id, id},
                            [&held](std::int64_t, sqlite3_stmt*) {
                                held = true;
                                return true;
                            },
                            DamagedLibraryReader::Leaves::whole);
                        return held;
                    };
                break;
            case Part::playlists:
                recovered_.playlists = taken;
                recovered_.fromCopyPastLog.playlists = copied.fromCopyPastLog;
                recovered_.playlistsLost = loss;
                recovered_.playlistsLostCount = lostCount;
                recovered_.playlistsNotTakenBack = rowsNotTakenBack(fresh_, name, copier.damaged());
                recovered_.playlistsUnnamed = copied.keptUnnamed;
                removed_.playlistsReadThrough = readThrough(copied);
                break;
            case Part::playlistSongs:
                recovered_.playlistSongsLost = loss;
                recovered_.playlistSongsLostCount = lostCount;
                recovered_.fromCopyPastLog.playlistSongs = copied.fromCopyPastLog;
                if (const int rc = dropRemovedLinks(fresh_, removed_, givenByDamaged(copied));
                    rc != SQLITE_OK)
                    return rc;
                return dropLinksToNoPlaylist(fresh_, recovered_.playlistSongsLostWithPlaylists);
            case Part::history:
                recovered_.historyRows = taken;
                recovered_.fromCopyPastLog.history = copied.fromCopyPastLog;
                recovered_.historyLost = loss;
                recovered_.historyLostCount = lostCount;
                break;
        }
        return SQLITE_OK;
    }

    sqlite3* fresh_;
    DamagedLibraryReader& newer_;
    DamagedLibraryReader* older_;
    bool byRanges_;
    bool logCommitsLost_;
    // The copy holds a change of the commits the log lost: it is newer than all the damaged file reads.
    bool copyNewer_;
    // The library was changed since its last good copy was written (`LibraryChangeMark`).
    bool changedSinceCopy_;
    LibraryRestore::Recovered recovered_;
    // What is known of the songs and playlists removed, and of the songs whose files are gone.
    Removed removed_;
    MediaFolder mediaFolder_;
    // The downloaded files opened to tell whether they end early, and what they told.
    std::map<std::string, bool> endsEarly_;
    // Whether the rows being copied come from the last good copy.
    bool fromCopy_ = false;
};

}  // namespace

bool LibraryRestore::restoreLibrary(sqlite3* fresh, const fs::path& damaged, const fs::path& lastGoodCopy,
                                    bool logCommitsLost, bool copyNewer) {
    // The copy is the library page for page: its first page names the tables where the damaged file's
    // own cannot.
    DamagedLibraryReader newer(damaged, lastGoodCopy);
    std::optional<DamagedLibraryReader> older;
    std::error_code ec;
    // A copy that passes its check is read as SQLite reads it; another as a damaged file.
    const bool copySound =
        fs::is_regular_file(lastGoodCopy, ec) && LibraryHealth::passesCheck(lastGoodCopy) == true;
    if (copySound)
        older.emplace(lastGoodCopy, DamagedLibraryReader::soundFile);
    else if (fs::is_regular_file(lastGoodCopy, ec))
        older.emplace(lastGoodCopy);
    logRecovery(std::string("The damaged library's tables ") +
                (!newer.isReadable()    ? "cannot be read"
                 : newer.headerRemade() ? "are read with its header made afresh"
                                        : "are read") +
                "; the last good copy " +
                (!older ? "is not there"
                 : older->isReadable()
                     ? std::string(copySound ? "is sound, and" : "fails its check, and is") +
                           " read for what the damaged file cannot tell"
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
    const bool changedSinceCopy = LibraryChangeMark::isSet(damaged);
    Recovered recovered;
    // A statement meeting a damaged part may end the transaction: then it is done again row by row.
    int failure = SQLITE_OK;
    for (const bool byRanges : {true, false}) {
        recovered = TablesTakeBack(fresh, newer, older ? &*older : nullptr, byRanges, logCommitsLost,
                                   copyNewer, changedSinceCopy)
                        .run(failure);
        if (failure == SQLITE_OK || LibraryTableCopier::isWritingFault(failure))
            break;
    }
    if (failure == SQLITE_OK)
        failure = runSql(fresh, "PRAGMA main.user_version = " +
                                    std::to_string(lastKeptMark(fresh, newerAttached && !newer.headerRemade(),
                                                                olderAttached)));
    detach();
    if (failure != SQLITE_OK) {
        logRecovery("The damaged library's rows cannot be written into the new library (" +
                    std::string(sqlite3_errstr(failure)) + ")");
        return false;
    }
    if (!newer.isReadable() && older && older->isReadable() && LibraryChangeMark::isSet(damaged))
        // All came from the copy, and the library was changed after it was written: that may be lost.
        recovered.lastCopyWritten = writtenAt(lastGoodCopy);
    state().restored = std::move(recovered);
    return true;
}

std::optional<std::chrono::system_clock::time_point> LibraryRestore::writtenAt(const fs::path& copy) {
    std::error_code ec;
    const auto time = fs::last_write_time(copy, ec);
    if (ec)
        return std::nullopt;
    // As far from now on the system's clock as on the files'.
    return std::chrono::system_clock::now() + std::chrono::duration_cast<std::chrono::system_clock::duration>(
                                                  time - fs::file_time_type::clock::now());
}

LibraryRestore::Recovered LibraryRestore::recoveredThisRun() {
    return state().restored;
}

}  // namespace lvt
