#pragma once
// The listener's changes of the library that another connection's lock kept from being written: each
// waits its turn and is written, in the order they were made, once the lock goes. They are tried again
// every `kRetrySeconds` (a timer on the main run loop, none while nothing waits) and before every later
// change, never waiting for the lock. One that meets a full disk waits the same way, until there is room.
// One that meets a damaged library waits as well (it is kept for the library taken back at the next start,
// `KeptChanges`). A change that fails for another reason (a table gone) can never be written: it is logged,
// and those of one pass are told together, by their kinds, on a later turn, to whom the queue was made for
// (the shell tells the listener); the ones after them go on.

#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "database/LibraryChange.h"

namespace Foundation {
class Timer;
}

namespace lvt {

class LibraryWriteQueue : public std::enable_shared_from_this<LibraryWriteQueue> {
  public:
    static constexpr double kRetrySeconds = 0.5;

    // What a try to write a change came to: `damaged`, the library met a damaged page (or was found
    // damaged) and the change waits for it to be taken back; `full`, the disk had no room for it.
    enum class Outcome { written, locked, damaged, full, failed };
    // One try to write the change, never waiting for another connection's lock.
    using Write = std::function<Outcome()>;
    using NotWritten = std::function<void(const std::vector<LibraryChange::Kind>&)>;
    using PassEnded = std::function<void()>;

    // `notWritten` is told of the changes that can never be written, by their kinds, those found together
    // at once. `passEnded` is called as a pass that wrote changes (or found them never to be written) ends,
    // before it returns: what their writing leaves to do is done once for all of them.
    explicit LibraryWriteQueue(NotWritten notWritten = {}, PassEnded passEnded = {});
    ~LibraryWriteQueue();
    LibraryWriteQueue(const LibraryWriteQueue&) = delete;
    LibraryWriteQueue& operator=(const LibraryWriteQueue&) = delete;

    // The change `write` of `kind` waits behind the others; `what` names it in the log.
    void add(Write write, std::string what, LibraryChange::Kind kind);
    // Writes what waits, in order, until a change meets the lock, the damage or the full disk: whether
    // nothing waits now.
    bool writeWaiting();
    // The run ends: what waits is tried once more, and what is still not written is logged (it stays
    // kept for the next start).
    void end();

    bool empty() const { return waiting_.empty(); }
    std::size_t size() const { return waiting_.size(); }

  private:
    struct Change {
        Write write;
        std::string what;
        LibraryChange::Kind kind;
    };
    void schedule();

    std::deque<Change> waiting_;
    std::shared_ptr<Foundation::Timer> timer_;
    bool writing_ = false;
    NotWritten notWritten_;
    PassEnded passEnded_;
};

}  // namespace lvt
