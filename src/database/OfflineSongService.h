#pragma once
// The songs and videos kept on the device, table `OfflineSong`: downloaded songs (any `catId` but "1"),
// downloaded videos (`catId` "1") and songs taken from the device's music library (`catId` "3",
// `musicId` "0", `localUrl` the library's asset URL). Stored file paths are relative to Documents.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "database/SharedInstance.h"
#include "database/TableSchema.h"
#include "database/TableService.h"
#include "service/model/SongEntity.h"

namespace lvt {

class OfflineSongService : public TableService {
  public:
    static constexpr const char* tblOfflineSong = "OfflineSong";

    // Creating it brings up the playlist, playlist-song and history tables, then its own.
    static std::shared_ptr<OfflineSongService> shared();

    // Stores the song's 23 text fields, trimmed: the new row id; none when it fails or there is no
    // database. When another connection's lock keeps it back and `later` is given, it is written in its
    // turn once the lock goes, `later` gets the row id then, and the result is 0; without `later` it fails.
    virtual std::optional<int64_t> insert(const SongEntity& song,
                                          std::function<void(int64_t rowId)> later = {});
    // The same under the row id the song's `id` names (a song taken back from its record), when it is one
    // no row has, so that the playlists' links to it hold again; else under a new one.
    std::optional<int64_t> insertKeepingId(const SongEntity& song);
    // The same for each of `songs`, all in one transaction (one sync of the log, not one a song): whether
    // they were all stored; none is when one cannot be (a lock, a full disk). Each song's file is one no
    // row claims.
    bool insertAllKeepingIds(const std::vector<const SongEntity*>& songs);
    // The device-library songs, by title, their covers the library's artwork. Rows read no picture: a
    // cover is read when a view shows it (`ServiceImages::showCover`).
    virtual std::vector<std::shared_ptr<SongEntity>> getItunesList();
    // Every row but videos, respectively the videos, by title, their covers the stored cover files.
    virtual std::vector<std::shared_ptr<SongEntity>> getDownloadedSongs();
    virtual std::vector<std::shared_ptr<SongEntity>> getDownloadedVideos();
    // Removes the row, its playlist links, the history rows of its title and artist, and its media and
    // cover files and download record (those of a row with a song id, and those in the downloads'
    // folders): the number of rows removed (0 without an id, for an unknown id, or on a failure). A media
    // file that cannot be removed is noted, so that it is never taken back into the library
    // (`DownloadRecovery`).
    virtual int64_t deleteSong(std::optional<int64_t> id);
    // The stored device-library song with exactly this title and artist.
    virtual std::shared_ptr<SongEntity> checkExistediTunesSong(const std::string& title,
                                                               const std::string& artist);

    // One entity per artist name of the songs, with its count.
    std::vector<std::shared_ptr<SongEntity>> getArtists();
    // One entity per album of the songs, with its count.
    std::vector<std::shared_ptr<SongEntity>> getAlbums();
    // Whether a row has exactly this song id, artist text and bitrate.
    bool existsSong(const std::string& musicId, const std::string& musicArtist,
                    const std::string& musicBitrate);
    // The songs of the given song's album, by title.
    std::vector<std::shared_ptr<SongEntity>> getSongsOfAlbum(const SongEntity& song);

    static const TableSchema& schema();
    // The statements of its changes that may wait their turn (`LibraryChange`).

  private:
    friend class SharedInstance<OfflineSongService>;
    OfflineSongService();
    std::vector<std::shared_ptr<SongEntity>> songs(const std::string& where, const std::string& value,
                                                   const char* failureText, bool deviceArtwork);
    bool removeFile(const std::string& relative);
};

}  // namespace lvt
