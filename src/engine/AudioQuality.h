#pragma once
// The quality levels of an item's URLs, and one URL chosen from an item with the level it was found at.

#include <optional>

#include "foundation/URL.h"

namespace lvt {

enum class AudioQuality : int { low = 0, medium = 1, high = 2 };

// None for any value other than 0, 1 and 2.
inline std::optional<AudioQuality> audioQualityFromRawValue(long rawValue) {
    if (rawValue < 0 || rawValue > 2)
        return std::nullopt;
    return static_cast<AudioQuality>(rawValue);
}

struct AudioItemURL {
    AudioQuality quality;
    Foundation::URL url;

    // None without a URL.
    static std::optional<AudioItemURL> make(AudioQuality quality, std::optional<Foundation::URL> url) {
        if (!url)
            return std::nullopt;
        return AudioItemURL{quality, std::move(*url)};
    }
    bool operator==(const AudioItemURL&) const = default;
};

}  // namespace lvt
