#pragma once
// Sends an event for every assignment of the current item's metadata (also of the same value). The owner
// sets the item only while the producer is stopped; without an item, start and stop do nothing.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/AudioItem.h"
#include "engine/EventProducer.h"

namespace lvt {

class AudioItemEventProducer : public EventProducer {
  public:
    // Raw values are the observed property names.
    using AudioItemEvent = lvt::AudioItemEvent;
    static const char* rawValue(AudioItemEvent event);
    static std::optional<AudioItemEvent> fromRawValue(const std::string& rawValue);

    AudioItemEventProducer() = default;
    ~AudioItemEventProducer() override;

    const std::shared_ptr<AudioItem>& item() const { return item_; }
    void setItem(std::shared_ptr<AudioItem> item) { item_ = std::move(item); }

    void start() override;
    void stop() override;

  private:
    std::shared_ptr<AudioItem> item_;
    std::vector<AVFoundation::KeyValueObservation> observations_;
};

}  // namespace lvt
