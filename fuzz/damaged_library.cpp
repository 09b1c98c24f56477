// A small library garbled page by page as a failing disk garbles it, read back by the restore, with and
// without its last good copy beside it. The input: a first byte whose low bit keeps the copy, then edits,
// each a page (one byte), a place on it (two), a length (one) and the bytes written there. Never a crash,
// and a library is always written.

#include <sqlite3.h>

#include <cstddef>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>

#include "FuzzSupport.h"
#include "database/LibraryRestore.h"
#include "database/OfflineSongService.h"
#include "database/PlaylistDetailService.h"
#include "database/PlaylistService.h"
#include "database/SongHistoryService.h"
#include "foundation/FileManager.h"

using namespace lvt;

namespace {

constexpr std::size_t kPage = 4096;

void run(sqlite3* db, const std::string& sql) {
    if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK)
        fuzz::broken("the library cannot be made: " + sql);
}

// The library's bytes as SQLite writes them: a few leaves of playlists, of their songs and of plays.
const std::string& library() {
    static const std::string bytes = [] {
        const auto file = fuzz::dataFolder() / "made.sqlite3";
        std::filesystem::remove(file);
        sqlite3* db = nullptr;
        sqlite3_open(file.c_str(), &db);
        run(db, "PRAGMA page_size = 4096");
        for (const TableSchema* schema : {&OfflineSongService::schema(), &PlaylistService::schema(),
                                          &PlaylistDetailService::schema(), &SongHistoryService::schema()})
            run(db, schema->createStatement());
        run(db, "BEGIN");
        for (int i = 1; i <= 200; ++i)
            run(db, "INSERT INTO Playlist (name) VALUES ('Danh sách nhạc " + std::to_string(i) + "')");
        for (int i = 1; i <= 400; ++i)
            run(db, "INSERT INTO PlaylistDetail (playlist_id, song_id) VALUES ('" +
                        std::to_string(i % 200 + 1) + "', 0)");
        run(db, "COMMIT");
        sqlite3_close(db);
        std::ifstream in(file, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }();
    return bytes;
}

void write(const std::filesystem::path& file, const std::string& bytes) {
    std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string& made = library();
    fuzz::freshState();
    const auto documents = Foundation::FileManager::defaultManager().documentsDirectory();
    std::filesystem::create_directories(documents);
    std::string bytes = made;
    const std::size_t pages = bytes.size() / kPage;
    for (std::size_t at = 1; at + 4 <= size;) {
        const std::size_t page = data[at] % pages;
        const std::size_t place = (static_cast<std::size_t>(data[at + 1]) << 8 | data[at + 2]) % kPage;
        std::size_t length = data[at + 3];
        at += 4;
        for (std::size_t i = 0; i < length && at < size && place + i < kPage; ++i, ++at)
            bytes[page * kPage + place + i] = static_cast<char>(data[at]);
    }
    const auto damaged = documents / "damaged.sqlite3";
    const auto copy = documents / "copy.sqlite3";
    write(damaged, bytes);
    if (size > 0 && (data[0] & 1))
        write(copy, made);
    sqlite3* fresh = nullptr;
    sqlite3_open(":memory:", &fresh);
    if (!LibraryRestore::restoreLibrary(fresh, damaged, copy))
        fuzz::broken("no library written from the damaged one");
    sqlite3_close(fresh);
    return 0;
}
