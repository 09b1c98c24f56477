#pragma once
// The main run loop: one queue of work for the main thread, ordered by due time and, on ties, by the
// order of posting. Its clock is virtual in tests (time moves only through advance) and monotonic in the
// app. Any thread may post; only the main thread runs work.

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <queue>
#include <thread>
#include <vector>

namespace Foundation {

using TimeInterval = double;

// What waits between the turns of the app's loop in place of the loop's own waiting: a window's or a
// terminal's event pump. It handles its events and draws there, and returns when it has waited
// `seconds` (a negative value: until woken or until it has handled something).
class RunLoopHost {
  public:
    virtual ~RunLoopHost() = default;
    virtual void wait(TimeInterval seconds) = 0;
    // Any thread: a block was posted or the loop was asked to stop; wait() should return soon.
    virtual void wake() = 0;
};

class RunLoop {
  public:
    using Block = std::function<void()>;
    using WorkId = std::uint64_t;

    static RunLoop& main();

    // Posts a block to run on the main thread after everything already due. Any thread.
    WorkId async(Block block);
    // Posts a block to run once `delay` seconds of the loop's clock have passed. Any thread.
    WorkId asyncAfter(TimeInterval delay, Block block);
    // Drops a posted block that has not run yet. Returns whether it was still pending.
    bool cancel(WorkId id);

    // Seconds on the loop's clock (virtual or monotonic). Any thread.
    TimeInterval now() const;
    bool isVirtual() const;
    bool isMainThread() const;

    // Switches to a virtual clock starting at `start` and drops every pending block and the host. The
    // calling thread becomes the main thread.
    void useVirtualClock(TimeInterval start = 0);
    // Switches to the monotonic clock and drops every pending block and the host.
    void useRealClock();

    // Virtual clock: runs due work in time order up to now + dt, then sets the clock to now + dt.
    void advance(TimeInterval dt);
    // Runs every block that is due now, including blocks those blocks post for now. Never waits.
    void runUntilIdle();
    // Runs due work and waits (in real time) for blocks posted by workers until `condition` holds or
    // `realTimeout` seconds have passed. On the real clock timers fire as they fall due. The virtual
    // clock does not move by itself; a condition that moves it is looked at again, also when nothing is
    // posted, once as much real time has passed as its look moved the clock. Returns the condition's
    // last value.
    bool runUntil(const std::function<bool()>& condition, TimeInterval realTimeout = 10.0);

    // The app's loop: runs until stop() is called (from any thread or from a block). With a host, the
    // host waits between turns (it is told how long until the next block is due, 0 when one is).
    void run();
    // Set before run(); null gives the loop's own waiting back.
    void setHost(std::shared_ptr<RunLoopHost> host);
    void stop();

    // Number of blocks waiting, due or not (including those posted by workers).
    std::size_t pendingCount() const;
    // Due time of the earliest pending block, or a negative value when none.
    TimeInterval nextDueTime() const;

  private:
    RunLoop();
    struct Item {
        TimeInterval due;
        std::uint64_t seq;
        WorkId id;
        Block block;
    };
    struct Later {
        bool operator()(const Item& a, const Item& b) const {
            return a.due != b.due ? a.due > b.due : a.seq > b.seq;
        }
    };
    WorkId post(TimeInterval due, Block block);
    void wakeHost();
    void resetLocked(bool isVirtual, TimeInterval start);
    // Takes the earliest block due at or before `limit`, or returns false.
    bool takeDue(TimeInterval limit, Item& out);
    TimeInterval realNow() const;

    mutable std::mutex mutex_;
    std::condition_variable wake_;
    std::priority_queue<Item, std::vector<Item>, Later> queue_;
    std::uint64_t nextSeq_ = 1;
    // Written under the mutex; read without it, since workers ask for the time all the time.
    std::atomic<bool> virtual_{false};
    std::atomic<TimeInterval> virtualNow_{0};
    bool stopRequested_ = false;
    std::shared_ptr<RunLoopHost> host_;
    std::atomic<std::thread::id> mainThread_;
};

// The platform's dispatch queue vocabulary over the main run loop.
class DispatchQueue {
  public:
    static DispatchQueue main() { return DispatchQueue(); }
    void async(RunLoop::Block block) const { RunLoop::main().async(std::move(block)); }
    void asyncAfter(TimeInterval delay, RunLoop::Block block) const {
        RunLoop::main().asyncAfter(delay, std::move(block));
    }
};

}  // namespace Foundation
