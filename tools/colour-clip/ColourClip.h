#pragma once
// Writes an MP4 clip that shows one solid colour per second, in the order of `colours` and then again,
// with a silent mono sound track, encoded with libavcodec's own MPEG-4 Part 2 and AAC encoders. The
// output is the same bytes for the same options.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace lvt {

struct ColourClipOptions {
    int width = 96;
    int height = 54;
    int framesPerSecond = 10;
    // Whole seconds.
    int seconds = 3;
    // A key frame every this many frames.
    int keyFrameInterval = 20;
    int sampleRate = 22050;
    std::vector<std::array<std::uint8_t, 3>> colours = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}};
};

// False, with `error` saying why, when the clip cannot be written.
bool writeColourClip(const std::string& path, const ColourClipOptions& options, std::string& error);

}  // namespace lvt
