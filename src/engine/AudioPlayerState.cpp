/*
 * Names a state kind by using its enum value as a table index, so the table must keep the enum's
 * order; values outside it give an empty string.
 */
#include "engine/AudioPlayerState.h"

#include <iterator>

namespace lvt {

const char* describe(AudioPlayerState::Kind kind) {
    // By kind.
    static constexpr const char* names[] = {"failed", "buffering", "playing",
                                            "paused", "stopped",   "waitingForConnection"};
    const auto index = static_cast<std::size_t>(kind);
    return index < std::size(names) ? names[index] : "";
}

}  // namespace lvt
