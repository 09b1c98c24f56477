#pragma once
// Paces the retries of an item that does not get ready: one retryAvailable every `retryTimeout` seconds
// until `maximumRetryCount` timeouts have passed, then one retryFailed. After retryFailed the producer
// stays listening, without a timer, until its owner stops it.

#include "engine/TimerEventProducer.h"

namespace lvt {

class RetryEventProducer : public TimerEventProducer {
  public:
    using RetryEvent = lvt::RetryEvent;

    RetryEventProducer() = default;

    // Resets the count and arms the first timeout.
    void start() override;

    int retryCount() const { return retryCount_; }
    // Read at the next tick.
    int maximumRetryCount() const { return maximumRetryCount_; }
    void setMaximumRetryCount(int count) { maximumRetryCount_ = count; }
    // Read at the next arming.
    double retryTimeout() const { return retryTimeout_; }
    void setRetryTimeout(double seconds) { retryTimeout_ = seconds; }

  private:
    void timerTicked() override;

    int retryCount_ = 0;
    int maximumRetryCount_ = 10;
    double retryTimeout_ = 10;
};

}  // namespace lvt
