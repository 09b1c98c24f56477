#include "engine/SeekEventProducer.h"

namespace lvt {

void SeekEventProducer::start() {
    if (listening_)
        return;
    armTimer(intervalBetweenEvents_);
    listening_ = true;
}

void SeekEventProducer::timerTicked() {
    send(isBackward_ ? SeekEvent::seekBackward : SeekEvent::seekForward);
    if (listening_)
        armTimer(intervalBetweenEvents_);
}

}  // namespace lvt
