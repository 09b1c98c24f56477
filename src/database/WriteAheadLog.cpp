#include "database/WriteAheadLog.h"

#include <algorithm>
#include <fstream>

#include "database/DatabaseFileFormat.h"
#include "database/LibraryFiles.h"

namespace lvt {

namespace fs = std::filesystem;

namespace {

constexpr std::uint32_t kMagic = 0x377f0682;
constexpr std::uint32_t kFormat = 3007000;
using Format = DatabaseFileFormat;

std::uint32_t bigEndian(const unsigned char* bytes) {
    return Format::bigEndian(bytes);
}

// The log's running checksum: its two words carried on over `size` bytes (a multiple of 8), read as
// words in the byte order the log's magic number names.
struct Checksum {
    bool bigEndianWords = true;
    std::uint32_t first = 0;
    std::uint32_t second = 0;

    std::uint32_t word(const unsigned char* bytes) const {
        return bigEndianWords ? bigEndian(bytes)
                              : std::uint32_t{bytes[3]} << 24 | std::uint32_t{bytes[2]} << 16 |
                                    std::uint32_t{bytes[1]} << 8 | bytes[0];
    }
    void add(const unsigned char* bytes, std::size_t size) {
        for (std::size_t at = 0; at + 8 <= size; at += 8) {
            first += word(bytes + at) + second;
            second += word(bytes + at + 4) + first;
        }
    }
    bool matches(const unsigned char* stored) const {
        return bigEndian(stored) == first && bigEndian(stored + 4) == second;
    }
};

// The file at `path` whole, in one read of its size; nothing when it cannot be read.
std::vector<unsigned char> wholeFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    if (!in)
        return {};
    const std::streamoff size = in.tellg();
    if (size <= 0 || !in.seekg(0))
        return {};
    std::vector<unsigned char> bytes(static_cast<std::size_t>(size));
    in.read(reinterpret_cast<char*>(bytes.data()), size);
    bytes.resize(static_cast<std::size_t>(in.gcount()));
    return bytes;
}

// Whether frames follow a header that fails its check: at some page size a log can have, the first frame
// carries the salts the header does, or the second the first one's (never all naught, as bytes the disk
// never wrote read). SQLite never writes such a header, so the log's commits are lost to it.
bool framesFollow(const std::vector<unsigned char>& bytes) {
    const auto salts = [&](std::size_t at) { return &bytes[at]; };
    const auto same = [](const unsigned char* a, const unsigned char* b) {
        return std::equal(a, a + 8, b) && std::any_of(a, a + 8, [](unsigned char c) { return c != 0; });
    };
    for (std::uint32_t pageSize = 512; pageSize <= 65536; pageSize *= 2) {
        const std::size_t frameSize = WriteAheadLog::kFrameHeaderSize + pageSize;
        const std::size_t first = WriteAheadLog::kHeaderSize;
        if (first + frameSize > bytes.size())
            break;
        if (same(salts(first + 8), salts(16)))
            return true;
        if (first + 2 * frameSize <= bytes.size() && same(salts(first + 8), salts(first + frameSize + 8)))
            return true;
    }
    return false;
}

}  // namespace

fs::path WriteAheadLog::pathOf(const fs::path& database) {
    return LibraryFiles::logOf(database);
}

WriteAheadLog::WriteAheadLog(const fs::path& log) {
    const std::vector<unsigned char> bytes = wholeFile(log);
    if (bytes.size() < kHeaderSize)
        return;
    const std::uint32_t magic = bigEndian(&bytes[0]);
    const std::uint32_t pageSize = bigEndian(&bytes[8]);
    Checksum sum{(magic & 1u) != 0};
    sum.add(bytes.data(), 24);
    if ((magic & ~1u) != kMagic || bigEndian(&bytes[4]) != kFormat || !Format::validPageSize(pageSize) ||
        !sum.matches(&bytes[24])) {
        headerGarbled_ = framesFollow(bytes);
        return;
    }
    const unsigned char* salts = &bytes[16];

    // The frames of the commits read whole so far, and those of the commit under way.
    std::map<std::uint32_t, std::vector<unsigned char>> committed;
    std::map<std::uint32_t, std::size_t> pending;
    std::uint32_t committedPages = 0;
    const std::size_t frameSize = kFrameHeaderSize + pageSize;
    const auto salted = [&](std::size_t at) { return std::equal(salts, salts + 8, &bytes[at + 8]); };
    for (std::size_t at = kHeaderSize; at + frameSize <= bytes.size(); at += frameSize) {
        const unsigned char* frame = &bytes[at];
        const std::uint32_t page = bigEndian(frame);
        bool counts = page != 0 && salted(at);
        if (counts) {
            sum.add(frame, 8);
            sum.add(frame + kFrameHeaderSize, pageSize);
            counts = sum.matches(frame + 16);
        }
        if (!counts) {
            // The log ends here, unless a commit of its own lies past the one this frame belongs to: the
            // frames of a last transaction written out of order, or rolled back past its end, are no damage.
            const auto commitAt = [&](std::size_t frameAt) {
                return salted(frameAt) && bigEndian(&bytes[frameAt + 4]) != 0;
            };
            int commits = commitAt(at) ? 1 : 0;
            for (std::size_t later = at + frameSize; later + frameSize <= bytes.size() && commits < 2;
                 later += frameSize)
                commits += commitAt(later) ? 1 : 0;
            damaged_ = commits >= 2;
            commitUnread_ = commits >= 1;
            break;
        }
        pending[page] = at + kFrameHeaderSize;
        if (const std::uint32_t pagesAfter = bigEndian(frame + 4); pagesAfter != 0) {
            for (const auto& [number, start] : pending)
                committed[number].assign(bytes.begin() + static_cast<long>(start),
                                         bytes.begin() + static_cast<long>(start + pageSize));
            pending.clear();
            committedPages = pagesAfter;
        }
    }
    if (committed.empty())
        return;
    // A page past the size a later commit left is no longer the database's.
    std::erase_if(committed, [&](const auto& entry) { return entry.first > committedPages; });
    pageSize_ = pageSize;
    databasePages_ = committedPages;
    pages_ = std::move(committed);
}

void WriteAheadLog::applyTo(std::vector<unsigned char>& image) const {
    if (pages_.empty())
        return;
    image.resize(static_cast<std::size_t>(databasePages_) * pageSize_);
    for (const auto& [number, bytes] : pages_)
        std::copy(bytes.begin(), bytes.end(),
                  image.begin() + static_cast<long>(std::size_t{number - 1} * pageSize_));
    // Read without its log, its size as the last commit left it.
    Format::readWithoutLog(image, databasePages_);
}

}  // namespace lvt
