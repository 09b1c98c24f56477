#include "engine/RetryEventProducer.h"

namespace lvt {

void RetryEventProducer::start() {
    if (listening_)
        return;
    retryCount_ = 0;
    armTimer(retryTimeout_);
    listening_ = true;
}

void RetryEventProducer::timerTicked() {
    ++retryCount_;
    if (retryCount_ < maximumRetryCount_) {
        send(RetryEvent::retryAvailable);
        // A listener that stops the producer while handling the event ends the retries.
        if (listening_)
            armTimer(retryTimeout_);
    } else {
        send(RetryEvent::retryFailed);
    }
}

}  // namespace lvt
