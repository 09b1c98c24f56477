// 5,000 offline songs stored one statement each (as the download queue stores them), then listed by
// title, by artist and by album: once through the services, once with bare sqlite3 prepared statements
// on a file of the same tables. Both sides are timed in processor time, with their files in memory
// (/dev/shm where there is one): a disk's syncs are the machine's, not either side's work, and would make
// each run last many seconds on a busy disk.

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include "Comparison.h"

#include <unistd.h>
#include <filesystem>
#include <iostream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "database/DatabaseConnection.h"
#include "database/OfflineSongService.h"
#include "database/SongRowFields.h"
#include "foundation/FileManager.h"
#include "foundation/ProcessReset.h"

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
    static std::string text(sqlite3_stmt* statement, int index) {
        const auto* bytes = reinterpret_cast<const char*>(sqlite3_column_text(statement, index));
        return bytes ? std::string(bytes, sqlite3_column_bytes(statement, index)) : std::string();
    }

    sqlite3* db_ = nullptr;
    std::vector<sqlite3_stmt*> statements_;
};

// The services print their console lines (the artist list prints each row): kept off the report.
class QuietConsole {
  public:
    QuietConsole() : previous_(std::cout.rdbuf(console_.rdbuf())) {}
    ~QuietConsole() { std::cout.rdbuf(previous_); }
    QuietConsole(const QuietConsole&) = delete;
    QuietConsole& operator=(const QuietConsole&) = delete;

  private:
    std::ostringstream console_;
    std::streambuf* previous_;
};

double insertThroughServices() {
    QuietConsole quiet;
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
    QuietConsole quiet;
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

}  // namespace

int main(int argc, char** argv) {
    lvt::bench::add(
        {"database: store 5,000 songs one statement each", insertThroughServices, insertBare, 1.05});
    lvt::bench::add({"database: list by title, artist and album", listThroughServices, listBare, 1.25});
    const int status = lvt::bench::runMain(argc, argv);
    Foundation::ProcessReset::resetAll();
    std::error_code ignored;
    fs::remove_all(benchFolder(), ignored);
    return status;
}
