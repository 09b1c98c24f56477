#pragma once
// The states of the audio player and why it failed. Two states are equal when they are the same plain
// state, or both failed for the same reason (two platform errors count as the same reason whatever
// they say).

#include <optional>

#include "foundation/NSError.h"

namespace lvt {

struct AudioPlayerError {
    enum class Kind {
        foundationError,
        maximumRetryCountHit,
        itemNotConsideredPlayable,
        noItemsConsideredPlayable
    };
    Kind kind = Kind::foundationError;
    // The platform's error, carried unchanged (foundationError).
    std::optional<Foundation::NSError> error;

    static AudioPlayerError foundationError(Foundation::NSError error) {
        return {Kind::foundationError, std::move(error)};
    }
    static AudioPlayerError maximumRetryCountHit() { return {Kind::maximumRetryCountHit, std::nullopt}; }
};

class AudioPlayerState {
  public:
    enum class Kind { failed, buffering, playing, paused, stopped, waitingForConnection };

    AudioPlayerState(Kind kind) : kind_(kind) {}
    static AudioPlayerState failed(AudioPlayerError error) { return AudioPlayerState(std::move(error)); }

    Kind kind() const { return kind_; }
    // Present for failed.
    const std::optional<AudioPlayerError>& error() const { return error_; }
    bool is(Kind kind) const { return kind_ == kind; }

    friend bool operator==(const AudioPlayerState& a, const AudioPlayerState& b) {
        if (a.kind_ != b.kind_)
            return false;
        return a.kind_ != Kind::failed || a.error_->kind == b.error_->kind;
    }

  private:
    explicit AudioPlayerState(AudioPlayerError error) : kind_(Kind::failed), error_(std::move(error)) {}
    Kind kind_;
    std::optional<AudioPlayerError> error_;
};

// "failed", "buffering", "playing", "paused", "stopped", "waitingForConnection".
const char* describe(AudioPlayerState::Kind kind);

}  // namespace lvt
