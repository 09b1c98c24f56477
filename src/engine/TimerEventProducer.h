#pragma once
// The base of the producers that pace themselves with a one-shot timer on the main run loop, re-armed at
// every tick. Stopping invalidates and clears the timer; so does destruction.

#include <memory>

#include "engine/EventProducer.h"
#include "foundation/Timer.h"

namespace lvt {

class TimerEventProducer : public EventProducer {
  public:
    ~TimerEventProducer() override;

    // When listening: invalidates and clears the timer and stops listening.
    void stop() override;

    // The armed timer, if any.
    const std::shared_ptr<Foundation::Timer>& timer() const { return timer_; }

  protected:
    TimerEventProducer() = default;

    // Replaces the timer by a new one-shot timer that ticks after `interval` seconds.
    void armTimer(Foundation::TimeInterval interval);
    void invalidateTimer();
    // Runs when the timer fires; the fired timer has already been cleared.
    virtual void timerTicked() = 0;

  private:
    std::shared_ptr<Foundation::Timer> timer_;
};

}  // namespace lvt
