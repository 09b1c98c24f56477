/*
 * Hands an event to the listener, kept alive during the call.
 */
#include "engine/EventProducer.h"

namespace lvt {

void EventProducer::send(const Event& event) {
    if (auto listener = eventListener_.lock())
        listener->handleEvent(event, *this);
}

}  // namespace lvt
