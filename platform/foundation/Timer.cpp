/*
 * Runs one-shot and repeating callbacks from the main run loop. Each planned firing is a posted
 * block that holds a shared pointer to its timer and leads to onDue(). Rescheduling or
 * invalidating cancels that block and raises the generation, which makes an older block harmless.
 */
#include "foundation/Timer.h"

#include <algorithm>

namespace Foundation {

Timer::Timer(TimeInterval interval, bool repeats, Block block)
    : interval_(std::max(0.0, interval)), repeats_(repeats), block_(std::move(block)) {}

Timer::~Timer() = default;

std::shared_ptr<Timer> Timer::scheduledTimer(TimeInterval interval, bool repeats, Block block) {
    std::shared_ptr<Timer> timer(new Timer(interval, repeats, std::move(block)));
    timer->schedule(RunLoop::main().now() + timer->interval_);
    return timer;
}

void Timer::schedule(TimeInterval date) {
    fireDate_ = date;
    const std::uint64_t generation = ++generation_;
    if (pending_ != 0)
        RunLoop::main().cancel(pending_);
    auto self = shared_from_this();
    pending_ = RunLoop::main().asyncAfter(std::max(0.0, date - RunLoop::main().now()),
                                          [self, generation] { self->onDue(generation); });
}

void Timer::onDue(std::uint64_t generation) {
    // A block already taken off the queue can no longer be cancelled; its outdated generation
    // stops it here.
    if (!valid_ || generation != generation_)
        return;
    pending_ = 0;
    if (repeats_) {
        // A repeating timer keeps its cadence from the planned date, never drifting with late runs.
        TimeInterval next = fireDate_ + std::max(interval_, 1e-4);
        // Planned for 10 with interval 1 but run at 10.3, the timer is next due at 11. It is
        // posted before fire(), so that the callback can invalidate or move it.
        schedule(next);
    }
    fire();
}

void Timer::fire() {
    if (!valid_)
        return;
    auto keep = shared_from_this();
    Block block = block_;  // the block may invalidate (and so release) itself while it runs
    if (block)
        block(*this);
    if (!repeats_)
        invalidate();
}

void Timer::setFireDate(TimeInterval date) {
    if (!valid_)
        return;
    schedule(date);
}

void Timer::invalidate() {
    if (!valid_)
        return;
    valid_ = false;
    ++generation_;
    if (pending_ != 0) {
        RunLoop::main().cancel(pending_);
        pending_ = 0;
    }
    block_ = nullptr;
}

}  // namespace Foundation
