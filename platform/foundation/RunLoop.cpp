/*
 * Keeps posted blocks in a heap under one mutex and runs them on the thread that calls advance(),
 * runUntilIdle(), runUntil() or run(). Posting adds an item and then wakes both the condition
 * variable and the host. The running side takes one item at a time through takeDue() and calls its
 * block with the mutex released, so a block may itself post, cancel or stop. On the virtual clock
 * takeDue() also moves the time forward to the due time of the block it takes.
 */
#include "foundation/RunLoop.h"

#include <algorithm>
#include <chrono>

namespace Foundation {

RunLoop& RunLoop::main() {
    static RunLoop* loop = new RunLoop();  // lives for the whole process, also after static destruction
    return *loop;
}

RunLoop::RunLoop() : mainThread_(std::this_thread::get_id()) {}

TimeInterval RunLoop::realNow() const {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

TimeInterval RunLoop::now() const {
    return virtual_ ? virtualNow_.load() : realNow();
}

bool RunLoop::isVirtual() const {
    return virtual_;
}

bool RunLoop::isMainThread() const {
    return std::this_thread::get_id() == mainThread_.load();
}

RunLoop::WorkId RunLoop::post(TimeInterval due, Block block) {
    WorkId id;
    {
        std::lock_guard lock(mutex_);
        // Ids start at 1, which leaves 0 free to mean "nothing posted", as Timer uses it.
        id = nextSeq_++;
        queue_.push(Item{due, id, id, std::move(block)});
    }
    // Both wake-ups come after the lock is released: wakeHost() takes the same non-recursive mutex
    // and would deadlock inside it.
    wake_.notify_all();
    wakeHost();
    return id;
}

RunLoop::WorkId RunLoop::async(Block block) {
    return post(now(), std::move(block));
}

RunLoop::WorkId RunLoop::asyncAfter(TimeInterval delay, Block block) {
    // A negative delay counts as 0: at time 5, a delay of -2 gives due time 5, behind the blocks
    // already posted for 5.
    return post(now() + std::max(0.0, delay), std::move(block));
}

bool RunLoop::cancel(WorkId id) {
    Item removed;  // destroyed after the lock is released: its captures may post again
    std::lock_guard lock(mutex_);
    // The heap cannot remove from the middle: rebuild it without the cancelled block.
    std::vector<Item> kept;
    bool found = false;
    while (!queue_.empty()) {
        // top() is const, hence the cast. The move empties only the block; due and seq, which the
        // heap compares, are plain numbers and keep their values.
        Item item = std::move(const_cast<Item&>(queue_.top()));
        queue_.pop();
        if (item.id == id) {
            found = true;
            removed = std::move(item);
            continue;
        }
        kept.push_back(std::move(item));
    }
    // The kept items go back with their old due and seq, so their order does not change.
    for (auto& item : kept)
        queue_.push(std::move(item));
    return found;
}

void RunLoop::resetLocked(bool isVirtual, TimeInterval start) {
    // Both callers have already swapped the queue out, so no block is destroyed here under the
    // lock.
    queue_ = {};
    virtual_ = isVirtual;
    virtualNow_ = start;
    stopRequested_ = false;
    mainThread_ = std::this_thread::get_id();
}

void RunLoop::useVirtualClock(TimeInterval start) {
    decltype(queue_) dropped;
    std::shared_ptr<RunLoopHost> droppedHost;
    {
        std::lock_guard lock(mutex_);
        std::swap(dropped, queue_);
        std::swap(droppedHost, host_);
        resetLocked(true, start);
    }
    // Blocks are destroyed outside the lock: their captures may post again.
}

void RunLoop::useRealClock() {
    decltype(queue_) dropped;
    std::shared_ptr<RunLoopHost> droppedHost;
    {
        std::lock_guard lock(mutex_);
        std::swap(dropped, queue_);
        std::swap(droppedHost, host_);
        resetLocked(false, 0);
    }
}

bool RunLoop::takeDue(TimeInterval limit, Item& out) {
    std::lock_guard lock(mutex_);
    if (queue_.empty() || queue_.top().due > limit)
        return false;
    out = std::move(const_cast<Item&>(queue_.top()));
    queue_.pop();
    // The clock only moves forward: taking a block due at 3 when the clock shows 5 leaves it at 5.
    if (virtual_ && out.due > virtualNow_)
        virtualNow_ = out.due;
    return true;
}

void RunLoop::advance(TimeInterval dt) {
    // The target is fixed before any block runs. With advance(10) from 0, a block at 2 that posts
    // with delay 3 gets that one run too, at 5; with delay 9 it is due at 11 and stays queued.
    const TimeInterval target = now() + std::max(0.0, dt);
    Item item;
    while (takeDue(target, item)) {
        item.block();
        // Frees the captures now, outside the lock; otherwise the next takeDue() would destroy
        // them while holding the mutex, and a capture that posts would deadlock.
        item.block = nullptr;
    }
    std::lock_guard lock(mutex_);
    // A block may have moved the clock past the target by a nested advance(), so it is only ever
    // raised.
    if (virtual_ && virtualNow_ < target)
        virtualNow_ = target;
}

void RunLoop::runUntilIdle() {
    Item item;
    while (takeDue(now(), item)) {
        item.block();
        item.block = nullptr;
    }
}

bool RunLoop::runUntil(const std::function<bool()>& condition, TimeInterval realTimeout) {
    using Steady = std::chrono::steady_clock;
    const auto deadline = Steady::now() + std::chrono::duration_cast<Steady::duration>(
                                              std::chrono::duration<double>(std::max(0.0, realTimeout)));
    const auto fromNow = [](TimeInterval seconds) {
        return Steady::now() + std::chrono::duration_cast<Steady::duration>(
                                   std::chrono::duration<double>(std::max(0.0, seconds)));
    };
    for (;;) {
        runUntilIdle();
        const TimeInterval before = virtualNow_.load();
        if (condition())
            return true;
        std::unique_lock lock(mutex_);
        // A condition that lets time pass at each look waits for what its next look makes due, which no
        // worker may ever post: it is looked at again once as much real time has passed.
        const TimeInterval movedByLook = virtual_ ? virtualNow_.load() - before : 0.0;
        const TimeInterval current = virtual_ ? virtualNow_.load() : realNow();
        // Checked under the same lock that the wait releases, so a block posted after
        // runUntilIdle() is either seen here or wakes the wait.
        if (!queue_.empty() && queue_.top().due <= current)
            continue;  // posted meanwhile
        if (Steady::now() >= deadline) {
            lock.unlock();
            return condition();
        }
        auto wakeAt = deadline;
        // Only on the real clock does waiting bring a queued block closer to being due.
        if (!virtual_ && !queue_.empty())
            wakeAt = std::min(wakeAt, fromNow(queue_.top().due - current));
        if (movedByLook > 0)
            wakeAt = std::min(wakeAt, fromNow(movedByLook));
        wake_.wait_until(lock, wakeAt);
    }
}

void RunLoop::setHost(std::shared_ptr<RunLoopHost> host) {
    std::lock_guard lock(mutex_);
    host_ = std::move(host);
}

void RunLoop::wakeHost() {
    std::shared_ptr<RunLoopHost> host;
    {
        std::lock_guard lock(mutex_);
        host = host_;
    }
    if (host)
        host->wake();
}

void RunLoop::run() {
    for (;;) {
        runUntilIdle();
        std::unique_lock lock(mutex_);
        // The request is used up here, so the loop can be run again. A stop() made before run()
        // still lets one pass of due work happen first.
        if (stopRequested_) {
            stopRequested_ = false;
            return;
        }
        const TimeInterval current = virtual_ ? virtualNow_.load() : realNow();
        const bool due = !queue_.empty() && queue_.top().due <= current;
        // The local copy keeps the host alive during wait(), even if setHost() replaces it
        // meanwhile.
        if (auto host = host_) {
            // The host's events are handled on every turn, also while work keeps arriving.
            const TimeInterval wait = due ? 0.0 : queue_.empty() ? -1.0 : queue_.top().due - current;
            lock.unlock();
            host->wait(wait);
            continue;
        }
        if (due)
            continue;
        if (queue_.empty()) {
            // An early or spurious wake-up does no harm: the loop goes round and checks everything
            // again.
            wake_.wait(lock);
        } else {
            const auto wait = std::chrono::duration<double>(queue_.top().due - current);
            wake_.wait_for(lock, wait);
        }
    }
}

void RunLoop::stop() {
    {
        std::lock_guard lock(mutex_);
        stopRequested_ = true;
    }
    wake_.notify_all();
    wakeHost();
}

std::size_t RunLoop::pendingCount() const {
    std::lock_guard lock(mutex_);
    return queue_.size();
}

TimeInterval RunLoop::nextDueTime() const {
    std::lock_guard lock(mutex_);
    return queue_.empty() ? -1.0 : queue_.top().due;
}

}  // namespace Foundation
