/*
 * Keeps the links between playlists and songs, and lists songs by whether a playlist holds them.
 * Writes go through the shared `DatabaseConnection`, mostly as statements from
 * `LibraryStatements`; reads build their own SQL and turn rows into `SongEntity` objects in
 * `storedSongs`. A playlist id is handled as decimal text and a song id as a number, and song 0
 * stands for a link without a song, which the listing queries leave out.
 */
#include "database/PlaylistDetailService.h"

#include <SQLiteCpp/Column.h>
#include <SQLiteCpp/Statement.h>

#include "database/DatabaseConnection.h"
#include "database/LibraryStatements.h"
#include "database/OfflineSongService.h"
#include "database/PlaylistService.h"
#include "database/SongRowFields.h"
#include "service/StringUtils.h"

namespace lvt {

namespace {

// A song id given as text: its decimal value, 0 when it is not a whole number.
int64_t songIdOf(const std::string& text) {
    // Text such as "42" gives 42, while "abc" gives 0, the same value `insert` stores for a song
    // without an id.
    return StringUtils::parseInt64(text).value_or(0);
}

// The song columns that the playlist queries read, each with `prefix`.
std::string linkColumns(const std::string& prefix) {
    // With the prefix "s." the result begins `s."catId", s."musicId"`. Both queries that use it
    // put their id columns in front, and `storedSongs` reads those by position.
    static const char* const names[] = {"catId",          "musicId",     "musicTitle",    "musicTitleUrl",
                                        "musicAlbum",     "musicArtist", "musicComposer", "musicBitrate",
                                        "musicLyric",     "localUrl",    "fullUrl",       "musicListen",
                                        "musicDownloads", "localImg"};
    std::string text;
    for (const char* name : names) {
        if (!text.empty())
            text += ", ";
        text += prefix + "\"" + name + "\"";
    }
    return text;
}

}  // namespace

const TableSchema& PlaylistDetailService::schema() {
    // The links of one playlist are found, and every playlist's songs counted, through the index on
    // `playlist_id` (compared as the text it holds), which holds each link's song as well.
    static const TableSchema schema(tblPlaylistDetail,
                                    {{"id", "INTEGER"}, {"playlist_id", "TEXT"}, {"song_id", "INTEGER"}},
                                    {{"PlaylistDetail_playlist_id_song_id", {"playlist_id", "song_id"}}});
    return schema;
}

// A link counts here when its song id is above 0 but no `OfflineSong` row has that id. Links whose
// playlist is gone drop out through the join. Grouping by the playlist's id rather than its name
// keeps two playlists of the same name as separate rows.
const std::string& PlaylistDetailService::playlistsMissingSongsQuery() {
    static const std::string sql =
        std::string("SELECT p.\"name\", count(*) FROM \"") + tblPlaylistDetail + "\" d JOIN \"" +
        PlaylistService::tblPlaylist +
        "\" p ON p.\"id\" = d.\"playlist_id\" WHERE d.\"song_id\" > 0 AND NOT EXISTS "
        "(SELECT 1 FROM \"" +
        OfflineSongService::tblOfflineSong +
        "\" s WHERE s.\"id\" = d.\"song_id\") GROUP BY p.\"id\" ORDER BY p.\"id\"";
    return sql;
}

std::shared_ptr<PlaylistDetailService> PlaylistDetailService::shared() {
    return SharedInstance<PlaylistDetailService>::get("lvt.PlaylistDetailService");
}

PlaylistDetailService::PlaylistDetailService() : TableService(schema()) {
    DatabaseConnection::shared()->startTable(schema(), "Create table tblPlaylist successful",
                                             "Create table tblPlaylist failed");
}

std::optional<int64_t> PlaylistDetailService::insert(const std::string& playlistId,
                                                     std::optional<int64_t> songId) {
    auto db = DatabaseConnection::shared();
    if (!db->canTakeChanges())
        return std::nullopt;
    // Nothing here needs a row id that arrives late, so the callback is empty. A result of 0 means
    // the row is waiting for its turn; it is passed on as it is, and only an empty result is
    // reported as a failure.
    auto row =
        db->insert(LibraryStatements::playlistSongInsert, {playlistId, songId.value_or(0)}, [](int64_t) {});
    if (!row)
        DatabaseConnection::print("Insert row tblPlaylistDetail failed");
    return row;
}

// The test for a usable database comes first, so even a blank id gives none rather than 0 when
// changes cannot be taken. The blank test must stay ahead of `songIdOf`, which would turn blank
// text into 0 and so address the links stored for song 0.
std::optional<int64_t> PlaylistDetailService::delete_(const std::string& songId) {
    auto db = DatabaseConnection::shared();
    if (!db->canTakeChanges())
        return std::nullopt;
    if (StringUtils::isBlank(songId))
        return 0;
    return db->change(LibraryStatements::playlistSongDeleteSong, {songIdOf(songId)},
                      "update row tblPlaylist failed");
}

// The id is bound as text because the `playlist_id` column holds text: playlist 12 is looked up as
// "12". `PlaylistService::delete_` calls this once the playlist's own row has gone.
std::optional<int64_t> PlaylistDetailService::deletePlaylist(int64_t playlistId) {
    return DatabaseConnection::shared()->change(LibraryStatements::playlistSongDeletePlaylist,
                                                {std::to_string(playlistId)},
                                                "delele row playPlistDetail failed");
}

std::optional<int64_t> PlaylistDetailService::deleteSong(int64_t songId) {
    return DatabaseConnection::shared()->change(LibraryStatements::playlistSongDeleteSong, {songId},
                                                "delete row playPlistDetail failed");
}

// The id is that of the link row, which `songsOfPlaylist` hands out as `playlist_detail_id`. If a
// song is linked twice to a playlist, this removes one of the two, whereas `deleteSong` removes
// both.
std::optional<int64_t> PlaylistDetailService::deleteById(int64_t id) {
    return DatabaseConnection::shared()->change(LibraryStatements::playlistSongDeleteById, {id},
                                                "delete row playPlistDetail failed");
}

// One matching row settles the answer, hence the limit; the result stays false when the query
// yields no row.
bool PlaylistDetailService::contains(const std::string& songId, const std::string& playlistId) {
    auto db = DatabaseConnection::shared();
    bool found = false;
    db->query("SELECT \"id\" FROM \"PlaylistDetail\" WHERE \"song_id\" = ? AND \"playlist_id\" = ? LIMIT 1",
              {songIdOf(songId), playlistId}, [&](SQLite::Statement&) { found = true; });
    return found;
}

namespace {

// The songs of a query whose first columns are the link row's id, `playlist_id` and `song_id`
// (`withLink`), or the song's id alone, followed by song columns.
SongList storedSongs(const std::string& sql, const std::string& playlistId, bool withLink) {
    // One reader serves all rows of the list. The row callback captures it by reference, which
    // holds because the list is complete before this function returns.
    SongRowFields::Reader reader;
    return DatabaseConnection::shared()->selectList(
        sql, {playlistId}, "Cannot query all Playlist detail", [&](SQLite::Statement& row) {
            auto song = std::make_shared<SongEntity>();
            if (withLink) {
                song->playlist_detail_id = row.getColumn(0).getInt64();
                // The column holds text, which SQLite converts on reading: "12" becomes 12.
                song->playlist_id = row.getColumn(1).getInt64();
            }
            // With a link the song's id is the third column, after the link's id and the
            // playlist's; without one it is the first. A change to either select list must keep
            // these positions.
            song->id = std::to_string(row.getColumn(withLink ? 2 : 0).getInt64());
            reader.read(row, *song);
            song->localCover = LocalCover::file;
            song->isOnline = false;
            return song;
        });
}

}  // namespace

// Ordering by the link's id gives the order of linking, since later links normally get higher ids.
// The inner join leaves out links whose song has no row; those are the ones
// `playlistsMissingSongsQuery` counts. A song linked twice is listed twice, each entry with its
// own `playlist_detail_id`.
SongList PlaylistDetailService::songsOfPlaylist(const std::string& playlistId) {
    static const std::string sql =
        "SELECT d.\"id\", d.\"playlist_id\", d.\"song_id\", " + linkColumns("s.") +
        " FROM \"PlaylistDetail\" d INNER JOIN \"OfflineSong\" s ON s.\"id\" = d.\"song_id\""
        " WHERE d.\"song_id\" > 0 AND d.\"playlist_id\" = ? ORDER BY d.\"id\"";
    return storedSongs(sql, playlistId, true);
}

// The playlist is tested in the join condition, not in WHERE, so that a song without a matching
// link survives with a null `d."id"`, which is what the last test keeps. For a song linked to
// playlists 3 and 5, asking for 3 finds a link and drops it; asking for 7 finds none and lists it.
// The query sets no order.
SongList PlaylistDetailService::songsNotInPlaylist(const std::string& playlistId) {
    static const std::string sql = "SELECT s.\"id\", " + linkColumns("s.") +
                                   " FROM \"OfflineSong\" s LEFT JOIN \"PlaylistDetail\" d"
                                   " ON d.\"song_id\" = s.\"id\" AND d.\"playlist_id\" = ?"
                                   " WHERE NOT (s.\"catId\" = '1') AND d.\"id\" IS NULL";
    SongList songs = storedSongs(sql, playlistId, false);
    // Their covers are the artworks of their files, read when a view draws them.
    for (const auto& song : songs)
        song->localCover = LocalCover::mediaFile;
    return songs;
}

}  // namespace lvt
