#pragma once
// The engine's events: a closed set of types, one per thing a producer can report. A listener handles
// them through `visitEvent`, which refuses to compile unless the handler takes every one of them, so an
// event that nobody handles cannot be added or left behind.

#include <optional>
#include <type_traits>
#include <utility>
#include <variant>

#include "avfoundation/AVMetadataItem.h"
#include "coremedia/CMTime.h"
#include "foundation/NSError.h"

namespace lvt {

// What the network producer reports: the kind of network changed, the connection came back, it went.
enum class NetworkEvent { networkChanged, connectionRetrieved, connectionLost };

// What the item producer reports: an assignment of one of the current item's metadata.
enum class AudioItemEvent {
    updatedArtist,
    updatedTitle,
    updatedAlbum,
    updatedTrackCount,
    updatedTrackNumber,
    updatedArtwork
};

// What the timer-paced producers report.
enum class QualityAdjustmentEvent { goDown, goUp };
enum class RetryEvent { retryAvailable, retryFailed };
enum class SeekEvent { seekBackward, seekForward };

// What the player producer reports about the platform player, its current item and the audio session.
struct PlayerEvent {
    PlayerEvent() = delete;

    struct LoadedMoreRange {
        CoreMedia::CMTime earliest;
        CoreMedia::CMTime latest;
    };
    struct LoadedMetadata {
        AVFoundation::AVMetadataItems metadata;
    };
    struct LoadedDuration {
        CoreMedia::CMTime time;
    };
    struct Progressed {
        CoreMedia::CMTime time;
    };
    // The item ended: played to its end, or failed with an error.
    struct EndedPlaying {
        std::optional<Foundation::NSError> error;
    };
    struct StartedBuffering {};
    struct ReadyToPlay {};
    struct InterruptionBegan {};
    struct InterruptionEnded {
        bool shouldResume = false;
    };
    struct RouteChanged {};
    struct SessionMessedUp {};
};

// One event of any producer.
class Event {
  public:
    using Value =
        std::variant<NetworkEvent, AudioItemEvent, QualityAdjustmentEvent, RetryEvent, SeekEvent,
                     PlayerEvent::LoadedMoreRange, PlayerEvent::LoadedMetadata, PlayerEvent::LoadedDuration,
                     PlayerEvent::Progressed, PlayerEvent::EndedPlaying, PlayerEvent::StartedBuffering,
                     PlayerEvent::ReadyToPlay, PlayerEvent::InterruptionBegan, PlayerEvent::InterruptionEnded,
                     PlayerEvent::RouteChanged, PlayerEvent::SessionMessedUp>;

    template <class T>
    requires std::is_constructible_v<Value, T> &&(!std::is_same_v<std::decay_t<T>, Event>)Event(T value)
        : value_(std::move(value)) {}

    // The event as a T, or null when it is of another type.
    template <class T>
    const T* as() const {
        return std::get_if<T>(&value_);
    }
    template <class T>
    bool is() const {
        return as<T>() != nullptr;
    }
    const Value& value() const { return value_; }

    // Whether a handler can be called with every kind of event.
    template <class Handler>
    static constexpr bool handledBy() {
        return []<class... Ts>(std::variant<Ts...>*) {
            return (std::is_invocable_v<Handler&, const Ts&> && ...);
        }(static_cast<Value*>(nullptr));
    }

  private:
    Value value_;
};

// Calls the handler's overload for the event's type.
template <class Handler>
void visitEvent(const Event& event, Handler&& handler) {
    static_assert(Event::handledBy<Handler>(), "every engine event needs a handler");
    std::visit(handler, event.value());
}

}  // namespace lvt
