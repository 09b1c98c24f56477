/*
 * Turns assignments of one track's metadata into events, by a single table that pairs each event
 * with the key path it follows. Starting registers one observation per row on the current item; a
 * change then has its key path looked up in the table and is sent on as the event found. Stopping
 * drops the observations, and so does destruction, because the callbacks hold a plain pointer to
 * the producer.
 */
#include "engine/AudioItemEventProducer.h"

#include <array>

namespace lvt {

namespace {

using ItemEvent = AudioItemEventProducer::AudioItemEvent;

// The events observed, in the order they are observed, with the key path each follows.
struct Observed {
    ItemEvent event;
    const char* keyPath;
};
// Both lookups and start walk this table, so an event without a row here is neither observed nor
// named.
constexpr std::array<Observed, 6> kObservedInOrder{{
    {ItemEvent::updatedArtist, AudioItem::artistKeyPath},
    {ItemEvent::updatedTitle, AudioItem::titleKeyPath},
    {ItemEvent::updatedAlbum, AudioItem::albumKeyPath},
    {ItemEvent::updatedTrackCount, AudioItem::trackCountKeyPath},
    {ItemEvent::updatedTrackNumber, AudioItem::trackNumberKeyPath},
    {ItemEvent::updatedArtwork, AudioItem::artworkKeyPath},
}};

}  // namespace

const char* AudioItemEventProducer::rawValue(AudioItemEvent event) {
    for (const auto& observed : kObservedInOrder)
        if (observed.event == event)
            return observed.keyPath;
    return "";
}

std::optional<AudioItemEventProducer::AudioItemEvent> AudioItemEventProducer::fromRawValue(
    const std::string& rawValue) {
    for (const auto& observed : kObservedInOrder)
        if (rawValue == observed.keyPath)
            return observed.event;
    return std::nullopt;
}

AudioItemEventProducer::~AudioItemEventProducer() {
    stop();
}

void AudioItemEventProducer::start() {
    // A second start while listening would register every path again and send each event twice.
    if (!item_ || listening_)
        return;
    for (const auto& observed : kObservedInOrder) {
        const std::string keyPath = observed.keyPath;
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
    // With a null item this returns before the observations are dropped, so the item must not be
    // cleared while listening.
    if (!item_ || !listening_)
        return;
    observations_.clear();
    listening_ = false;
}

}  // namespace lvt
