// A listener's handlers for every engine event, built twice: as it stands, and with one handler left out,
// which the compiler must refuse ("every engine event needs a handler").

#include "engine/Event.h"

namespace lvt {

struct Handlers {
    void operator()(NetworkEvent) {}
    void operator()(AudioItemEvent) {}
    void operator()(QualityAdjustmentEvent) {}
    void operator()(RetryEvent) {}
    void operator()(SeekEvent) {}
    void operator()(const PlayerEvent::LoadedMoreRange&) {}
    void operator()(const PlayerEvent::LoadedMetadata&) {}
    void operator()(const PlayerEvent::LoadedDuration&) {}
    void operator()(const PlayerEvent::Progressed&) {}
    void operator()(const PlayerEvent::EndedPlaying&) {}
    void operator()(const PlayerEvent::StartedBuffering&) {}
    void operator()(const PlayerEvent::ReadyToPlay&) {}
    void operator()(const PlayerEvent::InterruptionBegan&) {}
    void operator()(const PlayerEvent::InterruptionEnded&) {}
#ifndef LVT_LEAVE_ONE_EVENT_OUT
    void operator()(const PlayerEvent::RouteChanged&) {}
#endif
    void operator()(const PlayerEvent::SessionMessedUp&) {}
};

void handle(const Event& event) {
    visitEvent(event, Handlers{});
}

}  // namespace lvt
