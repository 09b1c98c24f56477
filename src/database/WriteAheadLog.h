#pragma once
// The committed pages of a library's write-ahead log ("<file>-wal" beside it): what its commits wrote
// there and no checkpoint has copied into the file yet. The log is only read, never changed.
//
// Its frames are read in order from the first: each counts while it carries the log's salts and its
// checksum follows on from the one before, and the frames up to the last commit among them are taken,
// the latest frame of each page winning. So a frame torn as it was written, and the commit it belongs to,
// are left out, and so are the frames an older log left past the newer one's end (their salts are
// another log's). A log whose header is not whole or fails its own checksum holds nothing.
//
// A log whose frames go on with its salts past the first one that does not count, with more than one commit
// lost there, is damaged: a frame garbled amid the log, and with it every commit from there on, which SQLite
// would drop without a word. More than one is lost where a commit's frame lies past the one the first frame
// that does not count belongs to, or where a page is written twice up to the last commit's frame (a
// commit's frame garbled or zeroed, the commits after it whole). Where every frame past it belongs to the
// last transaction (its frames written out of order as the power went, its commit frame whole), SQLite's
// dropping of that one commit stands: the log is not damaged. That its last commit was not read
// (`commitUnread`) is told apart, and the frames past the last commit read are kept (`unread`), so that
// a caller holding a copy of the library can tell whether that commit was answered whole before it
// (`unreadChangeIn`), and whether that copy holds its last commit too (`lastUnreadCommitIn`). A frame that
// carries the log's salts but names no page was garbled after SQLite wrote it (SQLite never writes one so,
// nor does a power cut leave one): with a commit's frame whole past it, the log is damaged, whichever commit
// it belonged to. A log whose header fails its check while frames of a log follow it (`headerGarbled`)
// was garbled after SQLite wrote it: every commit in it is lost to SQLite.
//
// The file is read in one read of its size.

#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <vector>

namespace lvt {

class WriteAheadLog {
  public:
    static constexpr std::size_t kHeaderSize = 32;
    static constexpr std::size_t kFrameHeaderSize = 24;

    // The log beside the library file `database`.
    static std::filesystem::path pathOf(const std::filesystem::path& database);

    // Reads the log at `log`; a log that is not there holds nothing.
    explicit WriteAheadLog(const std::filesystem::path& log);

    // Whether it holds no committed page.
    bool empty() const { return pages_.empty(); }
    // Whether more than one commit is lost past the first frame that does not count (a commit's frame
    // carrying its salts past the commit that frame belongs to, or a page written twice up to the last
    // one): what was written from there on is lost, the commits before it are its pages.
    bool damaged() const { return damaged_; }
    // Whether a commit's frame carrying its salts lies at or past the first frame that does not count: the
    // last commit (at least) was not read, torn as it was written or garbled since.
    bool commitUnread() const { return commitUnread_; }
    // Whether its header fails its check while frames carrying a log's salts follow it.
    bool headerGarbled() const { return headerGarbled_; }
    // The page size its header names; 0 when it holds nothing.
    std::uint32_t pageSize() const { return pageSize_; }
    // The database's size in pages as its last commit left it; 0 when it holds nothing.
    std::uint32_t databasePages() const { return databasePages_; }
    // Its salts as its header holds them (naught when its header is not whole): a log restarted has others.
    const std::array<unsigned char, 8>& salts() const { return salts_; }
    // How many of its frames, from the first, its commits read hold: the frame of its last commit read is
    // this one (0: none).
    std::uint32_t framesRead() const { return framesRead_; }
    // The committed pages, by number, each as its latest committed frame holds it.
    const std::map<std::uint32_t, std::vector<unsigned char>>& pages() const { return pages_; }

    // A frame past the last commit read (of a commit under way, torn, garbled or cut short): its page's
    // number and its bytes as far as the log holds them.
    struct Unread {
        std::uint32_t page = 0;
        std::vector<unsigned char> bytes;
        // Whether it ends a commit (whole, its commit's size named).
        bool commits = false;
        // Its place among the log's frames, from 1.
        std::uint32_t frame = 0;
    };
    // The frames carrying the log's salts past its last commit read, in order.
    const std::vector<Unread>& unread() const { return unread_; }
    // A page of a file by its number, at the log's page size: empty (or short) where the file has none.
    using PageReader = std::function<std::vector<unsigned char>(std::uint32_t page)>;
    // Whether a copy of the library (its pages by `copyPage`) holds a change of an unread frame: the frame
    // agrees with the copy's page on most of the bytes written where that page differs from the page read
    // without the frame (the log's commits over the library file, its pages by `filePage`). A commit the
    // copy holds was answered whole before the copy was made: it was not torn by a power cut.
    bool unreadChangeIn(const PageReader& copyPage, const PageReader& filePage) const;
    // Whether that copy holds the change of the last commit among the unread frames too (its frames past the
    // commit frame before it, up to its own; all of them where none is whole): every frame of it agrees with
    // the copy's page on most of the bytes it changed (where it differs from its page before it: an earlier
    // unread frame of that page, else the page read). Where it does not, the copy was made before that
    // commit, and what it wrote is lost with the log.
    bool lastUnreadCommitIn(const PageReader& copyPage, const PageReader& filePage) const;
    // The page size its header names; 0 when its header is not whole.
    std::uint32_t logPageSize() const { return logPageSize_; }

    // Lays the committed pages over `image` (the library file's bytes, read at the log's page size): the
    // image cut or grown to the size the last commit left, each page of the log written in its place, and
    // the header (when there is one) made that of a file read without a log, naming that size. Nothing
    // changes when the log holds nothing.
    void applyTo(std::vector<unsigned char>& image) const;

  private:
    std::uint32_t pageSize_ = 0;
    std::uint32_t logPageSize_ = 0;
    std::uint32_t databasePages_ = 0;
    std::uint32_t framesRead_ = 0;
    std::array<unsigned char, 8> salts_{};
    bool damaged_ = false;
    bool commitUnread_ = false;
    bool headerGarbled_ = false;
    std::map<std::uint32_t, std::vector<unsigned char>> pages_;
    std::vector<Unread> unread_;
};

}  // namespace lvt
