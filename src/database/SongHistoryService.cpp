/*
 * Keeps the plays in table `SongHistory` and reads them back as `SongEntity` lists, through the
 * shared DatabaseConnection. The constructor starts the table, so going through shared() comes
 * before any statement on it. insert() writes a play from the same schema and text field list that
 * rows() and the reader use to rebuild entities, so a column changed in one place has to suit the
 * others. The service's own history is a separate path: loadServerHistory() fills the member
 * `history` in memory and writes nothing to the table.
 */
#include "database/SongHistoryService.h"

#include <SQLiteCpp/Column.h>
#include <SQLiteCpp/Statement.h>
#include <nlohmann/json.hpp>

#include "database/ArtistGroups.h"
#include "database/LibraryStatements.h"
#include "database/SongRowFields.h"
#include "httpclient/Session.h"
#include "service/ConstantsJson.h"
#include "service/GlobalEntity.h"
#include "service/JsonMapper.h"
#include "service/LibsBase.h"
#include "service/StringUtils.h"
#include "service/model/SongHistoryEntity.h"

namespace lvt {

namespace {

// Gives a string of its own, as SqlValue holds a std::string.
std::string trimmed(const std::string& text) {
    return std::string(StringUtils::trimmed(text));
}

// The history row or group of an entry that was not played online shows its stored cover.
void setLocalImage(SongEntity& song) {
    // Reads `isOnline`, so it has to be called after that flag has been taken from the row; an
    // online entry keeps the `localCover` it had.
    if (!song.isOnline)
        song.localCover = LocalCover::file;
}

}  // namespace

const TableSchema& SongHistoryService::schema() {
    return LibraryStatements::historySchema();
}

// The first call runs the constructor and registers the reset under this name; after a reset the
// next call builds a new instance, which starts the table again.
std::shared_ptr<SongHistoryService> SongHistoryService::shared() {
    return SharedInstance<SongHistoryService>::get("lvt.SongHistoryService");
}

// schema() is static, so it can be used for the base class before this object exists.
SongHistoryService::SongHistoryService() : TableService(schema()) {
    DatabaseConnection::shared()->startTable(schema(), nullptr, "Create table SongHistory failed");
}

// The request is answered later, in the closure below. That closure holds the listener strongly
// but the service weakly, so a pending request does not keep a dropped service alive.
// weak_from_this() works because SharedInstance puts the object into a shared_ptr as it creates
// it.
void SongHistoryService::loadServerHistory(std::shared_ptr<SongHistoryLoadListener> listener,
                                           const std::string& type) {
    const std::string sid = GlobalEntity::currentSid();
    if (StringUtils::isBlank(sid))
        return;
    // The session id goes into the query encoded, and the address is never printed.
    std::weak_ptr<SongHistoryService> service = weak_from_this();
    HTTPClient::Session::defaultSession()
        .request(ConstantsJson::historyListenUrl(sid), HTTPClient::HTTPMethod::post)
        ->responseString([service, listener, type](const HTTPClient::Result<std::string>& result) {
            // Locked for the length of the callback, so the service cannot go away while its list
            // is being filled. When it is already gone the listener is not called either.
            auto self = service.lock();
            if (!self || result.isFailure())
                return;
            // A reply that cannot be mapped leaves the `history` of the earlier reply in place.
            const auto reply = JsonMapper::map<SongHistoryEntity>(result.value());
            if (!reply)
                return;
            // Assigned before the test for emptiness: an empty reply clears the earlier list,
            // though the listener hears nothing.
            self->history = reply->data;
            if (self->history.empty())
                return;
            // The entities are shared with `history`, not copied, so a change made through one
            // list shows in the other. When the reply holds other kinds only, the listener is
            // called with an empty list.
            std::vector<std::shared_ptr<SongEntity>> songs;
            for (const auto& song : self->history)
                if (song && song->type == type)
                    songs.push_back(song);
            if (listener)
                listener->onSongHistoryLoaded(songs, type);
        });
}

// Builds one value per column from the schema, then hands the removal of the earlier rows and the
// insert to writeTogether() as one change, so that a replay does not lose its old row without
// gaining the new one.
std::optional<int64_t> SongHistoryService::insert(const SongEntity& song) {
    auto db = DatabaseConnection::shared();
    if (!db->canTakeChanges())
        return std::nullopt;
    SqlValues values;
    // The values are bound by position, so they follow the order of the schema's columns. `id` is
    // left out because the database assigns it.
    for (const TableColumn& column : schema().columns()) {
        if (column.name == "id")
            continue;
        if (column.name == "song_id") {
            // An id that parseInt64 gives no number for is stored as 0, and rows() then returns it
            // as "0".
            values.emplace_back(StringUtils::parseInt64(song.id).value_or(0));
        } else if (column.name == "isOnlineSong") {
            // Stored as 1 or 0; the reading side takes exactly 1 as online.
            values.emplace_back(int64_t{song.isOnline ? 1 : 0});
        } else {
            // A column that is neither one of the two above nor a text field gets no value here,
            // and the values after it would move to the wrong placeholders. A new column of
            // another kind needs its own branch.
            for (const SongTextField& field : SongRowFields::textFields()) {
                if (column.name == field.column) {
                    values.emplace_back(trimmed(song.*field.member));
                    break;
                }
            }
        }
    }
    // The stored texts are trimmed, so the earlier rows are found by the trimmed texts too.
    auto row = db->writeTogether(
        {{LibraryStatements::historyDeleteSong, {trimmed(song.musicTitle), trimmed(song.musicArtist)}},
         {LibraryStatements::historyInsert(), std::move(values)}},
        "a play in the history");
    // Asks whether there is a value, not whether it is zero: the 0 of a write that waits for a
    // lock passes without the message.
    if (!row)
        DatabaseConnection::print("Insert row SongHistory failed");
    return row;
}

// The common query of the song lists. `where` and `order` become part of the statement's text, so
// they must be fixed texts; whatever comes from an entity goes through `values` and a `?`.
std::vector<std::shared_ptr<SongEntity>> SongHistoryService::rows(const std::string& where,
                                                                  const std::string& order,
                                                                  const SqlValues& values,
                                                                  const char* failureText) {
    const std::string sql = "SELECT \"id\", \"song_id\", \"isOnlineSong\", " + SongRowFields::selectList() +
                            " FROM \"SongHistory\" WHERE " + where + " ORDER BY " + order;
    // One reader serves the whole query: it looks up the column positions on the first row and
    // reuses them.
    SongRowFields::Reader reader;
    return DatabaseConnection::shared()->selectList(sql, values, failureText, [&](SQLite::Statement& row) {
        auto song = std::make_shared<SongEntity>();
        // The first three columns are read by their position in the SELECT above, so their order
        // must stay the same in both places. The text columns after them are found by name.
        song->songHistoryId = row.getColumn(0).getInt64();
        song->id = std::to_string(row.getColumn(1).getInt64());
        song->isOnline = row.getColumn(2).getInt64() == 1;
        reader.read(row, *song);
        setLocalImage(*song);
        return song;
    });
}

// The exact complement of getVideos(): an empty `catId` counts as a song, so each row appears in
// one of the two lists.
std::vector<std::shared_ptr<SongEntity>> SongHistoryService::getSongs() {
    return rows("NOT (\"catId\" = '1')", "\"id\" DESC", {}, "Cannot query all tbtDownloaded");
}

std::vector<std::shared_ptr<SongEntity>> SongHistoryService::getVideos() {
    return rows("\"catId\" = '1'", "\"id\" DESC", {}, "Cannot query all SongHistory");
}

std::vector<std::shared_ptr<SongEntity>> SongHistoryService::artists() {
    return ArtistGroups::list(tblSongHistory, "Cannot query all tbtDownloaded", false);
}

// Takes one row per distinct album text. The columns outside count() come from a single row of the
// group, so the artist and cover shown are those of one of its songs. `catId` is a text column, so
// the bare 1 is compared as '1'.
std::vector<std::shared_ptr<SongEntity>> SongHistoryService::albums() {
    SongRowFields::Reader reader;
    return DatabaseConnection::shared()->selectList(
        "SELECT count(\"id\"), \"isOnlineSong\", \"musicAlbum\", \"musicArtist\", \"localUrl\", \"fullUrl\","
        " \"musicId\", \"coverImg\", \"previewUrl\", \"musicImg\", \"musicLength\", \"localImg\""
        " FROM \"SongHistory\" WHERE \"catId\" <> 1 AND \"musicAlbum\" <> ''"
        " GROUP BY \"musicAlbum\" ORDER BY \"musicAlbum\"",
        {}, "Cannot query all tbtDownloaded", [&](SQLite::Statement& row) {
            auto album = std::make_shared<SongEntity>();
            album->musicImg.clear();
            album->count = LibsBase::anyToInt(Json(row.getColumn(0).getInt64()));
            album->isOnline = row.getColumn(1).getInt64() == 1;
            // Only the selected text columns are filled. The title, for one, is not among them and
            // stays as the new entity has it.
            reader.read(row, *album);
            setLocalImage(*album);
            return album;
        });
}

// The test against '' gives an entity without an album no rows, instead of all the songs that have
// none.
std::vector<std::shared_ptr<SongEntity>> SongHistoryService::songsOfAlbum(const SongEntity& entity) {
    return rows("\"catId\" <> 1 AND \"musicAlbum\" <> '' AND \"musicAlbum\" = ?", "\"musicTitle\" ASC",
                {entity.musicAlbum}, "Cannot query all tbtDownloaded");
}

// Finds an artist inside a longer text too: "Ann" matches "Ann, Bob", but also "Joanna". An entity
// with an empty artist gives the pattern "%%", which matches every song that has an artist.
std::vector<std::shared_ptr<SongEntity>> SongHistoryService::songsOfArtist(const SongEntity& entity) {
    return rows("\"catId\" <> 1 AND \"musicArtist\" <> '' AND \"musicArtist\" LIKE ?", "\"musicTitle\" ASC",
                {"%" + entity.musicArtist + "%"}, "Cannot query all tbtDownloaded");
}

std::optional<int64_t> SongHistoryService::deleteAll() {
    return DatabaseConnection::shared()->change(LibraryStatements::historyDeleteAll, {},
                                                "delete all song failed");
}

// The outcome is not passed on: a caller cannot tell a removed row from an id that matched none.
void SongHistoryService::deleteById(int64_t id) {
    DatabaseConnection::shared()->change(LibraryStatements::historyDeleteById, {id},
                                         "delete row song failed");
}

// Takes the texts as they are given. insert() stores them trimmed, so a title with spaces around
// it has to be trimmed by the caller to match.
std::optional<int64_t> SongHistoryService::deleteSong(const std::string& title, const std::string& artist) {
    return DatabaseConnection::shared()->change(LibraryStatements::historyDeleteSong, {title, artist},
                                                "delete row song failed");
}

}  // namespace lvt
