#include "engine/AudioItemEventProducer.h"

#include <array>

namespace lvt {

namespace {

using ItemEvent = AudioItemEventProducer::AudioItemEvent;

constexpr std::array<ItemEvent, 6> kObservedInOrder{
    ItemEvent::updatedArtist,     ItemEvent::updatedTitle,       ItemEvent::updatedAlbum,
    ItemEvent::updatedTrackCount, ItemEvent::updatedTrackNumber, ItemEvent::updatedArtwork};

}  // namespace

const char* AudioItemEventProducer::rawValue(AudioItemEvent event) {
    switch (event) {
        case ItemEvent::updatedArtist:
            return AudioItem::artistKeyPath;
        case ItemEvent::updatedTitle:
            return AudioItem::titleKeyPath;
        case ItemEvent::updatedAlbum:
            return AudioItem::albumKeyPath;
        case ItemEvent::updatedTrackCount:
            return AudioItem::trackCountKeyPath;
        case ItemEvent::updatedTrackNumber:
            return AudioItem::trackNumberKeyPath;
        case ItemEvent::updatedArtwork:
            return AudioItem::artworkKeyPath;
    }
    return "";
}

std::optional<AudioItemEventProducer::AudioItemEvent> AudioItemEventProducer::fromRawValue(
    const std::string& rawValue) {
    for (auto event : kObservedInOrder)
        if (rawValue == AudioItemEventProducer::rawValue(event))
            return event;
    return std::nullopt;
}

AudioItemEventProducer::~AudioItemEventProducer() {
    stop();
}

void AudioItemEventProducer::start() {
    if (!item_ || listening_)
        return;
    for (auto event : kObservedInOrder) {
        const std::string keyPath = rawValue(event);
        observations_.push_back(item_->observe(keyPath, AVFoundation::NSKeyValueObservingOptionNew,
                                               [this, keyPath](const AVFoundation::KeyValueChange&) {
                                                   // The listener may release the producer while it handles
                                                   // the event.
                                                   auto keep = weak_from_this().lock();
                                                   if (auto event = fromRawValue(keyPath))
                                                       send(*event);
                                               }));
    }
    listening_ = true;
}

void AudioItemEventProducer::stop() {
    if (!item_ || !listening_)
        return;
    observations_.clear();
    listening_ = false;
}

}  // namespace lvt
