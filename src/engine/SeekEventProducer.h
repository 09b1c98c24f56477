#pragma once
// Paces seeking by jumps: one seekForward (or seekBackward) every `intervalBetweenEvents` seconds, the
// first one interval after the start.

#include "engine/TimerEventProducer.h"

namespace lvt {

class SeekEventProducer : public TimerEventProducer {
  public:
    using SeekEvent = lvt::SeekEvent;

    SeekEventProducer() = default;

    void start() override;

    double intervalBetweenEvents() const { return intervalBetweenEvents_; }
    void setIntervalBetweenEvents(double seconds) { intervalBetweenEvents_ = seconds; }
    // Takes effect at the next tick.
    bool isBackward() const { return isBackward_; }
    void setIsBackward(bool backward) { isBackward_ = backward; }

  private:
    void timerTicked() override;

    double intervalBetweenEvents_ = 10;
    bool isBackward_ = false;
};

}  // namespace lvt
