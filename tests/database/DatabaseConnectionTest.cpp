// The database file, the order in which the tables come up, the column migration of old files, and
// what the services do without a usable file.

#include <fstream>

#include "database/DatabaseConnection.h"
#include "database/DatabaseTestSupport.h"
#include "database/OfflineSongService.h"
#include "database/PlaylistDetailService.h"
#include "database/PlaylistService.h"
#include "database/SongHistoryService.h"
#include "foundation/Log.h"
#include "support/TestSupport.h"

namespace lvt::testing {
namespace {

using ConnectionTest = DatabaseTest;

TEST_F(ConnectionTest, FreshStartCreatesTheFourTablesInOrderWithTheirConsoleLines) {
    Foundation::LogCapture output;
    OfflineSongService::shared();

    EXPECT_TRUE(std::filesystem::exists(databaseFile()));
    EXPECT_EQ(lines(output.text()), (std::vector<std::string>{"Create table downloaded_song successful",
                                                              "Create table tblPlaylist successful",
                                                              "Create table tblPlaylist successful"}));
    // The tables were created in this order: Playlist, PlaylistDetail, SongHistory, OfflineSong.
    EXPECT_EQ(texts("SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite_%' ORDER "
                    "BY rowid"),
              (std::vector<std::string>{"Playlist", "PlaylistDetail", "SongHistory", "OfflineSong"}));

    EXPECT_EQ(columnsOf("PlaylistDetail"), (std::vector<ColumnInfo>{{"id", "INTEGER", true, ""},
                                                                    {"playlist_id", "TEXT", true, ""},
                                                                    {"song_id", "INTEGER", true, ""}}));
    const auto history = columnsOf("SongHistory");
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
    EXPECT_EQ(offline[3], (ColumnInfo{"extra", "TEXT", false, ""}));
    EXPECT_EQ(offline.back(), (ColumnInfo{"localImg", "TEXT", true, "''"}));
    EXPECT_EQ(
        texts("SELECT musicTitle || '|' || localImg || '|' || musicArtist || '|' || extra FROM OfflineSong"),
        (std::vector<std::string>{"Cũ|||giữ"}));

    EXPECT_EQ(columnsOf("PlaylistDetail").back(), (ColumnInfo{"playlist_id", "TEXT", true, "''"}));
    EXPECT_EQ(texts("SELECT song_id || '|' || playlist_id FROM PlaylistDetail"),
              (std::vector<std::string>{"1|"}));

    const auto history = columnsOf("SongHistory");
    EXPECT_EQ(history.size(), 26u);
    EXPECT_EQ(texts("SELECT typeof(song_id) || song_id || '|' || typeof(isOnlineSong) || isOnlineSong FROM "
                    "SongHistory"),
              (std::vector<std::string>{"integer0|integer0"}));
    auto songs = SongHistoryService::shared()->getSongs();
    ASSERT_EQ(songs.size(), 1u);
    EXPECT_EQ(songs[0]->musicTitle, "Đã nghe");
    EXPECT_EQ(songs[0]->id, "0");
}

// A file whose columns are named in another case, as SQL names go: the same columns, read and kept.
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
    for (const auto& s : offline->getDownloadedSongs())
        read.push_back(s->musicId + "|" + s->musicTitle);
    EXPECT_EQ(read, (std::vector<std::string>{"77|Cũ", "1000123|Lạc Trôi"}));
}

TEST_F(ConnectionTest, MigrationAddsOnlyPlainColumnNames) {
    auto db = DatabaseConnection::shared();
    PlaylistService::shared();
    EXPECT_FALSE(db->addColumn("Playlist", "x; DROP TABLE Playlist", "TEXT"));
    EXPECT_TRUE(db->addColumn("Playlist", "note", "TEXT"));
    EXPECT_FALSE(db->addColumn("Playlist", "note", "TEXT"));  // already there: the statement fails
    EXPECT_EQ(columnsOf("Playlist").size(), 3u);
}

TEST_F(ConnectionTest, WithoutADatabaseEveryOperationGivesItsNeutralResultSilently) {
    std::filesystem::create_directories(databaseFile());  // a folder where the file should be
    Foundation::LogCapture output;
    auto offline = OfflineSongService::shared();
    auto history = SongHistoryService::shared();
    auto playlists = PlaylistService::shared();
    auto details = PlaylistDetailService::shared();
    EXPECT_EQ(lines(output.text()),
              (std::vector<std::string>{"Can not connect to Database", "Create table downloaded_song failed",
                                        "Create table SongHistory failed", "Create table tblPlaylist failed",
                                        "Create table tblPlaylist failed"}));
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
    EXPECT_EQ(offline->deleteSong(1), 0);

    EXPECT_EQ(history->insert(song("A")), std::nullopt);
    EXPECT_TRUE(history->getSongs().empty());
    EXPECT_TRUE(history->getVideos().empty());
    EXPECT_TRUE(history->artists().empty());
    EXPECT_TRUE(history->albums().empty());
    EXPECT_EQ(history->deleteAll(), std::nullopt);
    EXPECT_EQ(history->deleteSong("A", "B"), std::nullopt);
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
    EXPECT_EQ(playlists->update("Q", 1), std::nullopt);
    EXPECT_EQ(lines(output.text()).back(), "update row tblPlaylist failed");
    EXPECT_NE(output.text().find("Insert row tblPlaylist failed\nCannot query all Playlist\n"),
              std::string::npos);
}

// A database with enough rows to span many pages.
void fillDatabase() {
    auto offline = OfflineSongService::shared();
    for (int i = 0; i < 40; ++i) {
        SongEntity entry;
        entry.musicTitle = "Bài hát số " + std::to_string(i) + std::string(2000, 'x');
        offline->insert(entry);
    }
}

struct DamageCase {
    const char* name;
    std::function<void(const std::filesystem::path&)> damage;
};

class DamagedFileTest : public DatabaseTest, public ::testing::WithParamInterface<DamageCase> {};

TEST_P(DamagedFileTest, IsKeptAsideAndAFreshDatabaseStarts) {
    fillDatabase();
    Foundation::ProcessReset::resetAll();  // closes the connection, as a new run would
    UIKit::UIImage::registerNamed(ConstantsImages::defaultSongImageName, defaultImage);
    GetParam().damage(databaseFile());
    const std::string damaged = *Foundation::FileManager::defaultManager().contentsOfFile(databaseFile());

    Foundation::LogCapture output;
    auto offline = OfflineSongService::shared();
    EXPECT_EQ(lines(output.text()).front(),
              "Database file damaged, kept aside as LVT_database.sqlite3.damaged");
    const auto aside = documents() / "LVT_database.sqlite3.damaged";
    EXPECT_EQ(*Foundation::FileManager::defaultManager().contentsOfFile(aside), damaged);

    EXPECT_TRUE(offline->getDownloadedSongs().empty());
    ASSERT_TRUE(offline->insert(song("Mới")).has_value());
    EXPECT_EQ(field(offline->getDownloadedSongs(), &SongEntity::musicTitle),
              (std::vector<std::string>{"Mới"}));
}

INSTANTIATE_TEST_SUITE_P(
    Damage, DamagedFileTest,
    ::testing::Values(DamageCase{"NotADatabase",
                                 [](const std::filesystem::path& file) {
                                     std::ofstream(file, std::ios::binary | std::ios::trunc)
                                         << std::string(8192, 'z');
                                 }},
                      DamageCase{"Truncated",
                                 [](const std::filesystem::path& file) {
                                     std::filesystem::resize_file(file, std::filesystem::file_size(file) / 3);
                                 }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ConnectionTest, AnEarlierKeptAsideFileIsNotOverwritten) {
    writeFile(documents() / "LVT_database.sqlite3.damaged", "first");
    writeFile(databaseFile(), std::string(4096, 'q'));
    Foundation::LogCapture output;
    OfflineSongService::shared();
    EXPECT_EQ(lines(output.text()).front(),
              "Database file damaged, kept aside as LVT_database.sqlite3.damaged-2");
    EXPECT_EQ(*Foundation::FileManager::defaultManager().contentsOfFile(documents() /
                                                                        "LVT_database.sqlite3.damaged"),
              "first");
}

}  // namespace
}  // namespace lvt::testing
