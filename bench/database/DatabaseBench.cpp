// 5,000 offline songs stored one statement each (as the download queue stores them), then listed by
// title, by artist and by album: once through the services, once with bare sqlite3 prepared statements
// on a file of the same tables. Both sides are timed in processor time, with their files in memory
// (/dev/shm where there is one): a disk's syncs are the machine's, not either side's work, and would make
// each run last many seconds on a busy disk.
//
// Then a library of 10,000 downloaded songs, 100 playlists of ten songs and 10,000 plays of history: its
// last good copy, made a slice a turn on the main loop and checked on a worker before it takes the older
// one's place, against one bare online backup of it and a bare quick check of that backup; the longest
// slice of that copy (the main loop is never held longer than a frame); and the start after a damage (a
// torn page amid the songs and one amid the history, the last good copy beside it), which takes every row
// back, against reading every row of the sound library with bare statements.
//
// Then a play written into that library while another connection holds a read of it: the main loop's
// wait, by the wall clock, within 50 ms.
//
// Then the opening of a sound library of 100,000 plays of history, checked before its first use,
// against a bare quick check of it.
//
// Then a start that finds 2,000 changes kept beside the library (songs added to a playlist while another
// writer's lock held them, the run ended before the lock went): the library opened and every kept change
// written, in order, against the same 2,000 rows inserted with a bare statement each, committed alone in
// the same write-ahead log. Each kept change commits its mark with it (one more page a commit) and the
// start opens and checks the library first: within 2.5× of the bare side, where writing each with a sync and
// a rewrite of the kept file took a second for every 70 changes. Beside it, 20,000 kept plays (each
// removes its song's earlier plays, found by the history's index of title and artist) against as many
// kept links written at a start: within 2× of them (each play's commit writes a row of 26 columns and
// one more page, its index's, than a link's), where each play read the whole history written before it
// and 20,000 took two minutes.
//
// Last, the rows of 5,000 downloaded songs rebuilt at a start from the records beside their files (the
// library lost them; each file is one of the sample catalogue's songs, found sound as its download was
// stored), in processor time: against the same for 50 (at most 100 times that: no cost grows faster than
// the number of files), and on its own within a second.

#include <SQLiteCpp/Database.h>
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include "Comparison.h"
#include "QuietConsole.h"

#include <unistd.h>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "database/DatabaseConnection.h"
#include "database/DownloadRecord.h"
#include "database/DownloadRecovery.h"
#include "database/KeptChanges.h"
#include "database/LibraryBackup.h"
#include "database/LibraryFiles.h"
#include "database/LibraryStatements.h"
#include "database/OfflineSongService.h"
#include "database/PlaylistDetailService.h"
#include "database/PlaylistService.h"
#include "database/SongHistoryService.h"
#include "database/SongRowFields.h"
#include "foundation/FileManager.h"
#include "foundation/ProcessReset.h"
#include "foundation/RunLoop.h"

namespace {

namespace fs = std::filesystem;
using lvt::SongEntity;
using lvt::SongRowFields;

constexpr int kSongs = 5000;

std::vector<SongEntity> makeSongs() {
    std::vector<SongEntity> songs;
    std::mt19937 random(7);
    for (int i = 0; i < kSongs; ++i) {
        SongEntity song;
        song.catId = i % 10 == 0 ? "1" : "2";
        song.musicId = std::to_string(100000 + i);
        song.musicTitle = "Bài hát " + std::to_string(random() % 100000);
        song.musicArtist = "Ca sĩ " + std::to_string(random() % 300);
        if (i % 7 == 0)
            song.musicArtist += ", Ca sĩ " + std::to_string(random() % 300);
        song.musicAlbum = i % 3 == 0 ? "" : "Album " + std::to_string(random() % 400);
        song.musicBitrate = "320";
        song.localUrl = "mp3/" + song.musicId + ".mp3";
        song.fullUrl = "https://example.invalid/song/" + song.musicId;
        song.musicLength = std::to_string(180 + i % 120);
        songs.push_back(std::move(song));
    }
    return songs;
}

const std::vector<SongEntity>& songs() {
    static const std::vector<SongEntity> list = makeSongs();
    return list;
}

// The program's own folder, in memory where the machine has a memory file system.
fs::path benchFolder() {
    std::error_code error;
    const fs::path base =
        fs::is_directory("/dev/shm", error) ? fs::path("/dev/shm") : fs::temp_directory_path();
    return base / ("lvt-bench-db-" + std::to_string(::getpid()));
}

// A fresh, empty data folder for the services.
fs::path freshFolder() {
    static int run = 0;
    const fs::path folder = benchFolder() / std::to_string(++run);
    fs::remove_all(folder);
    fs::create_directories(folder);
    Foundation::ProcessReset::resetAll();
    Foundation::FileManager::defaultManager().setDataFolder(folder);
    return folder;
}

void check(int rc, int expected, sqlite3* db) {
    if (rc != expected)
        throw std::runtime_error(sqlite3_errmsg(db));
}

// The bare side: the same tables, one prepared statement per query, kept for the whole run.
class Bare {
  public:
    explicit Bare(const fs::path& file) {
        check(sqlite3_open_v2(file.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr),
              SQLITE_OK, db_);
        exec(lvt::OfflineSongService::schema().createStatement());
    }
    ~Bare() {
        for (sqlite3_stmt* statement : statements_)
            sqlite3_finalize(statement);
        sqlite3_close(db_);
    }

    void insert(const SongEntity& song) {
        static const std::string sql = "INSERT INTO OfflineSong (" + SongRowFields::selectList() +
                                       ") VALUES (" + lvt::OfflineSongService::schema().placeholders() + ")";
        sqlite3_stmt* statement = prepared(0, sql);
        int index = 1;
        for (const auto& field : SongRowFields::textFields()) {
            const std::string& value = song.*field.member;
            sqlite3_bind_text(statement, index++, value.data(), static_cast<int>(value.size()),
                              SQLITE_TRANSIENT);
        }
        check(sqlite3_step(statement), SQLITE_DONE, db_);
        sqlite3_reset(statement);
    }

    // Every song but the videos by title, with all its text columns.
    std::vector<SongEntity> byTitle() {
        static const std::string sql = "SELECT id, " + SongRowFields::selectList() +
                                       " FROM OfflineSong WHERE NOT (catId = '1') ORDER BY musicTitle";
        sqlite3_stmt* statement = prepared(1, sql);
        std::vector<SongEntity> list;
        list.reserve(kSongs);
        while (sqlite3_step(statement) == SQLITE_ROW) {
            SongEntity& song = list.emplace_back();
            song.id = std::to_string(sqlite3_column_int64(statement, 0));
            int index = 1;
            for (const auto& field : SongRowFields::textFields())
                song.*field.member = text(statement, index++);
        }
        sqlite3_reset(statement);
        return list;
    }

    std::vector<std::pair<std::string, int>> byArtist() {
        static const char* sql =
            "WITH RECURSIVE split(id, name, rest) AS ("
            " SELECT id, '', trim(replace(musicArtist, ',', ';'), ' ') || ';' FROM OfflineSong WHERE catId "
            "<> 1"
            " UNION ALL SELECT id, trim(substr(rest, 1, instr(rest, ';') - 1), ' '),"
            " trim(substr(rest, instr(rest, ';') + 1), ' ') FROM split WHERE rest <> '')"
            " SELECT name, count(*) FROM split WHERE name <> '' GROUP BY name ORDER BY name";
        sqlite3_stmt* statement = prepared(2, sql);
        std::vector<std::pair<std::string, int>> list;
        while (sqlite3_step(statement) == SQLITE_ROW)
            list.emplace_back(text(statement, 0), sqlite3_column_int(statement, 1));
        sqlite3_reset(statement);
        return list;
    }

    std::vector<SongEntity> byAlbum() {
        static const char* sql =
            "SELECT musicAlbum, musicArtist, localUrl, count(id), musicId, coverImg, previewUrl, musicImg,"
            " musicLength, localImg FROM OfflineSong WHERE musicAlbum IS NOT NULL AND musicAlbum <> ''"
            " AND catId <> 1 GROUP BY musicAlbum ORDER BY musicAlbum";
        sqlite3_stmt* statement = prepared(3, sql);
        std::vector<SongEntity> list;
        list.reserve(kSongs);
        while (sqlite3_step(statement) == SQLITE_ROW) {
            SongEntity& album = list.emplace_back();
            album.musicAlbum = text(statement, 0);
            album.musicArtist = text(statement, 1);
            album.localUrl = text(statement, 2);
            album.count = sqlite3_column_int(statement, 3);
            album.musicId = text(statement, 4);
            album.coverImg = text(statement, 5);
            album.previewUrl = text(statement, 6);
            album.musicImg = text(statement, 7);
            album.musicLength = text(statement, 8);
            album.localImg = text(statement, 9);
        }
        sqlite3_reset(statement);
        return list;
    }

    static std::string text(sqlite3_stmt* statement, int index) {
        const auto* bytes = reinterpret_cast<const char*>(sqlite3_column_text(statement, index));
        return bytes ? std::string(bytes, sqlite3_column_bytes(statement, index)) : std::string();
    }

  private:
    void exec(const std::string& sql) {
        check(sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK, db_);
    }
    sqlite3_stmt* prepared(std::size_t slot, const std::string& sql) {
        if (statements_.size() <= slot)
            statements_.resize(slot + 1, nullptr);
        if (!statements_[slot])
            check(sqlite3_prepare_v2(db_, sql.c_str(), -1, &statements_[slot], nullptr), SQLITE_OK, db_);
        return statements_[slot];
    }

    sqlite3* db_ = nullptr;
    std::vector<sqlite3_stmt*> statements_;
};

double insertThroughServices() {
    lvt::bench::QuietConsole quiet;
    freshFolder();
    auto service = lvt::OfflineSongService::shared();
    return lvt::bench::cpuSeconds([&] {
        for (const SongEntity& song : songs())
            benchmark::DoNotOptimize(service->insert(song));
    });
}

double insertBare() {
    const fs::path folder = freshFolder();
    Bare bare(folder / "bare.sqlite3");
    return lvt::bench::cpuSeconds([&] {
        for (const SongEntity& song : songs())
            bare.insert(song);
    });
}

// The listings of a library of 5,000 songs, ten times.
constexpr int kListings = 10;

double listThroughServices() {
    lvt::bench::QuietConsole quiet;
    static const auto service = [] {
        freshFolder();
        auto s = lvt::OfflineSongService::shared();
        for (const SongEntity& song : songs())
            s->insert(song);
        return s;
    }();
    return lvt::bench::cpuSeconds([&] {
        for (int i = 0; i < kListings; ++i) {
            benchmark::DoNotOptimize(service->getDownloadedSongs());
            benchmark::DoNotOptimize(service->getArtists());
            benchmark::DoNotOptimize(service->getAlbums());
        }
    });
}

double listBare() {
    static Bare* bare = [] {
        const fs::path folder = benchFolder();
        fs::create_directories(folder);
        auto* b = new Bare(folder / "bare-list.sqlite3");
        for (const SongEntity& song : songs())
            b->insert(song);
        return b;
    }();
    return lvt::bench::cpuSeconds([&] {
        for (int i = 0; i < kListings; ++i) {
            benchmark::DoNotOptimize(bare->byTitle());
            benchmark::DoNotOptimize(bare->byArtist());
            benchmark::DoNotOptimize(bare->byAlbum());
        }
    });
}

// --- A large library: its last good copy, and its start after a damage ------------------------------------

constexpr int kLibrarySongs = 10000;
constexpr int kPlaylists = 100;
constexpr int kSongsPerPlaylist = 10;
constexpr int kHistoryRows = 10000;

void exec(sqlite3* db, const std::string& sql) {
    check(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK, db);
}

// The large library, made once with bare statements in the services' tables: its file and its media
// folder (a file per song, whole, as downloads leave them).
struct LargeLibrary {
    fs::path file;
    fs::path media;
};

// A library file at `file` with the services' tables, made with bare statements, open.
sqlite3* withTables(const fs::path& file) {
    fs::create_directories(file.parent_path());
    sqlite3* db = nullptr;
    check(sqlite3_open(file.c_str(), &db), SQLITE_OK, db);
    for (const lvt::TableSchema* schema :
         {&lvt::PlaylistService::schema(), &lvt::PlaylistDetailService::schema(),
          &lvt::SongHistoryService::schema(), &lvt::OfflineSongService::schema()})
        exec(db, schema->createStatement());
    return db;
}

// A library file at `file` in the services' tables, made with bare statements: the large library's songs
// and playlists, and `historyRows` plays.
void makeLibrary(const fs::path& file, int historyRows) {
    sqlite3* db = withTables(file);
    exec(db, "BEGIN");
    const auto insertAll = [db](const lvt::TableSchema& schema, int rows,
                                const std::function<std::string(const std::string&, int)>& value) {
        sqlite3_stmt* statement = nullptr;
        const std::string sql = "INSERT INTO \"" + schema.table() + "\" (" + schema.valueColumns() +
                                ") VALUES (" + schema.placeholders() + ")";
        check(sqlite3_prepare_v2(db, sql.c_str(), -1, &statement, nullptr), SQLITE_OK, db);
        for (int row = 0; row < rows; ++row) {
            int index = 1;
            for (const lvt::TableColumn& column : schema.columns()) {
                if (column.name == "id")
                    continue;
                const std::string text = value(column.name, row);
                if (column.type == "INTEGER")
                    sqlite3_bind_int64(statement, index++, std::stoll(text.empty() ? "0" : text));
                else
                    sqlite3_bind_text(statement, index++, text.data(), static_cast<int>(text.size()),
                                      SQLITE_TRANSIENT);
            }
            check(sqlite3_step(statement), SQLITE_DONE, db);
            sqlite3_reset(statement);
        }
        sqlite3_finalize(statement);
    };
    const auto songField = [](const std::string& column, int row) -> std::string {
        const SongEntity& song = songs()[static_cast<std::size_t>(row) % songs().size()];
        if (column == "localUrl")
            return "mp3/song-" + std::to_string(row) + ".mp3";
        if (column == "musicId" || column == "song_id")
            return std::to_string(100000 + row);
        if (column == "isOnlineSong")
            return std::to_string(row % 2);
        for (const auto& field : SongRowFields::textFields())
            if (column == field.column)
                return song.*field.member;
        return "";
    };
    insertAll(lvt::OfflineSongService::schema(), kLibrarySongs, songField);
    insertAll(lvt::SongHistoryService::schema(), historyRows, songField);
    insertAll(
        lvt::PlaylistService::schema(), kPlaylists,
        [](const std::string&, int row) { return "Playlist " + std::to_string(row); });
    insertAll(lvt::PlaylistDetailService::schema(), kPlaylists * kSongsPerPlaylist,
              [](const std::string& column, int row) {
                  return column == "playlist_id" ? std::to_string(row / kSongsPerPlaylist + 1)
                                                 : std::to_string((row * 37) % kLibrarySongs + 1);
              });
    exec(db, "COMMIT");
    sqlite3_close(db);
}

const LargeLibrary& largeLibrary() {
    static const LargeLibrary library = [] {
        LargeLibrary made{benchFolder() / "large" / "LVT_database.sqlite3", benchFolder() / "large-media"};
        makeLibrary(made.file, kHistoryRows);
        fs::create_directories(made.media);
        // Each as large as its song's length at its rate: a whole download (sparse, taking no room).
        for (int row = 0; row < kLibrarySongs; ++row) {
            const SongEntity& song = songs()[static_cast<std::size_t>(row) % songs().size()];
            const fs::path file = made.media / ("song-" + std::to_string(row) + ".mp3");
            std::ofstream(file) << "sound";
            fs::resize_file(file, std::stoull(song.musicLength) * std::stoull(song.musicBitrate) * 125);
        }
        return made;
    }();
    return library;
}

// A fresh data folder holding a copy of the large library, open through the services' connection, its
// first copy written.
std::shared_ptr<lvt::LibraryBackup> openLargeLibrary() {
    const fs::path folder = freshFolder();
    const fs::path documents = Foundation::FileManager::defaultManager().documentsDirectory();
    fs::copy_file(largeLibrary().file, documents / lvt::DatabaseConnection::databaseFileName);
    auto backup = lvt::DatabaseConnection::shared()->lastGoodCopy();
    backup->finishNow();
    return backup;
}

// One copy made as the app makes it: a slice a turn, the main loop's clock moved a frame between two.
double copySliced(lvt::LibraryBackup& backup) {
    const std::size_t written = backup.copiesWritten();
    auto& loop = Foundation::RunLoop::main();
    return lvt::bench::cpuSeconds([&] {
        backup.copySoon();
        loop.runUntilIdle();
        while (backup.isCopying())
            loop.advance(lvt::LibraryBackup::kSliceInterval);
        loop.runUntil([&] { return backup.copiesWritten() > written; }, 30);
    });
}

// The large library kept open for the copies (the connection before its copy, which goes first).
struct OpenLibrary {
    std::shared_ptr<lvt::DatabaseConnection> connection;
    std::shared_ptr<lvt::LibraryBackup> backup;
};

OpenLibrary& openLibrary() {
    static OpenLibrary library;
    return library;
}

std::shared_ptr<lvt::LibraryBackup>& openedBackup() {
    OpenLibrary& library = openLibrary();
    if (!library.backup) {
        library.backup = openLargeLibrary();
        library.connection = lvt::DatabaseConnection::shared();
    }
    return library.backup;
}

double lastGoodCopy() {
    auto& backup = openedBackup();
    const double seconds = copySliced(*backup);
    return backup->copiesWritten() > 0 ? seconds : -1;
}

// SQLite's quick check of the database at `file` (opened in `seconds`): whether it is sound.
bool bareQuickCheck(const fs::path& file, double& seconds) {
    bool sound = false;
    seconds = lvt::bench::cpuSeconds([&] {
        sqlite3* db = nullptr;
        check(sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK, db);
        sqlite3_stmt* statement = nullptr;
        check(sqlite3_prepare_v2(db, "PRAGMA quick_check", -1, &statement, nullptr), SQLITE_OK, db);
        sound = sqlite3_step(statement) == SQLITE_ROW &&
                std::string(reinterpret_cast<const char*>(sqlite3_column_text(statement, 0))) == "ok";
        sqlite3_finalize(statement);
        sqlite3_close(db);
    });
    return sound;
}

double bareBackup() {
    const fs::path target = benchFolder() / "bare-backup.sqlite3";
    fs::remove(target);
    sqlite3* source = nullptr;
    check(sqlite3_open_v2(largeLibrary().file.c_str(), &source, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK,
          source);
    const double seconds = lvt::bench::cpuSeconds([&] {
        sqlite3* copy = nullptr;
        check(sqlite3_open(target.c_str(), &copy), SQLITE_OK, copy);
        sqlite3_backup* backup = sqlite3_backup_init(copy, "main", source, "main");
        check(sqlite3_backup_step(backup, -1), SQLITE_DONE, copy);
        sqlite3_backup_finish(backup);
        sqlite3_close(copy);
    });
    sqlite3_close(source);
    double checkSeconds = 0;
    return bareQuickCheck(target, checkSeconds) ? seconds + checkSeconds : -1;
}

double longestSlice() {
    auto& backup = openedBackup();
    copySliced(*backup);
    return backup->slices().longestSeconds;
}

// The large library with a torn page amid its songs and one amid its history, and its last good copy,
// made once.
const fs::path& damagedLargeLibrary() {
    static const fs::path damaged = [] {
        const fs::path file = benchFolder() / "damaged" / "LVT_database.sqlite3";
        fs::create_directories(file.parent_path());
        fs::copy_file(largeLibrary().file, file, fs::copy_options::overwrite_existing);
        fs::copy_file(largeLibrary().file, lvt::LibraryBackup::copyPath(file),
                      fs::copy_options::overwrite_existing);
        std::fstream bytes(file, std::ios::in | std::ios::out | std::ios::binary);
        const std::string zeros(4096, '\0');
        const auto pages = fs::file_size(file) / 4096;
        for (const auto page : {pages / 4, pages * 3 / 4}) {
            bytes.seekp(static_cast<std::streamoff>(page * 4096));
            bytes.write(zeros.data(), static_cast<std::streamsize>(zeros.size()));
        }
        return file;
    }();
    return damaged;
}

// The start after the damage: the library opened, found damaged, kept aside, and every row taken back.
double takeBackAfterDamage() {
    static fs::path media = largeLibrary().media;
    const fs::path folder = freshFolder();
    const fs::path documents = Foundation::FileManager::defaultManager().documentsDirectory();
    fs::copy_file(damagedLargeLibrary(), documents / lvt::DatabaseConnection::databaseFileName);
    fs::copy_file(lvt::LibraryBackup::copyPath(damagedLargeLibrary()),
                  lvt::LibraryBackup::copyPath(documents / lvt::DatabaseConnection::databaseFileName));
    // The downloads' files, moved from run to run.
    fs::rename(media, documents / "mp3");
    media = documents / "mp3";
    lvt::bench::QuietConsole quiet;
    std::shared_ptr<lvt::DatabaseConnection> connection;
    const double seconds = lvt::bench::cpuSeconds([&] { connection = lvt::DatabaseConnection::shared(); });
    sqlite3_stmt* count = nullptr;
    sqlite3_prepare_v2(connection->connection()->getHandle(), "SELECT count(*) FROM \"OfflineSong\"", -1,
                       &count, nullptr);
    const bool taken = sqlite3_step(count) == SQLITE_ROW && sqlite3_column_int(count, 0) == kLibrarySongs;
    sqlite3_finalize(count);
    return taken ? seconds : -1;
}

// Every row of every table of the sound library, each column read as the services read them.
double readRowsBare() {
    sqlite3* db = nullptr;
    check(sqlite3_open_v2(largeLibrary().file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK, db);
    std::size_t bytes = 0;
    const double seconds = lvt::bench::cpuSeconds([&] {
        for (const char* table : {"Playlist", "PlaylistDetail", "SongHistory", "OfflineSong"}) {
            sqlite3_stmt* statement = nullptr;
            check(sqlite3_prepare_v2(db, ("SELECT * FROM \"" + std::string(table) + "\"").c_str(), -1,
                                     &statement, nullptr),
                  SQLITE_OK, db);
            std::vector<std::string> row;
            while (sqlite3_step(statement) == SQLITE_ROW) {
                row.clear();
                for (int i = 0; i < sqlite3_column_count(statement); ++i)
                    row.push_back(Bare::text(statement, i));
                bytes += row.size();
            }
            sqlite3_finalize(statement);
        }
    });
    sqlite3_close(db);
    benchmark::DoNotOptimize(bytes);
    return seconds;
}

// --- A write while another connection reads ---------------------------------------------------------------

// A play written into the history of the large library while another connection holds a read of it (as
// a `sqlite3` shell's `BEGIN; SELECT …` or a backup tool does): how long the main loop waits, by the wall
// clock, for it to be written.
double playDuringAHeldRead() {
    freshFolder();
    const fs::path file = Foundation::FileManager::defaultManager().documentsDirectory() /
                          lvt::DatabaseConnection::databaseFileName;
    fs::copy_file(largeLibrary().file, file);
    lvt::bench::QuietConsole quiet;
    auto history = lvt::SongHistoryService::shared();
    sqlite3* reader = nullptr;
    check(sqlite3_open_v2(file.c_str(), &reader, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK, reader);
    check(sqlite3_exec(reader, "BEGIN; SELECT count(*) FROM SongHistory", nullptr, nullptr, nullptr),
          SQLITE_OK, reader);
    std::optional<std::int64_t> row;
    const double seconds = lvt::bench::wallSeconds([&] { row = history->insert(songs()[1]); });
    sqlite3_exec(reader, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(reader);
    return row.value_or(0) > 0 ? seconds : -1;
}

// --- The check at open ----------------------------------------------------------------------------------

constexpr int kLongHistoryRows = 100000;

const fs::path& longHistoryLibrary() {
    static const fs::path file = [] {
        const fs::path made = benchFolder() / "long-history" / "LVT_database.sqlite3";
        makeLibrary(made, kLongHistoryRows);
        return made;
    }();
    return file;
}

// The library opened for its first use: found sound by its check.
double openChecked() {
    freshFolder();
    const fs::path documents = Foundation::FileManager::defaultManager().documentsDirectory();
    fs::copy_file(longHistoryLibrary(), documents / lvt::DatabaseConnection::databaseFileName);
    lvt::bench::QuietConsole quiet;
    std::shared_ptr<lvt::DatabaseConnection> connection;
    const double seconds = lvt::bench::cpuSeconds([&] { connection = lvt::DatabaseConnection::shared(); });
    const bool sound =
        connection->connection() && !fs::exists(lvt::LibraryFiles::damagedAside(
                                        documents / lvt::DatabaseConnection::databaseFileName, 1));
    return sound ? seconds : -1;
}

double bareCheck() {
    double seconds = 0;
    return bareQuickCheck(longHistoryLibrary(), seconds) ? seconds : -1;
}

// --- Kept changes written at a start ---------------------------------------------------------------------

constexpr int kKeptChanges = 2000;

// The library's tables without rows, made once.
const fs::path& emptyLibrary() {
    static const fs::path file = [] {
        const fs::path made = benchFolder() / "empty" / "LVT_database.sqlite3";
        sqlite3_close(withTables(made));
        return made;
    }();
    return file;
}

// The kept file of `count` songs added to playlist 1, as the app writes it.
std::string keptLinks(int count) {
    std::string changes;
    for (int i = 1; i <= count; ++i)
        changes += std::string(i > 1 ? "," : "") + R"({"change":"songAddedToPlaylist","mark":)" +
                   std::to_string(i) + R"(,"values":[["1",)" + std::to_string(i) + "]]}";
    return R"({"changes":[)" + changes + "]}";
}

// The kept file of `count` plays, each of another song (of 300 artists), as the app writes it: the song's
// earlier plays removed, then its row.
std::string keptPlays(int count) {
    std::string changes;
    for (int i = 1; i <= count; ++i) {
        const std::string title = "Bài hát " + std::to_string(i);
        const std::string artist = "Ca sĩ " + std::to_string(i % 300);
        std::string row;
        for (const lvt::TableColumn& column : lvt::LibraryStatements::historySchema().columns()) {
            if (column.name == "id")
                continue;
            const std::string value = column.name == "musicTitle"    ? "\"" + title + "\""
                                      : column.name == "musicArtist" ? "\"" + artist + "\""
                                      : column.type == "INTEGER"     ? std::to_string(i)
                                                                     : std::string(R"("")");
            row += (row.empty() ? "" : ",") + value;
        }
        changes += std::string(i > 1 ? "," : "") + R"({"change":"play","mark":)" + std::to_string(i) +
                   R"(,"values":[[")" + title + R"(",")" + artist + R"("],[)" + row + "]]}";
    }
    return R"({"changes":[)" + changes + "]}";
}

// A start that finds the kept file `kept` of `count` changes beside the empty library: whether the table
// `table` holds them all once the library is open and the file is gone, in the seconds the opening took.
double keptChangesWrittenAtAStart(const std::string& kept, int count, const char* table) {
    freshFolder();
    const fs::path file = Foundation::FileManager::defaultManager().documentsDirectory() /
                          lvt::DatabaseConnection::databaseFileName;
    fs::copy_file(emptyLibrary(), file);
    std::ofstream(lvt::KeptChanges::pathFor(file), std::ios::binary) << kept;
    lvt::bench::QuietConsole quiet;
    std::shared_ptr<lvt::DatabaseConnection> connection;
    const double seconds = lvt::bench::cpuSeconds([&] { connection = lvt::DatabaseConnection::shared(); });
    const bool written =
        connection->connection() &&
        connection->connection()->execAndGet("SELECT count(*) FROM " + std::string(table)).getInt() ==
            count &&
        !fs::exists(lvt::KeptChanges::pathFor(file));
    return written ? seconds : -1;
}

double keptChangesAtAStart() {
    static const std::string kept = keptLinks(kKeptChanges);
    return keptChangesWrittenAtAStart(kept, kKeptChanges, "PlaylistDetail");
}

// Many kept plays: each looks its song's earlier plays up in the history written before it.
int keptPlayCount() {
    return lvt::bench::quick() ? 2000 : 20000;
}

double keptPlaysAtAStart() {
    static const std::string kept = keptPlays(keptPlayCount());
    return keptChangesWrittenAtAStart(kept, keptPlayCount(), "SongHistory");
}

double asManyKeptLinksAtAStart() {
    static const std::string kept = keptLinks(keptPlayCount());
    return keptChangesWrittenAtAStart(kept, keptPlayCount(), "PlaylistDetail");
}

double keptLinksInsertedBare() {
    const fs::path file = freshFolder() / "bare-links.sqlite3";
    fs::copy_file(emptyLibrary(), file);
    return lvt::bench::cpuSeconds([&] {
        sqlite3* db = nullptr;
        check(sqlite3_open(file.c_str(), &db), SQLITE_OK, db);
        // In its write-ahead log, as the app's library is.
        exec(db, "PRAGMA journal_mode = WAL");
        sqlite3_stmt* insert = nullptr;
        check(sqlite3_prepare_v2(db, "INSERT INTO PlaylistDetail (playlist_id, song_id) VALUES (?, ?)", -1,
                                 &insert, nullptr),
              SQLITE_OK, db);
        for (int i = 1; i <= kKeptChanges; ++i) {
            sqlite3_bind_text(insert, 1, "1", 1, SQLITE_STATIC);
            sqlite3_bind_int(insert, 2, i);
            check(sqlite3_step(insert), SQLITE_DONE, db);
            sqlite3_reset(insert);
        }
        sqlite3_finalize(insert);
        sqlite3_close(db);
    });
}

// --- Rows rebuilt from the records beside downloaded files -------------------------------------------------

constexpr int kFewRebuiltFiles = 50;

int rebuiltFiles() {
    return lvt::bench::quick() ? 500 : 5000;
}

// The sample catalogue's songs, each half a minute of sound, copied beside the program's files (so that
// the downloads folders link to them).
const std::vector<fs::path>& catalogueSongs() {
    static const std::vector<fs::path> files = [] {
        std::vector<fs::path> found;
        const fs::path folder = benchFolder() / "catalogue-songs";
        fs::create_directories(folder);
        for (const auto& entry : fs::directory_iterator(fs::path(LVT_STUB_CATALOGUE) / "media" / "songs")) {
            if (entry.path().extension() != ".mp3")
                continue;
            fs::copy_file(entry.path(), folder / entry.path().filename(),
                          fs::copy_options::overwrite_existing);
            found.push_back(folder / entry.path().filename());
        }
        std::sort(found.begin(), found.end());
        return found;
    }();
    return files;
}

// What the downloads screen finds of each catalogue song as it stores it: sound, its size and length.
const std::vector<std::optional<lvt::DownloadRecord::SoundCheck>>& catalogueSoundChecks() {
    static const auto checks = [] {
        std::vector<std::optional<lvt::DownloadRecord::SoundCheck>> found;
        for (const fs::path& file : catalogueSongs())
            found.push_back(lvt::DownloadRecord::checkSound(file));
        return found;
    }();
    return checks;
}

// A data folder whose library lost the rows of `count` downloaded songs: their files (the catalogue's
// sound, linked rather than copied) and their records beside them whole, as the downloads screen wrote
// them (each with its row's id and what the file was found to be). Then the run ends: the rebuild meets
// the library as a start does.
void placeDownloadsWithoutRows(int count) {
    freshFolder();
    const fs::path documents = Foundation::FileManager::defaultManager().documentsDirectory();
    fs::create_directories(documents / "mp3");
    {
        lvt::bench::QuietConsole quiet;
        lvt::OfflineSongService::shared();
        for (int i = 0; i < count; ++i) {
            SongEntity song = songs()[static_cast<std::size_t>(i)];
            song.catId = "2";
            char name[48];
            std::snprintf(name, sizeof name, "mp3/%08X-0000-4000-8000-%012X.mp3", i, i * 7919);
            song.localUrl = name;
            const std::size_t which = static_cast<std::size_t>(i) % catalogueSongs().size();
            fs::create_hard_link(catalogueSongs()[which], documents / song.localUrl);
            lvt::DownloadRecord::write(song, "https://example.invalid/cover/" + song.musicId + ".png", i + 1,
                                       catalogueSoundChecks()[which]);
        }
        lvt::DatabaseConnection::shared()->end();
    }
    Foundation::ProcessReset::resetAll();
    Foundation::FileManager::defaultManager().setDataFolder(documents.parent_path());
}

// The rows of `count` downloaded songs rebuilt at a start, from their records: the processor time the
// start spends on them (all of it on the main thread, which the first screen waits for; its files in
// memory, so that no wait for the disk is left out).
double rebuildRows(int count) {
    placeDownloadsWithoutRows(count);
    lvt::bench::QuietConsole quiet;
    std::size_t listed = 0;
    const double seconds = lvt::bench::cpuSeconds([&] { listed = lvt::DownloadRecovery::takeBack(); });
    return listed == static_cast<std::size_t>(count) ? seconds : -1;
}

}  // namespace

int main(int argc, char** argv) {
    lvt::bench::add(
        {"database: store 5,000 songs one statement each", insertThroughServices, insertBare, 1.05});
    lvt::bench::add({"database: list by title, artist and album", listThroughServices, listBare, 1.25});
    Foundation::RunLoop::main().useVirtualClock(0);
    lvt::bench::add({"database: checked last good copy of 10,000 songs, 100 playlists, 10,000 plays",
                     lastGoodCopy, bareBackup, 2.0});
    lvt::bench::add({"database: longest slice of that copy", longestSlice, {}, 16.7});
    lvt::bench::add(
        {"database: a play written while another connection reads the library", playDuringAHeldRead, {}, 50});
    lvt::bench::add(
        {"database: start after a damage, every row taken back", takeBackAfterDamage, readRowsBare, 3.0});
    lvt::bench::add({"database: check at open of a library of 100,000 plays", openChecked, bareCheck, 1.2});
    lvt::bench::add({"database: kept changes written at a start (2,000)", keptChangesAtAStart,
                     keptLinksInsertedBare, 2.5});
    lvt::bench::add({"database: kept plays written at a start (20,000), against as many kept links",
                     keptPlaysAtAStart, asManyKeptLinksAtAStart, 2.0});
    lvt::bench::add({"database: rows of 5,000 downloaded files rebuilt at a start, against 50",
                     [] { return rebuildRows(rebuiltFiles()); }, [] { return rebuildRows(kFewRebuiltFiles); },
                     100});
    lvt::bench::add({"database: rows of 5,000 downloaded files rebuilt at a start, in ms",
                     [] { return rebuildRows(rebuiltFiles()); },
                     {},
                     1000});
    const int status = lvt::bench::runMain(argc, argv);
    openLibrary().backup.reset();
    openLibrary().connection.reset();
    Foundation::ProcessReset::resetAll();
    std::error_code ignored;
    fs::remove_all(benchFolder(), ignored);
    return status;
}
