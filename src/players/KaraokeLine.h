#pragma once
// One timed line of a song's karaoke text: when it starts (milliseconds from the start of the track) and
// what is sung, possibly with a "<br/>" before a second line shown under it.

#include <cstdint>
#include <optional>
#include <string>

namespace lvt {

struct KaraokeLine {
    int64_t startTime = 0;
    std::string text;
    std::optional<std::string> translatedText;
};

}  // namespace lvt
