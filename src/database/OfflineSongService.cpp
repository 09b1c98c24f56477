/*
 * Stores, lists and deletes the rows of the downloaded and device songs in the OfflineSong table.
 * Text fields travel between a song and its row by way of the shared field list, so the order of
 * that list ties together the columns, the bound values and the reads. Songs taken back into the
 * library try to keep their former ids, since other tables may refer to a song by its id. Deleting
 * a song starts with its row, and only once that is gone are its playlist entries, history,
 * download record and files cleared.
 */
#include "database/OfflineSongService.h"

#include <SQLiteCpp/Column.h>
#include <SQLiteCpp/Statement.h>
#include <nlohmann/json.hpp>

#include <regex>

#include "database/ArtistGroups.h"
#include "database/DatabaseConnection.h"
#include "database/DownloadFolder.h"
#include "database/DownloadRecord.h"
#include "database/DownloadRecovery.h"
#include "database/LibraryStatements.h"
#include "database/PlaylistDetailService.h"
#include "database/PlaylistService.h"
#include "database/SongHistoryService.h"
#include "database/SongRowFields.h"
#include "foundation/FileManager.h"
#include "service/LibsBase.h"
#include "service/StringUtils.h"

namespace lvt {

namespace {

const char* const kDeleteFailed = "delete row song failed";

// The id is column 0 and the text fields follow from column 1; the readers below count on that.
// The trailing space lets a WHERE clause be appended directly.
std::string selectSongs() {
    return "SELECT \"id\", " + SongRowFields::selectList() + " FROM \"OfflineSong\" ";
}

// An asset URL of the device's library ("ipod-library://…") names no file of the Documents folder.
bool hasScheme(const std::string& text) {
    static const std::regex scheme("^[A-Za-z][A-Za-z0-9+.-]*://");
    return std::regex_search(text, scheme);
}

}  // namespace

const TableSchema& OfflineSongService::schema() {
    return LibraryStatements::offlineSongSchema();
}

std::shared_ptr<OfflineSongService> OfflineSongService::shared() {
    return SharedInstance<OfflineSongService>::get("lvt.OfflineSongService");
}

OfflineSongService::OfflineSongService() : TableService(schema()) {
    DatabaseConnection::shared()->startTable(
        schema(), "Create table downloaded_song successful", "Create table downloaded_song failed",
        [] {
            PlaylistService::shared();
            PlaylistDetailService::shared();
            SongHistoryService::shared();
        });
}

std::optional<int64_t> OfflineSongService::insert(const SongEntity& song,
                                                  std::function<void(int64_t rowId)> later) {
    auto db = DatabaseConnection::shared();
    if (!db->canTakeChanges())
        return std::nullopt;
    SqlValues values;
    // Values are bound by position, so they must follow the field list in the order of the
    // statement's columns. Each is trimmed, as in the inserts that keep an id, so that a song is
    // stored the same way by either path.
    for (const SongTextField& field : SongRowFields::textFields())
        values.emplace_back(std::string(StringUtils::trimmed(song.*field.member)));
    auto row = db->insert(LibraryStatements::offlineSongInsert(), values, std::move(later));
    if (!row)
        DatabaseConnection::print("Insert row downloaded_song failed");
    return row;
}

namespace {

SqlValues textValuesOf(const SongEntity& song) {
    SqlValues values;
    for (const SongTextField& field : SongRowFields::textFields())
        values.emplace_back(std::string(StringUtils::trimmed(song.*field.member)));
    return values;
}

// The row of `song` under the id `id`, when no row has that id.
DatabaseConnection::Statement insertUnderId(const SongEntity& song, std::int64_t id) {
    // Selecting the values under a condition, instead of using VALUES, makes a taken id add no row
    // rather than fail on it. The id is bound twice: first as the value of the column, last for
    // the check.
    static const std::string sql = "INSERT INTO \"OfflineSong\" (\"id\", " +
                                   OfflineSongService::schema().valueColumns() + ") SELECT ?, " +
                                   OfflineSongService::schema().placeholders() +
                                   " WHERE NOT EXISTS (SELECT 1 FROM \"OfflineSong\" WHERE \"id\" = ?)";
    SqlValues values{id};
    for (auto& value : textValuesOf(song))
        values.push_back(std::move(value));
    values.emplace_back(id);
    return {sql, std::move(values)};
}

// The row of `song` under a new id, unless the row under the id `id` is its own (stored just before).
DatabaseConnection::Statement insertUnlessStoredUnder(const SongEntity& song, std::int64_t id) {
    // Meant to run right after the insert under the id. The id alone cannot tell whether that
    // insert took effect, as another song may hold it, so the file's path is compared too, trimmed
    // just as it was stored.
    static const std::string sql =
        "INSERT INTO \"OfflineSong\" (" + OfflineSongService::schema().valueColumns() + ") SELECT " +
        OfflineSongService::schema().placeholders() +
        " WHERE NOT EXISTS (SELECT 1 FROM \"OfflineSong\" WHERE \"id\" = ? AND \"localUrl\" = ?)";
    SqlValues values = textValuesOf(song);
    values.emplace_back(id);
    values.emplace_back(std::string(StringUtils::trimmed(song.localUrl)));
    return {sql, std::move(values)};
}

}  // namespace

// Tries the song's former id first and falls back to a new one. An id that is not a positive
// number goes straight to the plain insert, as does a call without a connection, so that insert
// alone answers for that case.
std::optional<int64_t> OfflineSongService::insertKeepingId(const SongEntity& song) {
    const auto id = StringUtils::parseInt64(song.id);
    auto db = DatabaseConnection::shared();
    if (!id || *id <= 0 || !db->connection())
        return insert(song);
    const DatabaseConnection::Statement underId = insertUnderId(song, *id);
    const auto stored = db->execute(underId.sql, underId.values);
    // One changed row means the id was free and is kept. No changed row means another row has it,
    // and the song then gets a new id below.
    if (stored && *stored == 1)
        return id;
    return insert(song);
}

// Prepares every statement before running any, so no result can steer the next one; the SQL
// conditions make the choice instead. For a song with id 7: if 7 is free, the first statement
// stores it and the second finds it there and adds nothing. If another file's row has 7, the first
// adds nothing and the second stores the song under a new id. If 7 already holds this same path,
// neither adds a row.
bool OfflineSongService::insertAllKeepingIds(const std::vector<const SongEntity*>& songs) {
    auto db = DatabaseConnection::shared();
    if (songs.empty())
        return true;
    if (!db->connection())
        return false;
    std::vector<DatabaseConnection::Statement> statements;
    statements.reserve(songs.size() * 2);
    for (const SongEntity* song : songs) {
        if (const auto id = StringUtils::parseInt64(song->id); id && *id > 0) {
            statements.push_back(insertUnderId(*song, *id));
            statements.push_back(insertUnlessStoredUnder(*song, *id));
        } else {
            statements.push_back({LibraryStatements::offlineSongInsert(), textValuesOf(*song)});
        }
    }
    // The whole list goes over in one call with one result, so the answer is for all the songs and
    // does not tell which one failed.
    const bool stored =
        db->writeTogether(std::move(statements), "the downloaded songs taken back").has_value();
    if (!stored)
        DatabaseConnection::print("Insert rows downloaded_song failed");
    return stored;
}

// Shared by the lists below. `where` becomes part of the SQL text, so it must be fixed text with
// exactly one placeholder, and whatever comes from outside belongs in `value`, which is bound.
// `deviceArtwork` only chooses where the cover is looked for later.
std::vector<std::shared_ptr<SongEntity>> OfflineSongService::songs(const std::string& where,
                                                                   const std::string& value,
                                                                   const char* failureText,
                                                                   bool deviceArtwork) {
    // The rows name their covers; a cover is read when a view shows it (`ServiceImages::showCover`, on
    // the image loader's work queue).
    SongRowFields::Reader reader;
    return DatabaseConnection::shared()->selectList(
        selectSongs() + where + " ORDER BY \"musicTitle\" ASC", {value}, failureText,
        [&](SQLite::Statement& row) {
            auto song = std::make_shared<SongEntity>();
            song->id = std::to_string(row.getColumn(0).getInt64());
            reader.read(row, *song);
            song->isOnline = false;
            song->localCover = deviceArtwork ? LocalCover::deviceArtwork : LocalCover::file;
            return song;
        });
}

std::vector<std::shared_ptr<SongEntity>> OfflineSongService::getItunesList() {
    return songs("WHERE \"musicId\" = ?", "0", "Cannot query all getItunesList", true);
}

std::vector<std::shared_ptr<SongEntity>> OfflineSongService::getDownloadedSongs() {
    // Only the category is tested, so device songs, which have category "3" and music id "0", are
    // listed here as well, with their cover looked for as a file. In SQL a NULL category would
    // match neither this clause nor the one for videos.
    return songs("WHERE NOT (\"catId\" = ?)", "1", "Cannot query all tbtDownloaded", false);
}

std::vector<std::shared_ptr<SongEntity>> OfflineSongService::getDownloadedVideos() {
    return songs("WHERE \"catId\" = ?", "1", "Cannot query all OfflineSong", false);
}

// Title and artist must match the stored text exactly, and stored text is trimmed, so a name with
// outer spaces finds nothing. Null when no row matches.
std::shared_ptr<SongEntity> OfflineSongService::checkExistediTunesSong(const std::string& title,
                                                                       const std::string& artist) {
    std::shared_ptr<SongEntity> song;
    DatabaseConnection::shared()->select(
        selectSongs() +
            "WHERE \"catId\" = ? AND \"musicId\" = ? AND \"musicTitle\" = ? AND \"musicArtist\" = ?"
            " LIMIT 1",
        {"3", "0", title, artist}, "Cannot query checkExistediTunesSong", [&](SQLite::Statement& row) {
            song = std::make_shared<SongEntity>();
            song->id = std::to_string(row.getColumn(0).getInt64());
            // Only the fields up to the download count.
            const auto& fields = SongRowFields::textFields();
            // Field i sits in column i + 1, because the id comes first. The count of 13 relies on
            // the order of the field list: a field inserted among the first ones shifts what is
            // filled in here.
            for (std::size_t i = 0; i < 13; ++i)
                song.get()->*fields[i].member = row.getColumn(static_cast<int>(i) + 1).getString();
            song->isOnline = false;
        });
    if (song)
        song->localCover = LocalCover::deviceArtwork;
    return song;
}

std::vector<std::shared_ptr<SongEntity>> OfflineSongService::getArtists() {
    return ArtistGroups::list(tblOfflineSong, "Cannot query all tbtDownloaded", true);
}

std::vector<std::shared_ptr<SongEntity>> OfflineSongService::getAlbums() {
    SongRowFields::Reader reader;
    // Albums are grouped by name alone, so two artists with an album of the same name share one
    // entry. The columns that are neither grouped nor counted come from one row of the group,
    // which SQLite is free to choose; they serve as a sample for the artist and cover. Rows
    // without an album name and videos are left out.
    return DatabaseConnection::shared()->selectList(
        "SELECT count(\"id\") AS \"count\", \"musicAlbum\", \"musicArtist\", \"localUrl\", \"musicId\","
        " \"coverImg\", \"previewUrl\", \"musicImg\", \"musicLength\", \"localImg\" FROM \"OfflineSong\""
        " WHERE \"musicAlbum\" IS NOT NULL AND \"musicAlbum\" <> '' AND \"catId\" <> 1"
        " GROUP BY \"musicAlbum\" ORDER BY \"musicAlbum\" ASC",
        {}, "Cannot query all tbtDownloaded", [&](SQLite::Statement& row) {
            auto album = std::make_shared<SongEntity>();
            album->count = LibsBase::anyToInt(Json(row.getColumn(0).getInt64()));
            album->isOnline = false;
            reader.read(row, *album);
            album->localCover = LocalCover::file;
            return album;
        });
}

bool OfflineSongService::existsSong(const std::string& musicId, const std::string& musicArtist,
                                    const std::string& musicBitrate) {
    // All three values must match, so the same song stored at another bitrate does not count as
    // present. One row is enough, hence the limit.
    bool found = false;
    DatabaseConnection::shared()->select(
        "SELECT \"id\" FROM \"OfflineSong\" WHERE \"musicId\" = ? AND \"musicArtist\" = ? AND "
        "\"musicBitrate\" = ?"
        " LIMIT 1",
        {musicId, musicArtist, musicBitrate}, "Cannot query all Playlist detail",
        [&](SQLite::Statement&) { found = true; });
    return found;
}

std::vector<std::shared_ptr<SongEntity>> OfflineSongService::getSongsOfAlbum(const SongEntity& song) {
    // Matches by name alone, like the grouping of the albums, so the list covers the same rows
    // that were counted there. An empty name finds nothing.
    return songs(
        "WHERE \"catId\" <> 1 AND \"musicAlbum\" IS NOT NULL AND \"musicAlbum\" <> '' AND \"musicAlbum\" = ?",
        song.musicAlbum, "Cannot query all tbtDownloaded", false);
}

// True means that no file is left to remove, not that one was deleted. False means that the path
// does not resolve inside the Documents folder or that the removal failed.
bool OfflineSongService::removeFile(const std::string& relative) {
    // A library song's asset URL names no file here: nothing to remove.
    if (hasScheme(relative))
        return true;
    const auto& files = Foundation::FileManager::defaultManager();
    const auto path = files.resolveInDocuments(relative);
    if (!path)
        return false;
    // A file that is already gone is as good as removed.
    return !files.fileExists(*path) || files.removeItem(*path);
}

// Gives the number of rows deleted, or 0. A 0 does not prove that the row is still there: it is
// also the answer when the row went but one of its files could not be removed.
int64_t OfflineSongService::deleteSong(std::optional<int64_t> id) {
    auto db = DatabaseConnection::shared();
    if (!db->connection() || !id)
        return 0;
    // Read before the delete, because the paths, title and artist needed for the clearing cannot
    // be had once the row is gone.
    std::string localUrl, localImg, musicId, musicTitle, musicArtist;
    const bool read = db->query(
        "SELECT \"localUrl\", \"localImg\", \"musicId\", \"musicTitle\", \"musicArtist\" FROM \"OfflineSong\""
        " WHERE \"id\" = ?",
        {*id}, [&](SQLite::Statement& row) {
            localUrl = row.getColumn(0).getString();
            localImg = row.getColumn(1).getString();
            musicId = row.getColumn(2).getString();
            musicTitle = row.getColumn(3).getString();
            musicArtist = row.getColumn(4).getString();
        });
    if (!read) {
        DatabaseConnection::print(kDeleteFailed);
        return 0;
    }
    const int64_t deleted =
        db->change(LibraryStatements::offlineSongDelete, {*id}, kDeleteFailed).value_or(0);
    if (deleted == 0)
        return 0;
    // Reached only when a row was really deleted, so a failed delete leaves playlists and history
    // as they were. Playlist entries are found by the row's id, history entries by title and
    // artist.
    PlaylistDetailService::shared()->deleteSong(*id);
    SongHistoryService::shared()->deleteSong(musicTitle, musicArtist);
    // A file of the downloads' folders is the song's own, also for a song taken back into the library
    // without the service's id.
    const bool hasMusicId = !StringUtils::isBlank(musicId);
    // A blank path is never owned. Otherwise a music id is enough, and "0" counts as one: a device
    // song's asset URL passes here, and `removeFile` then leaves it alone. Without a music id,
    // only a path in the downloads' folders may be removed, so that a file from elsewhere is not
    // deleted with the row.
    const auto owned = [&](const std::string& path) {
        return !StringUtils::isBlank(path) && (hasMusicId || DownloadFolder::isDownloadPath(path));
    };
    // A download's record goes with its row, whether or not its file can go.
    if (owned(localUrl))
        DownloadRecord::remove(localUrl);
    if (owned(localUrl) && !removeFile(localUrl)) {
        // The row is gone: its file, which stays, is never to be taken back into the library.
        DownloadRecovery::noteRemoved(localUrl);
        DatabaseConnection::print(kDeleteFailed);
        return 0;
    }
    // The cover is tried only after the song's file is dealt with. Nothing is noted for recovery
    // if it stays, unlike for the song's file.
    if (owned(localImg) && !removeFile(localImg)) {
        DatabaseConnection::print(kDeleteFailed);
        return 0;
    }
    return deleted;
}

}  // namespace lvt
