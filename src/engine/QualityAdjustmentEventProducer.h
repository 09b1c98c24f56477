#pragma once
// Judges the stream quality over periods of `adjustQualityTimeInternal` seconds: a period without any
// interruption sends goUp; reaching `adjustQualityAfterInterruptionCount` interruptions within a period
// sends goDown at once and starts a new full period. The owner counts the interruptions.

#include "engine/TimerEventProducer.h"

namespace lvt {

class QualityAdjustmentEventProducer : public TimerEventProducer {
  public:
    using QualityAdjustmentEvent = lvt::QualityAdjustmentEvent;

    QualityAdjustmentEventProducer() = default;

    // Resets the count and arms a full period.
    void start() override;

    int interruptionCount() const { return interruptionCount_; }
    // Every assignment checks the count against the threshold.
    void setInterruptionCount(int count);

    double adjustQualityTimeInternal() const { return adjustQualityTimeInternal_; }
    // Moves the pending tick by the difference to the old value; a tick that would come in less than a
    // second runs at once. Later periods use the new value in full.
    void setAdjustQualityTimeInternal(double seconds);

    int adjustQualityAfterInterruptionCount() const { return adjustQualityAfterInterruptionCount_; }
    // At least 1: a lower threshold would be met again by the reset that follows goDown. Re-checks the count.
    void setAdjustQualityAfterInterruptionCount(int count);

  private:
    void timerTicked() override;
    void checkInterruptionCount();

    int interruptionCount_ = 0;
    double adjustQualityTimeInternal_ = 600;
    int adjustQualityAfterInterruptionCount_ = 5;
};

}  // namespace lvt
