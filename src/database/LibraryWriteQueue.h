#pragma once
// The listener's changes of the library that another connection's lock kept from being written: each
// waits its turn and is written, in the order they were made, once the lock goes. They are tried again
// every `kRetrySeconds` (a timer on the main run loop, none while nothing waits) and before every later
// change, never waiting for the lock. A change that fails for another reason (a full disk, a damaged
// file) can never be written: it is logged and told, on a later turn, to whom the queue was made for (the
// shell tells the listener); the ones after it go on.

#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <string>

namespace Foundation {
class Timer;
}

namespace lvt {

class LibraryWriteQueue : public std::enable_shared_from_this<LibraryWriteQueue> {
  public:
    static constexpr double kRetrySeconds = 0.5;

    // What a try to write a change came to.
    enum class Outcome { written, locked, failed };
    // One try to write the change, never waiting for another connection's lock.
    using Write = std::function<Outcome()>;

    // `notWritten` is told of each change that can never be written, with what it was (for the log).
    explicit LibraryWriteQueue(std::function<void(const std::string&)> notWritten = {});
    ~LibraryWriteQueue();
    LibraryWriteQueue(const LibraryWriteQueue&) = delete;
    LibraryWriteQueue& operator=(const LibraryWriteQueue&) = delete;

    // The change `write` waits behind the others; `what` names it in the log.
    void add(Write write, std::string what);
    // Writes what waits, in order, until a change meets the lock: whether nothing waits now.
    bool writeWaiting();
    // The run ends: what waits is tried once more, and what is still not written is logged.
    void end();

    bool empty() const { return waiting_.empty(); }
    std::size_t size() const { return waiting_.size(); }

  private:
    struct Change {
        Write write;
        std::string what;
    };
    void schedule();

    std::deque<Change> waiting_;
    std::shared_ptr<Foundation::Timer> timer_;
    bool writing_ = false;
    std::function<void(const std::string&)> notWritten_;
};

}  // namespace lvt
