#pragma once
// How far the library's write-ahead log had gone when its last good copy was taken: the log's salts (a
// log restarted has others) and the frames its commits had written then. Kept beside the library
// ("<library>-copy-log-position") with the copy's size and a hash of its bytes, so that it is told only of
// the copy it was taken with: a copy put in place after it, or one whose position could not be known, finds
// none.
//
// A log that carries those salts and reads fewer frames than that lost commits the copy holds, whatever
// the frames past its reading look like: a commit garbled or zeroed, the log cut, or the same page written
// again by a later commit.

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>

struct sqlite3;

namespace lvt {

class CopyLogPosition {
  public:
    struct Position {
        std::array<unsigned char, 8> salts{};
        std::uint32_t frames = 0;
        bool operator==(const Position&) const = default;
    };
    // What a kept position says, and of which copy.
    struct Kept {
        Position position;
        std::uintmax_t copySize = 0;
        std::uint64_t copyHash = 0;
    };

    // The file it is kept in beside the library at `library`.
    static std::filesystem::path pathFor(const std::filesystem::path& library);

    // Where the log of the library open on `db` stands, as the index of its log that its connections share
    // tells: none where the library keeps no such index, or its header reads as two different ones (being
    // written).
    static std::optional<Position> ofLibrary(sqlite3* db);
    // A hash of the bytes of the file at `file`, with its size: none when it cannot be read whole.
    static std::optional<std::pair<std::uintmax_t, std::uint64_t>> hashOf(const std::filesystem::path& file);

    // Kept for the copy just put in place (its size and hash), synced; none kept where `position` is none.
    static void keep(const std::filesystem::path& library, const std::optional<Position>& position,
                     std::uintmax_t copySize, std::uint64_t copyHash);
    // The position kept beside the library at `library`, whatever copy it was taken with: none where none
    // is kept whole.
    static std::optional<Kept> kept(const std::filesystem::path& library);
    // Whether `kept` was taken with the copy at `copy` (its size and bytes).
    static bool describes(const Kept& kept, const std::filesystem::path& copy);
};

}  // namespace lvt
