#include "database/CopyLogPosition.h"

#include <sqlite3.h>

#include <cstring>
#include <fstream>
#include <iomanip>
#include <sstream>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "database/DiskSync.h"
#include "database/LibraryFiles.h"

namespace lvt {

namespace fs = std::filesystem;

namespace {

constexpr const char* kFirstLine = "lvt-copy-log-position 1";
constexpr const char* kEnd = "end";

// The index of the log its connections share begins with its header written twice, each copy 48 bytes in
// the machine's byte order: its version, an unused word, a change counter, whether it is set up, the byte
// order of the log's checksums, the page size, the last frame of the last commit, the database's size in
// pages, the last frame's checksum, the log's salts (as the log's header holds them), and the header's own
// checksum.
constexpr std::size_t kIndexHeaderSize = 48;
constexpr int kIndexRegionSize = 32768;
constexpr std::uint32_t kIndexVersion = 3007000;

std::string hex(const unsigned char* bytes, std::size_t size) {
    std::ostringstream out;
    for (std::size_t i = 0; i < size; ++i)
        out << std::hex << std::setw(2) << std::setfill('0') << static_cast<int>(bytes[i]);
    return out.str();
}

bool fromHex(const std::string& text, unsigned char* bytes, std::size_t size) {
    if (text.size() != 2 * size)
        return false;
    for (std::size_t i = 0; i < size; ++i) {
        unsigned value = 0;
        for (const char c : text.substr(2 * i, 2)) {
            const int digit = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
            if (digit < 0)
                return false;
            value = value * 16 + static_cast<unsigned>(digit);
        }
        bytes[i] = static_cast<unsigned char>(value);
    }
    return true;
}

// Whether the library open on `db` keeps a write-ahead log: only then has it an index of it to read (one
// mapped for another kind of library would be made, and never let go by its connection).
bool keepsLog(sqlite3* db) {
    sqlite3_stmt* query = nullptr;
    bool log = false;
    if (sqlite3_prepare_v2(db, "PRAGMA main.journal_mode", -1, &query, nullptr) == SQLITE_OK &&
        sqlite3_step(query) == SQLITE_ROW) {
        const auto* mode = reinterpret_cast<const char*>(sqlite3_column_text(query, 0));
        log = mode && std::string_view(mode) == "wal";
    }
    sqlite3_finalize(query);
    return log;
}

}  // namespace

fs::path CopyLogPosition::pathFor(const fs::path& library) {
    return LibraryFiles::withSuffix(library, LibraryFiles::kCopysLogPosition);
}

std::optional<CopyLogPosition::Position> CopyLogPosition::ofLibrary(sqlite3* db) {
    sqlite3_file* file = nullptr;
    if (!db || !keepsLog(db) ||
        sqlite3_file_control(db, "main", SQLITE_FCNTL_FILE_POINTER, &file) != SQLITE_OK || !file ||
        !file->pMethods || file->pMethods->iVersion < 2 || !file->pMethods->xShmMap)
        return std::nullopt;
    void volatile* region = nullptr;
    if (file->pMethods->xShmMap(file, 0, kIndexRegionSize, 0, &region) != SQLITE_OK || !region)
        return std::nullopt;
    unsigned char header[2 * kIndexHeaderSize];
    const volatile unsigned char* shared = static_cast<const volatile unsigned char*>(region);
    for (std::size_t i = 0; i < sizeof header; ++i)
        header[i] = shared[i];
    std::uint32_t version = 0;
    std::uint32_t frames = 0;
    std::memcpy(&version, header, 4);
    std::memcpy(&frames, header + 16, 4);
    if (std::memcmp(header, header + kIndexHeaderSize, kIndexHeaderSize) != 0 || version != kIndexVersion ||
        header[12] != 1)
        return std::nullopt;
    Position position;
    std::memcpy(position.salts.data(), header + 32, position.salts.size());
    position.frames = frames;
    return position;
}

std::optional<std::pair<std::uintmax_t, std::uint64_t>> CopyLogPosition::hashOf(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in)
        return std::nullopt;
    // FNV-1a's steps over eight bytes at a time (the last few one by one), each word's high bits mixed
    // down: to tell one copy from another, not to stand against a forger.
    std::uint64_t hash = 0xcbf29ce484222325ull;
    const auto add = [&](std::uint64_t word) {
        hash = (hash ^ word) * 0x100000001b3ull;
        hash ^= hash >> 29;
    };
    std::uintmax_t size = 0;
    std::vector<char> chunk(1 << 20);
    while (in) {
        in.read(chunk.data(), static_cast<std::streamsize>(chunk.size()));
        const auto got = static_cast<std::size_t>(in.gcount());
        std::size_t at = 0;
        for (; at + 8 <= got; at += 8) {
            std::uint64_t word = 0;
            std::memcpy(&word, chunk.data() + at, 8);
            add(word);
        }
        for (; at < got; ++at)
            add(static_cast<unsigned char>(chunk[at]));
        size += got;
    }
    if (!in.eof())
        return std::nullopt;
    return std::pair{size, hash};
}

void CopyLogPosition::keep(const fs::path& library, const std::optional<Position>& position,
                           std::uintmax_t copySize, std::uint64_t copyHash) {
    const fs::path path = pathFor(library);
    if (!position) {
        std::error_code ignored;
        fs::remove(path, ignored);
        return;
    }
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out << kFirstLine << '\n'
            << hex(position->salts.data(), position->salts.size()) << ' ' << position->frames << ' '
            << copySize << ' ' << std::hex << copyHash << ' ' << kEnd << '\n';
        if (!out.flush()) {
            out.close();
            std::error_code ignored;
            fs::remove(path, ignored);
            return;
        }
    }
    DiskSync::file(path);
}

std::optional<CopyLogPosition::Kept> CopyLogPosition::kept(const fs::path& library) {
    std::ifstream in(pathFor(library), std::ios::binary);
    std::string first;
    if (!std::getline(in, first) || first != kFirstLine)
        return std::nullopt;
    std::string salts;
    std::string end;
    Kept kept;
    // Written at once: cut short or garbled, it lacks its end.
    if (!(in >> salts >> kept.position.frames >> kept.copySize >> std::hex >> kept.copyHash >> end) ||
        end != kEnd || !fromHex(salts, kept.position.salts.data(), kept.position.salts.size()))
        return std::nullopt;
    return kept;
}

bool CopyLogPosition::describes(const Kept& kept, const fs::path& copy) {
    std::error_code error;
    if (fs::file_size(copy, error) != kept.copySize || error)
        return false;
    const auto hashed = hashOf(copy);
    return hashed && hashed->first == kept.copySize && hashed->second == kept.copyHash;
}

}  // namespace lvt
