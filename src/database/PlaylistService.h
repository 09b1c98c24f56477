#pragma once
// The offline playlists: one `Playlist` row per playlist, a row id and a name as the user typed it.
// Deleting a playlist also removes its song links; the songs themselves stay.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "database/SharedInstance.h"
#include "database/TableSchema.h"
#include "database/TableService.h"
#include "service/model/PlaylistEntity.h"

namespace lvt {

class PlaylistService : public TableService {
  public:
    static constexpr const char* tblPlaylist = "Playlist";

    // Creating it creates the table, starts the playlist-song service and migrates the table.
    static std::shared_ptr<PlaylistService> shared();

    // A new playlist of that name (unchanged, not tested for duplicates): the new row id; none when the
    // statement fails or there is no database.
    virtual std::optional<int64_t> insert(const std::string& name);
    // Renames a playlist: the number of changed rows; none when the statement fails; 0 without a
    // database.
    virtual std::optional<int64_t> update(const std::string& name, int64_t id);
    // Removes a playlist and, when one went, its song links: the number of playlists removed.
    virtual int64_t delete_(int64_t id);
    // Whether a playlist has exactly this name.
    virtual bool nameExists(const std::string& name);
    // The first playlist with exactly this name (`playlistId` and `name` set).
    virtual std::shared_ptr<PlaylistEntity> find(const std::string& name);
    // Every playlist in creation order with its number of song links (`id`, `name`, `num_song`,
    // `playlistId` set).
    std::vector<std::shared_ptr<PlaylistEntity>> listWithCounts();
    // Its statement: the playlists with their counts, in one grouped pass over the links' index.
    static const std::string& countsQuery();

    static const TableSchema& schema();

  private:
    friend class SharedInstance<PlaylistService>;
    PlaylistService();
};

}  // namespace lvt
