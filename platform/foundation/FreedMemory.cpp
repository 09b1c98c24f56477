#include "foundation/FreedMemory.h"

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "foundation/ProcessReset.h"
#include "foundation/RunLoop.h"

namespace Foundation {

namespace {

// Whether a hand-back waits for the end of the turn (a reset drops it with the main loop's work).
bool& asked() {
    static bool value = [] {
        ProcessReset::add("Foundation.FreedMemory", [] { asked() = false; });
        return false;
    }();
    return value;
}

std::atomic<std::size_t>& count() {
    static std::atomic<std::size_t> value = 0;
    return value;
}

void handBack() {
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
    ++count();
}

// The thread that hands the pages back, so that the main thread does not wait for it (on a fragmented
// heap, tens of milliseconds). Made on first use and kept for the process's life (never destroyed, so
// that it never waits on what the process's end has taken apart).
class Returner {
  public:
    Returner() {
        std::thread([this] { run(); }).detach();
    }

    void ask() {
        {
            std::lock_guard lock(mutex_);
            asked_ = true;
        }
        wake_.notify_one();
    }

  private:
    void run() {
        for (;;) {
            {
                std::unique_lock lock(mutex_);
                wake_.wait(lock, [this] { return asked_; });
                asked_ = false;
            }
            handBack();
        }
    }

    std::mutex mutex_;
    std::condition_variable wake_;
    bool asked_ = false;
};

Returner& returner() {
    static Returner* value = new Returner;
    return *value;
}

}  // namespace

void FreedMemory::returnSoon() {
    if (asked())
        return;
    asked() = true;
    RunLoop::main().async([] {
        asked() = false;
        returner().ask();
    });
}

void FreedMemory::returnNow() {
    handBack();
}

std::size_t FreedMemory::returnCount() {
    return count();
}

void FreedMemory::mapLargeBlocks(std::size_t bytes) {
#if defined(__GLIBC__)
    mallopt(M_MMAP_THRESHOLD, static_cast<int>(std::min<std::size_t>(bytes, 32u << 20)));
#else
    (void)bytes;
#endif
}

}  // namespace Foundation
