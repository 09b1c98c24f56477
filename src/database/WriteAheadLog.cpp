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
    std::copy(salts, salts + 8, salts_.begin());

    // The frames of the commits read whole so far, and those of the commit under way (in order too).
    std::map<std::uint32_t, std::vector<unsigned char>> committed;
    std::map<std::uint32_t, std::size_t> pending;
    std::vector<std::size_t> pendingInOrder;
    std::uint32_t committedPages = 0;
    const std::size_t frameSize = kFrameHeaderSize + pageSize;
    const auto salted = [&](std::size_t at) { return std::equal(salts, salts + 8, &bytes[at + 8]); };
    const auto pageOf = [&](std::size_t at) { return bigEndian(&bytes[at]); };
    const auto commitAt = [&](std::size_t at) { return salted(at) && bigEndian(&bytes[at + 4]) != 0; };
    std::size_t at = kHeaderSize;
    for (; at + frameSize <= bytes.size(); at += frameSize) {
        const unsigned char* frame = &bytes[at];
        const std::uint32_t page = pageOf(at);
        bool counts = page != 0 && salted(at);
        if (counts) {
            sum.add(frame, 8);
            sum.add(frame + kFrameHeaderSize, pageSize);
            counts = sum.matches(frame + 16);
        }
        if (!counts)
            break;
        pending[page] = at + kFrameHeaderSize;
        pendingInOrder.push_back(at);
        if (const std::uint32_t pagesAfter = bigEndian(frame + 4); pagesAfter != 0) {
            for (const auto& [number, start] : pending)
                committed[number].assign(bytes.begin() + static_cast<long>(start),
                                         bytes.begin() + static_cast<long>(start + pageSize));
            pending.clear();
            pendingInOrder.clear();
            committedPages = pagesAfter;
            framesRead_ = static_cast<std::uint32_t>((at - kHeaderSize) / frameSize + 1);
        }
    }
    // The frames past the last commit read: those of the commit under way, then every one from the first
    // that does not count on that carries the log's salts, the last as far as the log holds it.
    std::vector<std::size_t> unread = pendingInOrder;
    std::size_t lastCommit = 0;
    for (std::size_t later = at; later + kFrameHeaderSize < bytes.size(); later += frameSize) {
        if (pageOf(later) == 0 || !salted(later))
            continue;
        unread.push_back(later);
        if (later + frameSize <= bytes.size() && commitAt(later))
            lastCommit = unread.size();
    }
    for (const std::size_t frame : unread) {
        const std::size_t end = std::min(bytes.size(), frame + frameSize);
        unread_.push_back({pageOf(frame),
                           {bytes.begin() + static_cast<long>(frame + kFrameHeaderSize),
                            bytes.begin() + static_cast<long>(end)},
                           frame + frameSize <= bytes.size() && commitAt(frame),
                           static_cast<std::uint32_t>((frame - kHeaderSize) / frameSize + 1)});
    }
    // A commit's frame past the first frame that does not count: the last commit (at least) was not read.
    // Another commit's frame after it, or a page written twice up to the last commit's frame (a transaction
    // writes each page once, but for its commit frame, which may write again a page it spilled early), and
    // more than one commit is lost: the log is damaged, not torn as its last commit was written.
    if (at + frameSize <= bytes.size()) {
        int commits = 0;
        for (std::size_t later = at; later + frameSize <= bytes.size() && commits < 2; later += frameSize)
            commits += commitAt(later) ? 1 : 0;
        commitUnread_ = commits >= 1;
        std::map<std::uint32_t, int> written;
        for (std::size_t i = 0; i + 1 < lastCommit; ++i)
            damaged_ = damaged_ || ++written[unread_[i].page] > 1;
        damaged_ = damaged_ || commits >= 2;
        // A frame written with the log's salts and garbled since (no page named), a commit whole past it.
        damaged_ = damaged_ || (commits >= 1 && salted(at) && pageOf(at) == 0);
    }
    logPageSize_ = pageSize;
    if (committed.empty())
        return;
    // A page past the size a later commit left is no longer the database's.
    std::erase_if(committed, [&](const auto& entry) { return entry.first > committedPages; });
    pageSize_ = pageSize;
    databasePages_ = committedPages;
    pages_ = std::move(committed);
}

bool WriteAheadLog::unreadChangeIn(const PageReader& copyPage, const PageReader& filePage) const {
    for (const Unread& frame : unread_) {
        const std::vector<unsigned char> copy = copyPage(frame.page);
        const auto read = pages_.find(frame.page);
        const std::vector<unsigned char> without = read != pages_.end() ? read->second : filePage(frame.page);
        // The bytes where the copy's page differs from the page read without the frame, but for the first
        // page's header (a copy's own differs) and the bytes never written (naught, as a disk leaves them).
        std::size_t differing = 0;
        std::size_t agreeing = 0;
        const std::size_t end = std::min({frame.bytes.size(), copy.size(), without.size()});
        for (std::size_t i = frame.page == 1 ? Format::kHeaderSize : 0; i < end; ++i) {
            if (copy[i] == without[i] || frame.bytes[i] == 0)
                continue;
            ++differing;
            agreeing += frame.bytes[i] == copy[i] ? 1 : 0;
        }
        if (differing > 0 && 2 * agreeing > differing)
            return true;
    }
    return false;
}

bool WriteAheadLog::lastUnreadCommitIn(const PageReader& copyPage, const PageReader& filePage) const {
    if (unread_.empty())
        return false;
    // The frames of the last commit: up to its commit frame, from past the commit frame before it.
    std::size_t end = unread_.size();
    while (end > 0 && !unread_[end - 1].commits)
        --end;
    if (end == 0)
        end = unread_.size();
    std::size_t begin = end - 1;
    while (begin > 0 && !unread_[begin - 1].commits)
        --begin;
    bool changed = false;
    for (std::size_t at = begin; at < end; ++at) {
        const Unread& frame = unread_[at];
        // The page before this commit wrote it.
        std::vector<unsigned char> before;
        std::size_t earlier = at;
        while (earlier > 0 && unread_[earlier - 1].page != frame.page)
            --earlier;
        if (earlier > 0)
            before = unread_[earlier - 1].bytes;
        else if (const auto read = pages_.find(frame.page); read != pages_.end())
            before = read->second;
        else
            before = filePage(frame.page);
        const std::vector<unsigned char> copy = copyPage(frame.page);
        std::size_t differing = 0;
        std::size_t agreeing = 0;
        const std::size_t last = std::min({frame.bytes.size(), copy.size(), before.size()});
        for (std::size_t i = frame.page == 1 ? Format::kHeaderSize : 0; i < last; ++i) {
            if (frame.bytes[i] == before[i])
                continue;
            ++differing;
            agreeing += frame.bytes[i] == copy[i] ? 1 : 0;
        }
        if (differing == 0)
            continue;
        if (2 * agreeing <= differing)
            return false;
        changed = true;
    }
    return changed;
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
