#pragma once
// The fixed statements of the listener's changes that may wait their turn: run by the table services, and
// known by name where a change is kept beside the library (`LibraryChange`). Both read them here, so that
// what keeps and writes the changes needs none of the services. The two song tables' columns are laid out
// here too, as their inserts name them.

#include <string>

#include "database/TableSchema.h"

namespace lvt {

class LibraryStatements {
  public:
    // The columns of `SongHistory` and of `OfflineSong` (their services' schemas).
    static const TableSchema& historySchema();
    static const TableSchema& offlineSongSchema();

    // A play stored, and the plays of one song removed (title and artist).
    static const std::string& historyInsert();
    static constexpr const char* historyDeleteSong =
        "DELETE FROM \"SongHistory\" WHERE \"musicTitle\" = ? AND \"musicArtist\" = ?";
    static constexpr const char* historyDeleteAll = "DELETE FROM \"SongHistory\"";
    static constexpr const char* historyDeleteById = "DELETE FROM \"SongHistory\" WHERE \"id\" = ?";

    static constexpr const char* playlistSongInsert =
        "INSERT INTO \"PlaylistDetail\" (\"playlist_id\", \"song_id\") VALUES (?, ?)";
    static constexpr const char* playlistSongDeleteSong =
        "DELETE FROM \"PlaylistDetail\" WHERE \"song_id\" = ?";
    static constexpr const char* playlistSongDeletePlaylist =
        "DELETE FROM \"PlaylistDetail\" WHERE \"playlist_id\" = ?";
    static constexpr const char* playlistSongDeleteById = "DELETE FROM \"PlaylistDetail\" WHERE \"id\" = ?";

    static constexpr const char* playlistDelete = "DELETE FROM \"Playlist\" WHERE \"id\" = ?";

    // A downloaded song stored, and one removed.
    static const std::string& offlineSongInsert();
    static constexpr const char* offlineSongDelete = "DELETE FROM \"OfflineSong\" WHERE \"id\" = ?";
};

}  // namespace lvt
