/*
 * Runs the queries behind the lists to choose from and keeps three columns of each row. Each
 * public method first calls shared() of the services whose tables it reads, so that these tables
 * exist, and then passes its statement to titles(), which expects id, title and singer in that
 * order.
 */
#include "database/SongTitles.h"

#include <SQLiteCpp/Column.h>
#include <SQLiteCpp/Statement.h>

#include "database/DatabaseConnection.h"
#include "database/OfflineSongService.h"
#include "database/PlaylistDetailService.h"
#include "database/SongHistoryService.h"

namespace lvt {

namespace {

// The rows of a query whose columns are the id, the title and the singer.
SongTitles::Rows titles(const std::string& sql, const SqlValues& values, const char* failureText) {
    // A query that fails midway gives an empty list, not the rows read up to then.
    SongTitles::Rows rows;
    const bool ok =
        DatabaseConnection::shared()->select(sql, values, failureText, [&](SQLite::Statement& row) {
            rows.push_back(
                {row.getColumn(0).getInt64(), row.getColumn(1).getString(), row.getColumn(2).getString()});
        });
    if (!ok)
        rows.clear();
    // Gives back the spare capacity left from growing row by row, as the list may be long and is
    // kept as it is.
    rows.shrink_to_fit();
    return rows;
}

}  // namespace

SongTitles::Rows SongTitles::history(bool videos) {
    SongHistoryService::shared();  // the table, made and migrated
    return titles(std::string("SELECT \"id\", \"musicTitle\", \"musicArtist\" FROM \"SongHistory\" WHERE ") +
                      (videos ? "\"catId\" = '1'" : "NOT (\"catId\" = '1')") + " ORDER BY \"id\" DESC",
                  {}, "Cannot query all SongHistory");
}

SongTitles::Rows SongTitles::downloads(bool videos) {
    OfflineSongService::shared();
    // The value is bound as a text because `catId` is compared as one.
    return titles(std::string("SELECT \"id\", \"musicTitle\", \"musicArtist\" FROM \"OfflineSong\" WHERE ") +
                      (videos ? "\"catId\" = ?" : "NOT (\"catId\" = ?)") + " ORDER BY \"musicTitle\" ASC",
                  {std::string("1")}, "Cannot query all OfflineSong");
}

// The playlist is tested in the ON part, so a song without a match stays in the result with a NULL
// `d.id`, and the WHERE part keeps just those. With songs 1, 2 and 3 and a playlist that holds 2,
// the result is 1 and 3. In the WHERE part the same test would drop every unmatched song. No order
// is asked for.
SongTitles::Rows SongTitles::notInPlaylist(const std::string& playlistId) {
    OfflineSongService::shared();
    PlaylistDetailService::shared();
    return titles(
        "SELECT s.\"id\", s.\"musicTitle\", s.\"musicArtist\" FROM \"OfflineSong\" s"
        " LEFT JOIN \"PlaylistDetail\" d ON d.\"song_id\" = s.\"id\" AND d.\"playlist_id\" = ?"
        " WHERE NOT (s.\"catId\" = '1') AND d.\"id\" IS NULL",
        {playlistId}, "Cannot query all Playlist detail");
}

}  // namespace lvt
