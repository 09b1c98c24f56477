#include "engine/AudioPlayerState.h"

namespace lvt {

const char* describe(AudioPlayerState::Kind kind) {
    switch (kind) {
        case AudioPlayerState::Kind::failed:
            return "failed";
        case AudioPlayerState::Kind::buffering:
            return "buffering";
        case AudioPlayerState::Kind::playing:
            return "playing";
        case AudioPlayerState::Kind::paused:
            return "paused";
        case AudioPlayerState::Kind::stopped:
            return "stopped";
        case AudioPlayerState::Kind::waitingForConnection:
            return "waitingForConnection";
    }
    return "";
}

}  // namespace lvt
