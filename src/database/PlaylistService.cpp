/*
 * Keeps the playlists themselves: creating, renaming, deleting, finding them by name and listing
 * them with their song counts. It works closely with `PlaylistDetailService`, which holds the
 * links: that service is started while this one sets up its table, is told to drop a playlist's
 * links after a deletion, and its table supplies the counts. Each call goes through the shared
 * `DatabaseConnection`.
 */
#include "database/PlaylistService.h"

#include <SQLiteCpp/Column.h>
#include <SQLiteCpp/Statement.h>
#include <nlohmann/json.hpp>

#include "database/DatabaseConnection.h"
#include "database/LibraryStatements.h"
#include "database/PlaylistDetailService.h"
#include "service/LibsBase.h"

namespace lvt {

const TableSchema& PlaylistService::schema() {
    static const TableSchema schema(tblPlaylist, {{"id", "INTEGER"}, {"name", "TEXT"}});
    return schema;
}

std::shared_ptr<PlaylistService> PlaylistService::shared() {
    return SharedInstance<PlaylistService>::get("lvt.PlaylistService");
}

// The last argument starts the link service as part of bringing up this table. That service's
// constructor does not ask for this one in return, so the two do not wait on each other.
PlaylistService::PlaylistService() : TableService(schema()) {
    DatabaseConnection::shared()->startTable(
        schema(), "Create table tblPlaylist successful", "Create table tblPlaylist failed", {},
        [] { PlaylistDetailService::shared(); });
}

std::optional<int64_t> PlaylistService::insert(const std::string& name) {
    auto db = DatabaseConnection::shared();
    if (!db->connection())
        return std::nullopt;
    auto row = db->insert("INSERT INTO \"Playlist\" (\"name\") VALUES (?)", {name});
    if (!row)
        DatabaseConnection::print("Insert row tblPlaylist failed");
    return row;
}

// A result of 0 covers both a missing database and an id that no playlist has. Giving a playlist
// the name it already has still counts as 1, because SQLite counts the rows matched, not the
// values that differ.
std::optional<int64_t> PlaylistService::update(const std::string& name, int64_t id) {
    auto db = DatabaseConnection::shared();
    if (!db->connection())
        return 0;
    auto changed = db->execute("UPDATE \"Playlist\" SET \"name\" = ? WHERE \"id\" = ?", {name, id});
    if (!changed)
        DatabaseConnection::print("update row tblPlaylist failed");
    return changed;
}

// A failed deletion is folded into 0, and the links are removed only when a playlist row really
// went, so a playlist that stays keeps its songs.
int64_t PlaylistService::delete_(int64_t id) {
    const int64_t deleted =
        DatabaseConnection::shared()
            ->change(LibraryStatements::playlistDelete, {id}, "update row tblPlaylist failed")
            .value_or(0);
    if (deleted > 0)
        PlaylistDetailService::shared()->deletePlaylist(id);
    return deleted;
}

bool PlaylistService::nameExists(const std::string& name) {
    bool found = false;
    DatabaseConnection::shared()->query("SELECT \"id\" FROM \"Playlist\" WHERE \"name\" = ?", {name},
                                        [&](SQLite::Statement& row) {
                                            if (row.getColumn(0).getInt64() > 0)
                                                found = true;
                                        });
    return found;
}

// The callback may run for several playlists of the same name; the test for an empty pointer keeps
// the first row delivered. The result is null when no name matches. The text field `id` is not
// filled in, so callers use `playlistId`.
std::shared_ptr<PlaylistEntity> PlaylistService::find(const std::string& name) {
    std::shared_ptr<PlaylistEntity> playlist;
    DatabaseConnection::shared()->query("SELECT \"id\", \"name\" FROM \"Playlist\" WHERE \"name\" = ?",
                                        {name}, [&](SQLite::Statement& row) {
                                            if (!playlist) {
                                                playlist = std::make_shared<PlaylistEntity>();
                                                playlist->playlistId = row.getColumn(0).getInt64();
                                                playlist->name = row.getColumn(1).getString();
                                            }
                                        });
    return playlist;
}

// The left join keeps playlists without links, and counting `d."song_id"` instead of rows gives
// them 0, as nulls are not counted. Links to songs 4, 9 and 0 count as 2. A link whose song has no
// row is still counted, so the number can exceed what `songsOfPlaylist` lists.
const std::string& PlaylistService::countsQuery() {
    // One pass over the playlists, each finding its links through the index on `playlist_id`: the id is
    // compared as the text the column holds (compared with a number, the column's text would be read as
    // one and no index could serve).
    static const std::string sql =
        "SELECT p.\"id\", p.\"name\", count(d.\"song_id\") AS \"count\" FROM \"Playlist\" p"
        " LEFT JOIN \"PlaylistDetail\" d ON d.\"playlist_id\" = CAST(p.\"id\" AS TEXT) AND d.\"song_id\" > 0"
        " GROUP BY p.\"id\" ORDER BY p.\"id\"";
    return sql;
}

std::vector<std::shared_ptr<PlaylistEntity>> PlaylistService::listWithCounts() {
    return DatabaseConnection::shared()->selectList(
        countsQuery(), {}, "Cannot query all Playlist",
        [&](SQLite::Statement& row) {
            auto playlist = std::make_shared<PlaylistEntity>();
            // The columns are read by position, in the order `countsQuery` selects them: id, name,
            // count. The id is stored both as text and as a number.
            const int64_t id = row.getColumn(0).getInt64();
            playlist->id = std::to_string(id);
            playlist->name = row.getColumn(1).getString();
            playlist->num_song = LibsBase::anyToInt(Json(row.getColumn(2).getInt64()));
            playlist->playlistId = id;
            return playlist;
        });
}

}  // namespace lvt
