#pragma once
// The local listening history, table `SongHistory`: one row per song or video played, a replay
// replacing the earlier row, so the latest play has the highest row id. Also fetches the signed-in
// user's listening history kept by the service.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "database/DatabaseConnection.h"
#include "database/SharedInstance.h"
#include "database/SongHistoryLoadListener.h"
#include "database/TableSchema.h"
#include "database/TableService.h"
#include "service/model/SongEntity.h"

namespace lvt {

class SongHistoryService : public TableService, public std::enable_shared_from_this<SongHistoryService> {
  public:
    static constexpr const char* tblSongHistory = "SongHistory";

    // Creating it creates and migrates the table.
    static std::shared_ptr<SongHistoryService> shared();
    // The last server reply's list, all kinds together.
    std::vector<std::shared_ptr<SongEntity>> history;

    // For a signed-in user, asks the service for the listening history; when the reply lists songs,
    // `history` takes them all and the listener (kept until then) gets those of kind `type` ("music" or
    // "video"). Without a session, after a failed request or with an empty list nothing is called.
    void loadServerHistory(std::shared_ptr<SongHistoryLoadListener> listener, const std::string& type);

    // Records a play: removes the earlier rows of the same (trimmed) title and artist, then stores the
    // song's fields trimmed, both together. The new row id; none when the insert fails or there is no
    // database; 0 when another connection's lock keeps it back: it is written in its turn once the lock
    // goes, and the history shows the earlier rows until then.
    std::optional<int64_t> insert(const SongEntity& song);
    // Songs (every row but videos), respectively videos, newest first.
    std::vector<std::shared_ptr<SongEntity>> getSongs();
    std::vector<std::shared_ptr<SongEntity>> getVideos();
    // One entity per artist name of the songs, with its count.
    std::vector<std::shared_ptr<SongEntity>> artists();
    // One entity per album of the songs, with its count.
    std::vector<std::shared_ptr<SongEntity>> albums();
    // The songs of the entity's album (exact), respectively whose artist text contains the entity's
    // artist (case of ASCII letters ignored), by title.
    std::vector<std::shared_ptr<SongEntity>> songsOfAlbum(const SongEntity& entity);
    std::vector<std::shared_ptr<SongEntity>> songsOfArtist(const SongEntity& entity);
    // Removes every row: their number; 0 when it fails; none without a database.
    std::optional<int64_t> deleteAll();
    // Removes the row with this id.
    void deleteById(int64_t id);
    // Removes every row with exactly this title and artist: their number; 0 when it fails; none
    // without a database.
    std::optional<int64_t> deleteSong(const std::string& title, const std::string& artist);

    static const TableSchema& schema();

  private:
    friend class SharedInstance<SongHistoryService>;
    SongHistoryService();
    std::vector<std::shared_ptr<SongEntity>> rows(const std::string& where, const std::string& order,
                                                  const SqlValues& values, const char* failureText);
};

}  // namespace lvt
