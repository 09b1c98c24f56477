#pragma once
// A timer on the main run loop. The run loop keeps a scheduled timer (and so its block and whatever the
// block captures) alive until it fires for the last time or is invalidated.

#include <functional>
#include <memory>

#include "foundation/RunLoop.h"

namespace Foundation {

class Timer : public std::enable_shared_from_this<Timer> {
  public:
    using Block = std::function<void(Timer&)>;

    static std::shared_ptr<Timer> scheduledTimer(TimeInterval interval, bool repeats, Block block);

    void invalidate();
    bool isValid() const { return valid_; }
    // Fires the block now, out of schedule; a one-shot timer is then invalidated.
    void fire();

    TimeInterval timeInterval() const { return interval_; }
    bool repeats() const { return repeats_; }
    // The run-loop time at which the timer fires next.
    TimeInterval fireDate() const { return fireDate_; }
    // Moves the next firing to `date` (run-loop time).
    void setFireDate(TimeInterval date);

    ~Timer();

  private:
    Timer(TimeInterval interval, bool repeats, Block block);
    void schedule(TimeInterval date);
    void onDue(std::uint64_t generation);

    TimeInterval interval_;
    bool repeats_;
    Block block_;
    bool valid_ = true;
    TimeInterval fireDate_ = 0;
    std::uint64_t generation_ = 0;
    RunLoop::WorkId pending_ = 0;
};

}  // namespace Foundation
