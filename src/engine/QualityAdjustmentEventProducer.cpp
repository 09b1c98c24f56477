/*
 * Sends goDown as soon as the interruption count reaches the threshold, and goUp when the timer
 * ticks with the count at zero; a tick that finds a lower count than the threshold, but not zero,
 * sends nothing. In each case the count returns to zero and a new interval begins if the producer
 * is still listening.
 */
#include "engine/QualityAdjustmentEventProducer.h"

#include <algorithm>

namespace lvt {

void QualityAdjustmentEventProducer::start() {
    if (listening_)
        return;
    setInterruptionCount(0);
    armTimer(adjustQualityTimeInternal_);
    listening_ = true;
}

void QualityAdjustmentEventProducer::setInterruptionCount(int count) {
    interruptionCount_ = count;
    checkInterruptionCount();
}

void QualityAdjustmentEventProducer::setAdjustQualityAfterInterruptionCount(int count) {
    // At least 1, because checkInterruptionCount() resets the count to 0 through the setter that
    // calls it: while listening, a threshold of 0 would recurse without end.
    adjustQualityAfterInterruptionCount_ = std::max(1, count);
    checkInterruptionCount();
}

void QualityAdjustmentEventProducer::setAdjustQualityTimeInternal(double seconds) {
    const double old = adjustQualityTimeInternal_;
    adjustQualityTimeInternal_ = seconds;
    if (!timer() || !listening_)
        return;
    // Keeps the time already waited: going from 600 to 300 seconds with 400 left leaves 100 to
    // wait, but with 200 left it gives -100 and ticks at once.
    const double movedDate = timer()->fireDate() + (seconds - old);
    invalidateTimer();
    const double ahead = movedDate - Foundation::RunLoop::main().now();
    if (ahead < 1)
        timerTicked();
    else
        armTimer(ahead);
}

void QualityAdjustmentEventProducer::checkInterruptionCount() {
    if (interruptionCount_ < adjustQualityAfterInterruptionCount_ || !listening_)
        return;
    invalidateTimer();
    send(QualityAdjustmentEvent::goDown);
    setInterruptionCount(0);
    // The listener may have stopped the producer while it handled the event.
    if (listening_)
        armTimer(adjustQualityTimeInternal_);
}

void QualityAdjustmentEventProducer::timerTicked() {
    if (interruptionCount_ == 0)
        send(QualityAdjustmentEvent::goUp);
    setInterruptionCount(0);
    if (listening_)
        armTimer(adjustQualityTimeInternal_);
}

}  // namespace lvt
