#include "engine/TimerEventProducer.h"

namespace lvt {

TimerEventProducer::~TimerEventProducer() {
    invalidateTimer();
}

void TimerEventProducer::stop() {
    if (!listening_)
        return;
    invalidateTimer();
    listening_ = false;
}

void TimerEventProducer::armTimer(Foundation::TimeInterval interval) {
    invalidateTimer();
    // The timer never outlives the producer (destruction invalidates it), so it may refer to it directly.
    timer_ = Foundation::Timer::scheduledTimer(interval, false, [this](Foundation::Timer&) {
        // The listener may release the producer while it handles the tick's event.
        auto keep = weak_from_this().lock();
        timer_.reset();
        timerTicked();
    });
}

void TimerEventProducer::invalidateTimer() {
    if (!timer_)
        return;
    timer_->invalidate();
    timer_.reset();
}

}  // namespace lvt
