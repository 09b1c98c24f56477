// The database file, the order in which the tables come up, the column migration of old files, and
// what the services do without a usable file.

#include <sqlite3.h>

#include <algorithm>
#include <atomic>
#include <fstream>
#include <thread>

#include "database/DatabaseConnection.h"
#include "database/DatabaseTestSupport.h"
#include "database/OfflineSongService.h"
#include "database/PlaylistDetailService.h"
#include "database/PlaylistService.h"
#include "database/SongHistoryService.h"
#include "foundation/Log.h"
#include "foundation/RunLoop.h"
#include "support/TestSupport.h"

namespace lvt::testing {
namespace {

using ConnectionTest = DatabaseTest;

// Log capture starts before the first `shared()` call, since the tables come up inside that call
// and their lines would otherwise be missed. Starting `OfflineSongService` alone is enough to
// bring up all four tables.
TEST_F(ConnectionTest, FreshStartCreatesTheFourTablesInOrderWithTheirConsoleLines) {
    Foundation::LogCapture output;
    OfflineSongService::shared();

    EXPECT_TRUE(std::filesystem::exists(databaseFile()));
    // The order of the log lines is not the order of creation: the `downloaded_song` line comes
    // first, although `OfflineSong` is the last table in `sqlite_master`. `SongHistory` adds no
    // line when it succeeds.
    EXPECT_EQ(lines(output.text()), (std::vector<std::string>{"Create table downloaded_song successful",
                                                              "Create table tblPlaylist successful",
                                                              "Create table tblPlaylist successful"}));
    // The tables were created in this order: Playlist, PlaylistDetail, SongHistory, OfflineSong.
    EXPECT_EQ(texts("SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite_%' ORDER "
                    "BY rowid"),
              (std::vector<std::string>{"Playlist", "PlaylistDetail", "SongHistory", "OfflineSong"}));

    // The last field of a `ColumnInfo` is the default as SQL text. An empty string here means the
    // column has no default clause, while a migrated column reads `''`, two quote characters.
    EXPECT_EQ(columnsOf("PlaylistDetail"), (std::vector<ColumnInfo>{{"id", "INTEGER", true, ""},
                                                                    {"playlist_id", "TEXT", true, ""},
                                                                    {"song_id", "INTEGER", true, ""}}));
    const auto history = columnsOf("SongHistory");
    // Asserted rather than expected, because the fixed indexes below, up to 25, would read past
    // the end of a shorter list.
    ASSERT_EQ(history.size(), 26u);
    EXPECT_EQ(history[1], (ColumnInfo{"song_id", "INTEGER", true, ""}));
    EXPECT_EQ(history[15], (ColumnInfo{"isOnlineSong", "INTEGER", true, ""}));
    EXPECT_EQ(history[25], (ColumnInfo{"localImg", "TEXT", true, ""}));
    const auto offline = columnsOf("OfflineSong");
    ASSERT_EQ(offline.size(), 24u);
    EXPECT_EQ(offline[3], (ColumnInfo{"musicTitle", "TEXT", true, ""}));
    EXPECT_EQ(offline[23], (ColumnInfo{"localImg", "TEXT", true, ""}));
    EXPECT_EQ(columnsOf("Playlist").size(), 2u);
}

// `SongHistoryService` brings up its own table alone and silently. `PlaylistService` then adds
// `Playlist` and `PlaylistDetail`, which share one log wording, hence two equal lines.
TEST_F(ConnectionTest, EachServiceCanBeStartedOnItsOwn) {
    Foundation::LogCapture output;
    auto history = SongHistoryService::shared();
    EXPECT_EQ(output.text(), "");
    EXPECT_TRUE(history->insert(song("Bài một")).has_value());
    EXPECT_EQ(texts("SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite_%'"),
              (std::vector<std::string>{"SongHistory"}));

    PlaylistService::shared();
    EXPECT_EQ(lines(output.text()), (std::vector<std::string>{"Create table tblPlaylist successful",
                                                              "Create table tblPlaylist successful"}));
    EXPECT_EQ(columnsOf("PlaylistDetail").size(), 3u);
}

TEST_F(ConnectionTest, AnOldFileGainsTheMissingColumnsWithDefaultsAndKeepsItsRows) {
    {
        // The raw connection lives in its own block so that it is closed before the service opens
        // and migrates the same file.
        SQLite::Database db = raw();
        db.exec(
            "CREATE TABLE OfflineSong (id INTEGER PRIMARY KEY AUTOINCREMENT NOT NULL, catId TEXT NOT NULL, "
            "musicTitle TEXT NOT NULL, extra TEXT)");
        db.exec("INSERT INTO OfflineSong (catId, musicTitle, extra) VALUES ('2', 'Cũ', 'giữ')");
        db.exec(
            "CREATE TABLE PlaylistDetail (id INTEGER PRIMARY KEY AUTOINCREMENT NOT NULL, song_id INTEGER NOT "
            "NULL)");
        db.exec("INSERT INTO PlaylistDetail (song_id) VALUES (1)");
        db.exec(
            "CREATE TABLE SongHistory (id INTEGER PRIMARY KEY AUTOINCREMENT NOT NULL, musicTitle TEXT NOT "
            "NULL)");
        db.exec("INSERT INTO SongHistory (musicTitle) VALUES ('Đã nghe')");
    }
    OfflineSongService::shared();

    const auto offline = columnsOf("OfflineSong");
    EXPECT_EQ(offline.size(), 25u);  // 24 columns and the extra one
    // `extra` keeps index 3 because SQLite appends added columns at the end of a table. An unknown
    // column is left where it was, neither dropped nor moved.
    EXPECT_EQ(offline[3], (ColumnInfo{"extra", "TEXT", false, ""}));
    // SQLite refuses to add a NOT NULL column without a non-null default, so a migrated column
    // carries `''`, where a freshly created table declares none.
    EXPECT_EQ(offline.back(), (ColumnInfo{"localImg", "TEXT", true, "''"}));
    // In SQL, joining with NULL gives NULL, so a single NULL among the added columns would lose
    // the whole text. The three bars in a row show `localImg` and `musicArtist` as empty strings
    // between the kept title and `extra`.
    EXPECT_EQ(
        texts("SELECT musicTitle || '|' || localImg || '|' || musicArtist || '|' || extra FROM OfflineSong"),
        (std::vector<std::string>{"Cũ|||giữ"}));

    EXPECT_EQ(columnsOf("PlaylistDetail").back(), (ColumnInfo{"playlist_id", "TEXT", true, "''"}));
    EXPECT_EQ(texts("SELECT song_id || '|' || playlist_id FROM PlaylistDetail"),
              (std::vector<std::string>{"1|"}));
    // The index on the links' playlist, made once the column it reads is there.
    EXPECT_EQ(texts("SELECT name FROM sqlite_master WHERE type = 'index' AND tbl_name = 'PlaylistDetail'"),
              (std::vector<std::string>{"PlaylistDetail_playlist_id_song_id"}));

    const auto history = columnsOf("SongHistory");
    EXPECT_EQ(history.size(), 26u);
    // `typeof` tells a real integer 0 from the text '0'. Each half is the type name followed
    // directly by the value, so `integer0` is type integer, value 0.
    EXPECT_EQ(texts("SELECT typeof(song_id) || song_id || '|' || typeof(isOnlineSong) || isOnlineSong FROM "
                    "SongHistory"),
              (std::vector<std::string>{"integer0|integer0"}));
    auto songs = SongHistoryService::shared()->getSongs();
    ASSERT_EQ(songs.size(), 1u);
    EXPECT_EQ(songs[0]->musicTitle, "Đã nghe");
    // The old row's own id is 1, the first one AUTOINCREMENT gives. The entity's id reads 0
    // instead, matching the `song_id` that the migration filled in.
    EXPECT_EQ(songs[0]->id, "0");
}

// A file whose columns are named in another case, as SQL names go: the same columns, read and kept.
// The worker checking the library holds a read of its file for a while; a listener's change made then is
// written, not failed.
TEST_F(ConnectionTest, AChangeIsWrittenDuringAnotherConnectionsReadOfTheFile) {
    auto history = SongHistoryService::shared();
    // This first insert also makes the file and its table, which the reader below needs: a
    // read-only open does not create a missing file.
    ASSERT_TRUE(history->insert(song("Trước")).has_value());

    sqlite3* reader = nullptr;
    ASSERT_EQ(sqlite3_open_v2(databaseFile().c_str(), &reader, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    // A plain BEGIN takes no lock by itself; the SELECT after it starts the read. Because the
    // transaction stays open, the read lasts until the worker's COMMIT, even though the query has
    // finished.
    ASSERT_EQ(sqlite3_exec(reader, "BEGIN; SELECT count(*) FROM SongHistory", nullptr, nullptr, nullptr),
              SQLITE_OK);
    // Atomic because the test thread sets it while the worker polls it.
    std::atomic<bool> changed = false;
    // The read ends once the change is made, or once it would wait for it (a change about to commit in a
    // rollback journal holds the file's pending lock, which a new read meets as busy).
    std::thread worker([&] {
        // The probe is a connection of its own because the reader already holds its lock and would
        // not meet the writer's. With no busy timeout set, it gets SQLITE_BUSY at once instead of
        // waiting.
        sqlite3* probe = nullptr;
        sqlite3_open_v2(databaseFile().c_str(), &probe, SQLITE_OPEN_READONLY, nullptr);
        // Two ways out, one for each journal mode. With a write-ahead log the insert does not wait
        // for readers, so `changed` ends the loop. With a rollback journal the insert waits for
        // the reader, and the busy probe ends the loop so that the COMMIT below can release it.
        while (!changed) {
            if (sqlite3_exec(probe, "SELECT count(*) FROM sqlite_master", nullptr, nullptr, nullptr) ==
                SQLITE_BUSY)
                break;
            std::this_thread::yield();
        }
        sqlite3_close(probe);
        sqlite3_exec(reader, "COMMIT", nullptr, nullptr, nullptr);
    });
    // Expected, not asserted: an assertion would return from the test with the worker still
    // joinable, and destroying such a thread ends the process.
    EXPECT_TRUE(history->insert(song("Trong lúc kiểm tra")).has_value());
    changed = true;
    worker.join();
    // Closed after the join, since the worker runs its COMMIT on this connection.
    sqlite3_close(reader);
    EXPECT_EQ(history->getSongs().size(), 2u);
}

// SQLite compares column names without regard to case, so `MUSICID` already is `musicId`. The old
// table has 4 of the 24 columns, and the migration has 20 left to add.
TEST_F(ConnectionTest, ColumnsNamedInAnotherCaseAreTheSameColumns) {
    {
        SQLite::Database db = raw();
        db.exec(
            "CREATE TABLE OfflineSong (id INTEGER PRIMARY KEY AUTOINCREMENT NOT NULL, MUSICID TEXT NOT NULL, "
            "musiCTitle TEXT NOT NULL, CatId TEXT NOT NULL)");
        db.exec("INSERT INTO OfflineSong (MUSICID, musiCTitle, CatId) VALUES ('77', 'Cũ', '2')");
    }
    auto offline = OfflineSongService::shared();
    EXPECT_EQ(columnsOf("OfflineSong").size(), 24u) << "no column added twice";
    SongEntity song("Lạc Trôi", "Sơn Tùng M-TP", "320");
    song.musicId = "1000123";
    ASSERT_TRUE(offline->insert(song));

    std::vector<std::string> read;
    // The first entry comes from the old row, which shows that reading finds `MUSICID` and
    // `musiCTitle` under their old spelling. The second shows that an insert into the same table
    // works as well.
    for (const auto& s : offline->getDownloadedSongs())
        read.push_back(s->musicId + "|" + s->musicTitle);
    EXPECT_EQ(read, (std::vector<std::string>{"77|Cũ", "1000123|Lạc Trôi"}));
}

TEST_F(ConnectionTest, MigrationAddsOnlyPlainColumnNames) {
    auto db = DatabaseConnection::shared();
    // Started for its side effect: the connection alone makes no tables, and `addColumn` needs
    // `Playlist` to exist.
    PlaylistService::shared();
    // A column name cannot be bound as a statement parameter, so it becomes part of the SQL text.
    // A name holding anything beyond a plain identifier is refused before it can act as SQL.
    EXPECT_FALSE(db->addColumn("Playlist", "x; DROP TABLE Playlist", "TEXT"));
    EXPECT_TRUE(db->addColumn("Playlist", "note", "TEXT"));
    EXPECT_FALSE(db->addColumn("Playlist", "note", "TEXT"));  // already there: the statement fails
    // The two original columns and `note`. The count also shows that the refused name did not drop
    // the table.
    EXPECT_EQ(columnsOf("Playlist").size(), 3u);
}

TEST_F(ConnectionTest, WithoutADatabaseEveryOperationGivesItsNeutralResultSilently) {
    // SQLite cannot open a directory as a database file, so the connection fails for all the
    // services of this test.
    std::filesystem::create_directories(databaseFile());  // a folder where the file should be
    Foundation::LogCapture output;
    auto offline = OfflineSongService::shared();
    auto history = SongHistoryService::shared();
    auto playlists = PlaylistService::shared();
    auto details = PlaylistDetailService::shared();
    // The connection failure is logged once, though four services start without it. Each table
    // then reports its own failure, including `SongHistory`, which is silent on success.
    EXPECT_EQ(lines(output.text()),
              (std::vector<std::string>{"Can not connect to Database", "Create table downloaded_song failed",
                                        "Create table SongHistory failed", "Create table tblPlaylist failed",
                                        "Create table tblPlaylist failed"}));
    // Taken after the start-up lines. The comparison at the end of the test then shows that none
    // of the operations in between logged anything.
    const std::string before = output.text();

    EXPECT_EQ(offline->insert(song("A")), std::nullopt);
    EXPECT_TRUE(offline->getDownloadedSongs().empty());
    EXPECT_TRUE(offline->getDownloadedVideos().empty());
    EXPECT_TRUE(offline->getItunesList().empty());
    EXPECT_TRUE(offline->getArtists().empty());
    EXPECT_TRUE(offline->getAlbums().empty());
    EXPECT_TRUE(offline->getSongsOfAlbum(song("A", "B", "2", "C")).empty());
    EXPECT_FALSE(offline->existsSong("1", "B", "320"));
    EXPECT_EQ(offline->checkExistediTunesSong("A", "B"), nullptr);
    // The neutral result differs by service: deleting here, and updating or deleting a playlist,
    // gives 0 rows, while the history and playlist detail deletes give `nullopt`.
    EXPECT_EQ(offline->deleteSong(1), 0);

    EXPECT_EQ(history->insert(song("A")), std::nullopt);
    EXPECT_TRUE(history->getSongs().empty());
    EXPECT_TRUE(history->getVideos().empty());
    EXPECT_TRUE(history->artists().empty());
    EXPECT_TRUE(history->albums().empty());
    EXPECT_EQ(history->deleteAll(), std::nullopt);
    EXPECT_EQ(history->deleteSong("A", "B"), std::nullopt);
    // Its result is not looked at; the call just has to return without throwing or logging.
    history->deleteById(1);

    EXPECT_EQ(playlists->insert("P"), std::nullopt);
    EXPECT_EQ(playlists->update("Q", 1), 0);
    EXPECT_EQ(playlists->delete_(1), 0);
    EXPECT_FALSE(playlists->nameExists("P"));
    EXPECT_EQ(playlists->find("P"), nullptr);
    EXPECT_TRUE(playlists->listWithCounts().empty());

    EXPECT_EQ(details->insert("1", 1), std::nullopt);
    EXPECT_EQ(details->delete_("1"), std::nullopt);
    EXPECT_EQ(details->deletePlaylist(1), std::nullopt);
    EXPECT_EQ(details->deleteSong(1), std::nullopt);
    EXPECT_EQ(details->deleteById(1), std::nullopt);
    EXPECT_FALSE(details->contains("1", "1"));
    EXPECT_TRUE(details->songsOfPlaylist("1").empty());
    EXPECT_TRUE(details->songsNotInPlaylist("1").empty());

    EXPECT_EQ(output.text(), before);
}

TEST_F(ConnectionTest, AFailedCreateIsReportedAfterItsSuccessLineAndSkipsTheRest) {
    {
        // Tables and indexes share one namespace in SQLite, so an index called `Playlist` makes
        // the creation of that table fail while the database itself opens normally.
        SQLite::Database db = raw();
        db.exec("CREATE TABLE other (a TEXT)");
        db.exec("CREATE INDEX Playlist ON other (a)");  // takes the table's name
    }
    Foundation::LogCapture output;
    auto playlists = PlaylistService::shared();
    EXPECT_EQ(lines(output.text()), (std::vector<std::string>{"Create table tblPlaylist successful",
                                                              "Create table tblPlaylist failed"}));
    EXPECT_TRUE(columnsOf("PlaylistDetail").empty());  // not started after the failure

    EXPECT_EQ(playlists->insert("P"), std::nullopt);
    EXPECT_TRUE(playlists->listWithCounts().empty());
    // `nullopt` here, but 0 in the test without a database: there the statement was not run, here
    // it ran against a missing table and failed. This path also logs, unlike the other.
    EXPECT_EQ(playlists->update("Q", 1), std::nullopt);
    EXPECT_EQ(lines(output.text()).back(), "update row tblPlaylist failed");
    EXPECT_NE(output.text().find("Insert row tblPlaylist failed\nCannot query all Playlist\n"),
              std::string::npos);
}

// The disk is full when the library is first used: every table fails to come up. Once there is room,
// the next statement makes them, with their migration, and what the listener stores then is kept.
TEST_F(ConnectionTest, TablesThatCouldNotBeMadeOnAFullDiskAreMadeAtTheirNextUse) {
    Foundation::LogCapture output;
    // Both pointers are declared outside the block so that the same instances, made while the disk
    // was full, are used again once the limit is gone.
    std::shared_ptr<OfflineSongService> offline;
    std::shared_ptr<DatabaseConnection> db;
    {
        FileSizeLimit full(0);
        offline = OfflineSongService::shared();
        db = DatabaseConnection::shared();
        ASSERT_NE(db->connection(), nullptr) << "an empty file opens on a full disk";
        EXPECT_EQ(db->pendingTables().size(), 4u);
        // Each insert tries the pending tables again before its own statement. With no room the
        // retry fails too, so the count below is still four.
        EXPECT_FALSE(offline->insert(song("Chưa lưu được")).has_value());
        EXPECT_FALSE(PlaylistService::shared()->insert("Chưa lưu được").has_value());
        EXPECT_EQ(db->pendingTables().size(), 4u) << "still no room";
    }
    EXPECT_NE(output.text().find("Create table downloaded_song failed"), std::string::npos);
    EXPECT_TRUE(
        texts("SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite_%'").empty());

    // Room again, in the same run: the services made while the disk was full are the ones used.
    const auto song = offline->insert(DatabaseTest::song("Lưu sau"));
    ASSERT_TRUE(song.has_value());
    // One insert into `OfflineSong` brought up all four pending tables, not just the one it writes
    // to.
    EXPECT_TRUE(db->pendingTables().empty());
    const auto playlist = PlaylistService::shared()->insert("Danh sách mới");
    ASSERT_TRUE(playlist.has_value());
    // The link stores the playlist's id as text and the song's as an integer, as the columns of
    // `PlaylistDetail` are declared, hence the conversion of just one of them.
    EXPECT_TRUE(PlaylistDetailService::shared()->insert(std::to_string(*playlist), *song).has_value());
    EXPECT_TRUE(SongHistoryService::shared()->insert(DatabaseTest::song("Nghe lại")).has_value());

    // The song refused while the disk was full is absent: its insert reported failure and was not
    // held back for later.
    EXPECT_EQ(field(offline->getDownloadedSongs(), &SongEntity::musicTitle),
              (std::vector<std::string>{"Lưu sau"}));
    const auto playlists = PlaylistService::shared()->listWithCounts();
    ASSERT_EQ(playlists.size(), 1u);
    EXPECT_EQ(playlists[0]->name, "Danh sách mới");
    EXPECT_EQ(playlists[0]->num_song, 1);
    EXPECT_EQ(SongHistoryService::shared()->getSongs().size(), 1u);
    EXPECT_EQ(columnsOf("OfflineSong").size(), 24u);
    EXPECT_EQ(columnsOf("SongHistory").size(), 26u);
    // The later-use lines carry the real table names, unlike the start-up lines, which say
    // `downloaded_song` and `tblPlaylist`.
    for (const char* table : {"Playlist", "PlaylistDetail", "SongHistory", "OfflineSong"})
        EXPECT_NE(output.text().find(std::string("Create table ") + table + " successful at a later use"),
                  std::string::npos)
            << table;
}

// An old file on a full disk: the columns its migration could not add come at the next statement.
TEST_F(ConnectionTest, ColumnsThatCouldNotBeAddedOnAFullDiskAreAddedAtTheNextUse) {
    {
        SQLite::Database file = raw();
        file.exec("CREATE TABLE Playlist (id INTEGER PRIMARY KEY AUTOINCREMENT NOT NULL)");
        // The row gets id 1, the id updated further down.
        file.exec("INSERT INTO Playlist DEFAULT VALUES");
    }
    std::shared_ptr<PlaylistService> playlists;
    {
        FileSizeLimit full(0);
        playlists = PlaylistService::shared();
        // A table counts as pending when its creation failed, as for `PlaylistDetail`, and also
        // when it exists but lacks columns, as for `Playlist`.
        EXPECT_EQ(DatabaseConnection::shared()->pendingTables(),
                  (std::vector<std::string>{"PlaylistDetail", "Playlist"}));
    }
    // Having room again changes nothing by itself. `columnsOf` reads through a raw connection, so
    // the service has not been used yet and the column is still missing.
    EXPECT_EQ(columnsOf("Playlist").size(), 1u);
    // This one call first adds the missing `name` column and then writes it. Without the retry,
    // the statement would fail on an unknown column.
    EXPECT_TRUE(playlists->update("Tên mới", 1).has_value());
    EXPECT_EQ(texts("SELECT name FROM Playlist"), (std::vector<std::string>{"Tên mới"}));
    EXPECT_EQ(columnsOf("PlaylistDetail").size(), 3u);
    EXPECT_TRUE(DatabaseConnection::shared()->pendingTables().empty());
}

// A database with enough rows to span many pages.
void fillDatabase() {
    auto offline = OfflineSongService::shared();
    for (int i = 0; i < 40; ++i) {
        SongEntity entry;
        // The padding makes each title over 2000 bytes, so at most two rows fit in a 4096-byte
        // page and 40 rows take at least 20 pages. Cutting the file then loses some rows and
        // leaves others.
        entry.musicTitle = "Bài hát số " + std::to_string(i) + std::string(2000, 'x');
        offline->insert(entry);
    }
}

struct DamageCase {
    // Becomes part of the test's name, so it must be unique and hold just letters, digits or
    // underscores, as GoogleTest requires.
    const char* name;
    // Called with the database file's path after the connection is closed, so no open connection
    // sees its file change.
    std::function<void(const std::filesystem::path&)> damage;
    // The first rows, those the damaged file still holds.
    std::size_t rowsLeft;
};

class DamagedFileTest : public DatabaseTest, public ::testing::WithParamInterface<DamageCase> {};

TEST_P(DamagedFileTest, IsKeptAsideAndAFreshDatabaseStarts) {
    fillDatabase();
    Foundation::ProcessReset::resetAll();  // closes the connection, as a new run would
    // Registered again after the reset, as `SetUp` did, so that the new run starts with the
    // default artwork in place.
    UIKit::UIImage::registerNamed(ConstantsImages::defaultSongImageName, defaultImage);
    GetParam().damage(databaseFile());
    // Read after the damage and before the library opens the file, so the copy kept aside can be
    // compared with it byte for byte.
    const std::string damaged = *Foundation::FileManager::defaultManager().contentsOfFile(databaseFile());

    Foundation::LogCapture output;
    auto offline = OfflineSongService::shared();
    EXPECT_EQ(std::ranges::count(output.messages("database"),
                                 "Database file damaged, kept aside as LVT_database.sqlite3.damaged"),
              1);
    const auto aside = documents() / "LVT_database.sqlite3.damaged";
    EXPECT_EQ(*Foundation::FileManager::defaultManager().contentsOfFile(aside), damaged);

    // The fresh library holds the rows the damaged file still gives, each whole, and takes new ones.
    std::vector<std::string> titles = field(offline->getDownloadedSongs(), &SongEntity::musicTitle);
    EXPECT_EQ(titles.size(), GetParam().rowsLeft);
    // The surviving rows must be the first ones, in order and at full length. A row cut short
    // would differ from its 2000-character padding.
    for (std::size_t i = 0; i < titles.size(); ++i)
        EXPECT_EQ(titles[i], "Bài hát số " + std::to_string(i) + std::string(2000, 'x'));
    ASSERT_TRUE(offline->insert(song("Mới")).has_value());
    titles.push_back("Mới");
    EXPECT_EQ(field(offline->getDownloadedSongs(), &SongEntity::musicTitle), titles);
}

// The listener learns once, on a later turn, that the library started afresh and where the damaged file
// is.
TEST_F(ConnectionTest, AFreshStartAfterADamagedFileIsToldOnceWithTheDamagedCopy) {
    // Two pages of `z` have no SQLite header, so the file is recognised as no database at its
    // first use.
    writeFile(databaseFile(), std::string(8192, 'z'));
    const auto listener = ToldListener::registered();
    // The listener is registered before this call because this first use opens the file and finds
    // the damage. The notice is queued for the run loop, which delivers it further down.
    OfflineSongService::shared()->getDownloadedSongs();
    EXPECT_TRUE(listener->told.empty()) << "not inside the statement";
    Foundation::RunLoop::main().runUntilIdle();
    EXPECT_EQ(listener->told,
              std::vector<std::string>{"started afresh " +
                                       (documents() / "LVT_database.sqlite3.damaged").string()});

    // The next run opens the fresh file: nothing to tell.
    Foundation::ProcessReset::resetAll();
    UIKit::UIImage::registerNamed(ConstantsImages::defaultSongImageName, defaultImage);
    // The same listener object is registered for the new run, so `told` still holds the first
    // notice. A size of 1 at the end means that nothing was added.
    DatabaseConnection::setListener(listener);
    OfflineSongService::shared()->getDownloadedSongs();
    Foundation::RunLoop::main().runUntilIdle();
    EXPECT_EQ(listener->told.size(), 1u);
}

// A damaged library that cannot be taken back now (the disk is full) is told once on a later turn, with
// where the damaged file stays; the log does not say it was kept aside, and nothing says it started afresh.
TEST_F(ConnectionTest, ADamagedLibraryThatCannotBeTakenBackNowIsToldOnceWhereItStays) {
    // The names alone come to 10 × 210 + 90 × 211 = 21,090 bytes, more than the 16,384 allowed
    // below, so the rows cannot all be written to a new file under that limit.
    for (int i = 0; i < 100; ++i)
        ASSERT_TRUE(
            PlaylistService::shared()->insert("Playlist " + std::to_string(i) + std::string(200, 'p')));
    Foundation::ProcessReset::resetAll();
    UIKit::UIImage::registerNamed(ConstantsImages::defaultSongImageName, defaultImage);
    std::string bytes = *Foundation::FileManager::defaultManager().contentsOfFile(databaseFile());
    // SQLite's file header is exactly the first 100 bytes. Overwriting it makes the file
    // unreadable as a database while the pages with the rows keep their content.
    std::fill(bytes.begin(), bytes.begin() + 100, 'X');
    writeFile(databaseFile(), bytes);

    const auto listener = ToldListener::registered();
    Foundation::LogCapture output;
    {
        FileSizeLimit full(16 * 1024);
        EXPECT_FALSE(DatabaseConnection::shared()->connection());
        // A second use in the same run, still without a connection. It gives an empty list and
        // must not lead to a second notice.
        EXPECT_TRUE(PlaylistService::shared()->listWithCounts().empty());
    }
    EXPECT_TRUE(listener->told.empty()) << "not inside the statement";
    Foundation::RunLoop::main().runUntilIdle();
    EXPECT_EQ(listener->told, std::vector<std::string>{"not taken back " + databaseFile().string()});
    EXPECT_FALSE(output.contains("kept aside as"));
    EXPECT_TRUE(output.contains("The damaged library stays in place, to be taken back at the next start"));
}

INSTANTIATE_TEST_SUITE_P(
    Damage, DamagedFileTest,
    ::testing::Values(DamageCase{"NotADatabase",
                                 [](const std::filesystem::path& file) {
                                     // Truncating first leaves nothing of the old pages, so no row
                                     // can be taken back and `rowsLeft` is 0.
                                     std::ofstream(file, std::ios::binary | std::ios::trunc)
                                         << std::string(8192, 'z');
                                 },
                                 0},
                      // Cut at a page's end, as a disk loses its last blocks.
                      DamageCase{"Truncated",
                                 [](const std::filesystem::path& file) {
                                     // The integer division rounds a third of the size down to
                                     // whole pages: for a file of 90,000 bytes, 30,000 / 4096
                                     // gives 7 pages, so 28,672 bytes stay.
                                     std::filesystem::resize_file(
                                         file, std::filesystem::file_size(file) / 3 / kPage * kPage);
                                 },
                                 8},
                      // Cut amid a page: the bytes past the end read as zeros, and the rows on that page
                      // are no rows of the library.
                      DamageCase{"TruncatedAmidAPage",
                                 [](const std::filesystem::path& file) {
                                     // The same cut plus half a page, so 28,672 + 2048 = 30,720
                                     // bytes in that example. The half page adds no rows, which is
                                     // why `rowsLeft` equals that of the case before.
                                     std::filesystem::resize_file(
                                         file,
                                         std::filesystem::file_size(file) / 3 / kPage * kPage + kPage / 2);
                                 },
                                 8}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ConnectionTest, AnEarlierKeptAsideFileIsNotOverwritten) {
    // Stands for the copy from an earlier run. The new damaged file must take the next free name,
    // ending in `-2`, and leave this content as it is.
    writeFile(documents() / "LVT_database.sqlite3.damaged", "first");
    writeFile(databaseFile(), std::string(4096, 'q'));
    Foundation::LogCapture output;
    OfflineSongService::shared();
    EXPECT_EQ(std::ranges::count(output.messages("database"),
                                 "Database file damaged, kept aside as LVT_database.sqlite3.damaged-2"),
              1);
    EXPECT_EQ(*Foundation::FileManager::defaultManager().contentsOfFile(documents() /
                                                                        "LVT_database.sqlite3.damaged"),
              "first");
}

}  // namespace
}  // namespace lvt::testing
