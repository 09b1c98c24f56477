#pragma once
// The play modes of the audio player's queue, a set of options over a bit field. The empty set plays the
// items in list order without repetition.

#include <cstdint>
#include <initializer_list>

namespace lvt {

struct AudioPlayerMode {
    std::uint32_t rawValue = 0;

    constexpr AudioPlayerMode() = default;
    constexpr explicit AudioPlayerMode(std::uint32_t raw) : rawValue(raw) {}
    constexpr AudioPlayerMode(std::initializer_list<AudioPlayerMode> options) {
        for (auto option : options)
            rawValue |= option.rawValue;
    }

    static const AudioPlayerMode inOrder;
    // The play order is a random reordering of the items.
    static const AudioPlayerMode shuffled;
    // Asking for the next item again yields the same item.
    static const AudioPlayerMode repeatOne;
    // The play order wraps around at both ends.
    static const AudioPlayerMode repeatQueue;

    constexpr bool isEmpty() const { return rawValue == 0; }
    constexpr bool contains(AudioPlayerMode other) const {
        return (rawValue & other.rawValue) == other.rawValue;
    }
    constexpr bool isSubsetOf(AudioPlayerMode other) const { return other.contains(*this); }
    constexpr bool isSupersetOf(AudioPlayerMode other) const { return contains(other); }
    constexpr void insert(AudioPlayerMode other) { rawValue |= other.rawValue; }
    constexpr void remove(AudioPlayerMode other) { rawValue &= ~other.rawValue; }

    friend constexpr AudioPlayerMode operator|(AudioPlayerMode a, AudioPlayerMode b) {
        return AudioPlayerMode(a.rawValue | b.rawValue);
    }
    friend constexpr AudioPlayerMode operator&(AudioPlayerMode a, AudioPlayerMode b) {
        return AudioPlayerMode(a.rawValue & b.rawValue);
    }
    friend constexpr AudioPlayerMode operator^(AudioPlayerMode a, AudioPlayerMode b) {
        return AudioPlayerMode(a.rawValue ^ b.rawValue);
    }
    friend constexpr bool operator==(AudioPlayerMode a, AudioPlayerMode b) = default;
};

inline constexpr AudioPlayerMode AudioPlayerMode::inOrder{0u};
inline constexpr AudioPlayerMode AudioPlayerMode::shuffled{1u};
inline constexpr AudioPlayerMode AudioPlayerMode::repeatOne{2u};
inline constexpr AudioPlayerMode AudioPlayerMode::repeatQueue{4u};

}  // namespace lvt
