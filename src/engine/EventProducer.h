#pragma once
// The contract between the audio player and the producers that watch its surroundings. A producer watches
// one source (a timer, the platform player, the current item, the network) and turns what it sees into
// events (engine/Event.h) for one listener, held weakly: an event whose listener has gone is dropped.

#include <memory>

#include "engine/Event.h"

namespace lvt {

class EventProducer;

class EventListener {
  public:
    virtual ~EventListener() = default;
    // Receives an event synchronously, on the thread that produced it, with the producer that sent it.
    virtual void handleEvent(const Event& event, EventProducer& producer) = 0;
};

// A producer is created as a shared object (std::make_shared) so that it stays alive while it delivers
// an event to a listener that may let go of it. Starting a started producer and stopping a stopped one
// do nothing. A producer stops itself when it is destroyed.
class EventProducer : public std::enable_shared_from_this<EventProducer> {
  public:
    virtual ~EventProducer() = default;
    EventProducer(const EventProducer&) = delete;
    EventProducer& operator=(const EventProducer&) = delete;

    std::shared_ptr<EventListener> eventListener() const { return eventListener_.lock(); }
    void setEventListener(std::weak_ptr<EventListener> listener) { eventListener_ = std::move(listener); }

    virtual void start() = 0;
    virtual void stop() = 0;
    bool isListening() const { return listening_; }

  protected:
    EventProducer() = default;
    // Delivers the event when the listener still exists.
    void send(const Event& event);

    bool listening_ = false;

  private:
    std::weak_ptr<EventListener> eventListener_;
};

}  // namespace lvt
