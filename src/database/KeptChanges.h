#pragma once
// The listener's changes of the library that wait their turn (`LibraryWriteQueue`), kept in a file beside
// it ("….sqlite3-kept-changes") from the moment each starts to wait until it is written or told as never
// written, so that a run ended meanwhile (quit while another writer's lock stays, killed, the library
// found damaged) leaves them to the next start, which writes them first, in order. Each is kept as data:
// the name of its fixed change (`LibraryChange`) and the values its statements bind. The file is written
// whole as a change is kept (a temporary file synced, renamed over it, the folder synced) before the change
// is answered; the changes written meanwhile go with it then, or once the pass that wrote them ends
// (`save`): once a pass, never once a change. It is removed once nothing is kept. It is read as text anyone
// could have written: an entry whose values are not whole numbers and texts is kept as one that can never
// be written, and a file that cannot be read at all is kept aside under a name of its own
// ("…-kept-changes.unreadable[-n]"), with how many changes it held, to be told: the file begins with that
// number, so that one cut short still tells it (else the changes that begin in it are counted).
//
// Each has a mark of its own that its writing leaves in the library, in the same transaction (the
// library's `user_version`, which a library taken back after a damage keeps): a run ended after a change
// was written and before the file let it go leaves the mark, by which the next start knows it (and those
// before it) written, and never writes it twice.

#include <cstddef>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "database/SqlValue.h"

namespace lvt {

class KeptChanges {
  public:
    struct Entry {
        // Its mark (never 0), by which it is removed.
        std::uint32_t mark = 0;
        // The name of its fixed change.
        std::string name;
        // The values each statement binds, in order.
        std::vector<SqlValues> values;
        // False when the file held something else than values for it.
        bool whole = true;
    };

    static std::filesystem::path pathFor(const std::filesystem::path& library);

    // A kept file that could not be read, kept aside at `aside`; `changes`, how many changes it held, as
    // far as can be told (none when nothing can be).
    struct Unreadable {
        std::filesystem::path aside;
        std::size_t changes = 0;
    };

    // The changes an earlier run left kept beside the library at `library`.
    explicit KeptChanges(std::filesystem::path library);
    KeptChanges(const KeptChanges&) = delete;
    KeptChanges& operator=(const KeptChanges&) = delete;

    // Keeps the change `name` binding `values` after the others, synced: its mark. False as the second
    // when it could not be kept on the disk (it is still kept for this run).
    std::pair<std::uint32_t, bool> keep(std::string name, std::vector<SqlValues> values);
    // The change is written, or told as never written: it is kept no more once the file is written next
    // (`save`, or the next `keep`).
    void remove(std::uint32_t mark);
    // Writes the file when changes went since it was written last: false when it cannot be written.
    bool save();
    // The library's mark is `written`: the change that left it, and those before it, are kept no more.
    void removeWritten(std::uint32_t written);
    // The changes kept, in order.
    const std::deque<Entry>& entries() const { return entries_; }
    // The file found that could not be read, kept aside; none when it could be (or there was none).
    const std::optional<Unreadable>& unreadable() const { return unreadable_; }

    // How many times a kept file was written or removed in this process.
    static std::size_t fileWritesForTesting();

  private:
    void read();
    void keepAside(const std::string& text);
    bool write();
    // A mark no kept change has.
    std::uint32_t newMark() const;

    std::filesystem::path path_;
    std::deque<Entry> entries_;
    // Changes went since the file was written.
    bool changed_ = false;
    std::optional<Unreadable> unreadable_;
};

}  // namespace lvt
