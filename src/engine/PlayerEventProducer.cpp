/*
 * Funnels three kinds of source into deliver(): notifications, key-value changes on the player and
 * a periodic time observer. start() registers them on the player set beforehand and stop() takes
 * them away again, so both must see the same player. The end-of-item observers are bound to one
 * item and can be renewed alone while listening. Key-value handlers ignore the change they are
 * given and read the present state, which decides whether an event goes out.
 */
#include "engine/PlayerEventProducer.h"

#include <cstdint>
#include <string>

#include "avfoundation/AVAudioSession.h"

namespace lvt {

namespace {

using namespace AVFoundation;

// Each path needs a branch in keyPathChanged(); one added only here is observed but sends nothing.
constexpr const char* kObservedKeyPaths[] = {"currentItem.playbackBufferEmpty",
                                             "currentItem.playbackLikelyToKeepUp",
                                             "currentItem.duration",
                                             "currentItem.status",
                                             "status",
                                             "currentItem.loadedTimeRanges",
                                             "currentItem.timedMetadata"};

}  // namespace

PlayerEventProducer::~PlayerEventProducer() {
    stop();
}

void PlayerEventProducer::start() {
    // Without a player nothing is registered and isListening() stays false, so start() has to be
    // called again once one is set.
    if (!player_ || listening_)
        return;
    auto& center = Foundation::NotificationCenter::defaultCenter();
    sessionObservers_.add(center.addObserver(
        AVAudioSessionInterruptionNotification, nullptr,
        [this](const Foundation::Notification& note) { interrupted(note); }));
    sessionObservers_.add(center.addObserver(
        AVAudioSessionRouteChangeNotification, nullptr,
        [this](const Foundation::Notification&) { deliver(PlayerEvent::RouteChanged{}); }));
    // Losing the media services and getting them back both send SessionMessedUp, so one incident
    // can send it twice.
    for (const auto& name : {AVAudioSessionMediaServicesWereLostNotification,
                             AVAudioSessionMediaServicesWereResetNotification}) {
        sessionObservers_.add(center.addObserver(
            name, nullptr,
            [this](const Foundation::Notification&) { deliver(PlayerEvent::SessionMessedUp{}); }));
    }
    observeEndOfCurrentItem();
    for (const char* keyPath : kObservedKeyPaths)
        observeKeyPath(keyPath);
    // Held weakly, so a tick after the producer has gone does nothing. A producer not owned by a
    // shared pointer gets an empty weak pointer here and would not report progress.
    std::weak_ptr<EventProducer> weak = weak_from_this();
    timeObserver_ = player_->addPeriodicTimeObserver(
        CoreMedia::CMTime(1, 2), Foundation::DispatchQueue::main(), [weak](CoreMedia::CMTime time) {
            auto self = std::static_pointer_cast<PlayerEventProducer>(weak.lock());
            if (!self)
                return;
            self->deliver(PlayerEvent::Progressed{time});
        });
    listening_ = true;
}

void PlayerEventProducer::stop() {
    if (!player_ || !listening_)
        return;
    sessionObservers_.removeAll();
    endObservers_.removeAll();
    observations_.clear();
    if (timeObserver_) {
        // The token belongs to the player that issued it, so player_ must not change between
        // start() and stop().
        player_->removeTimeObserver(timeObserver_);
        timeObserver_.reset();
    }
    listening_ = false;
}

void PlayerEventProducer::observeEndOfCurrentItem() {
    // Cleared before the check: once there is no current item, the previous item's end must not be
    // reported any more.
    endObservers_.removeAll();
    if (!player_ || !player_->currentItem())
        return;
    auto& center = Foundation::NotificationCenter::defaultCenter();
    const AVPlayerItem* item = player_->currentItem().get();
    endObservers_.add(center.addObserver(
        AVPlayerItemDidPlayToEndTimeNotification, item,
        [this](const Foundation::Notification&) { deliver(PlayerEvent::EndedPlaying{}); }));
    endObservers_.add(center.addObserver(
        AVPlayerItemFailedToPlayToEndTimeNotification, item, [this](const Foundation::Notification& note) {
            const auto* error = note.value<Foundation::NSError>(AVPlayerItemFailedToPlayToEndTimeErrorKey);
            // A failure carries an error even when the notification has none, because an empty one
            // tells the listener that the item played to its end.
            deliver(PlayerEvent::EndedPlaying{
                error ? *error : Foundation::NSError{AVFoundationErrorDomain, AVErrorUnknown, "failed"}});
        }));
}

void PlayerEventProducer::observeKeyPath(const char* keyPath) {
    const std::string path = keyPath;
    observations_.push_back(player_->observe(path, NSKeyValueObservingOptionNew,
                                             [this, path](const KeyValueChange&) { keyPathChanged(path); }));
}

void PlayerEventProducer::keyPathChanged(const std::string& keyPath) {
    auto player = player_;
    // Without a current item, even a change of the player's own status is dropped.
    if (!player || !player->currentItem())
        return;
    const auto& item = *player->currentItem();
    if (keyPath == "currentItem.duration") {
        deliver(PlayerEvent::LoadedDuration{item.duration()});
        deliver(
            PlayerEvent::LoadedMetadata{item.asset() ? item.asset()->commonMetadata() : AVMetadataItems{}});
    } else if (keyPath == "currentItem.playbackBufferEmpty") {
        if (item.isPlaybackBufferEmpty())
            deliver(PlayerEvent::StartedBuffering{});
    } else if (keyPath == "currentItem.playbackLikelyToKeepUp") {
        // Readiness is also reported from the player's status below, so ReadyToPlay can arrive
        // more than once for the same item.
        if (item.isPlaybackLikelyToKeepUp())
            deliver(PlayerEvent::ReadyToPlay{});
    } else if (keyPath == "currentItem.status") {
        if (item.status() == AVPlayerItemStatus::failed) {
            deliver(PlayerEvent::EndedPlaying{
                item.error().value_or(Foundation::NSError{"AVFoundationErrorDomain", -11800, "failed"})});
        }
    } else if (keyPath == "status") {
        if (player->status() == AVPlayerStatus::readyToPlay)
            deliver(PlayerEvent::ReadyToPlay{});
    } else if (keyPath == "currentItem.loadedTimeRanges") {
        const auto ranges = item.loadedTimeRanges();
        // Reports the last range alone: with 0 to 10 s and 30 to 45 s loaded, the event says 30
        // and 45.
        if (!ranges.empty())
            deliver(PlayerEvent::LoadedMoreRange{ranges.back().start, ranges.back().end()});
    } else if (keyPath == "currentItem.timedMetadata") {
        if (item.timedMetadata())
            deliver(PlayerEvent::LoadedMetadata{*item.timedMetadata()});
    }
}

void PlayerEventProducer::interrupted(const Foundation::Notification& note) {
    const auto* type = note.value<std::uint64_t>(AVAudioSessionInterruptionTypeKey);
    if (!type)
        return;
    if (*type == AVAudioSessionInterruptionTypeBegan) {
        deliver(PlayerEvent::InterruptionBegan{});
        return;
    }
    // A type other than the beginning counts as an end, and an end without options sends nothing
    // rather than an event with shouldResume false.
    const auto* options = note.value<std::uint64_t>(AVAudioSessionInterruptionOptionKey);
    if (!options)
        return;
    deliver(PlayerEvent::InterruptionEnded{(*options & AVAudioSessionInterruptionOptionShouldResume) != 0});
}

void PlayerEventProducer::deliver(const Event& e) {
    // The listener may release this producer or the player while it handles the event.
    auto keep = weak_from_this().lock();
    auto player = player_;
    send(e);
}

}  // namespace lvt
