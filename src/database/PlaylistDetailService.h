#pragma once
// The songs of the offline playlists: one `PlaylistDetail` row links one `OfflineSong` row to one
// `Playlist` row. Nothing keeps a pair unique; callers ask `contains` before `insert`.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "database/SharedInstance.h"
#include "database/TableSchema.h"
#include "database/TableService.h"
#include "service/model/SongEntity.h"

namespace lvt {

using SongList = std::vector<std::shared_ptr<SongEntity>>;

class PlaylistDetailService : public TableService {
  public:
    static constexpr const char* tblPlaylistDetail = "PlaylistDetail";

    // Creating it creates and migrates the table.
    static std::shared_ptr<PlaylistDetailService> shared();

    // A new link row: the new row id; none when the statement fails or there is no database; 0 when
    // another connection's lock keeps it back (it is written in its turn once the lock goes). A song
    // without an id is linked as song 0 (never listed).
    virtual std::optional<int64_t> insert(const std::string& playlistId, std::optional<int64_t> songId);
    // Removes every link of the song whose id is the text read as a whole number (0 when it is not
    // one); a blank text removes nothing and gives 0. The number of rows removed.
    virtual std::optional<int64_t> delete_(const std::string& songId);
    // Removes every link of the playlist (its `playlist_id` is the decimal text of the id).
    virtual std::optional<int64_t> deletePlaylist(int64_t playlistId);
    // Removes every link of the song, in all playlists.
    virtual std::optional<int64_t> deleteSong(int64_t songId);
    // Removes the one link row with this id (a song taken out of one playlist).
    virtual std::optional<int64_t> deleteById(int64_t id);
    // Whether the playlist (exact text) holds the song (its id text read as above).
    virtual bool contains(const std::string& songId, const std::string& playlistId);

    // The stored songs linked to the playlist, in the order they were linked, with `playlist_detail_id` and
    // `playlist_id` set.
    SongList songsOfPlaylist(const std::string& playlistId);
    // The stored songs (no videos) not linked to the playlist; a file's embedded artwork, when its tags
    // can be read, is the cover (read when a view draws it, not by the list).
    SongList songsNotInPlaylist(const std::string& playlistId);

    static const TableSchema& schema();
    // A query of the playlists linked to songs the library does not hold: each playlist's name and how
    // many such links it has, one row each, in the playlists' order.
    static const std::string& playlistsMissingSongsQuery();

  private:
    friend class SharedInstance<PlaylistDetailService>;
    PlaylistDetailService();
};

}  // namespace lvt
