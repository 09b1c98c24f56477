// lvt-colour-clip: writes a test clip of one solid colour per second (red, green, blue, then again) with
// a silent sound track.
//
//   lvt-colour-clip [--seconds N] [--size WxH] [--fps N] <output.mp4>
//
// The defaults make the tests' clip: 3 seconds of 96x54 pictures at 10 per second, a key frame every
// 2 seconds. The exit status is 0 when the clip was written, 1 when it could not be, 2 for bad arguments.

#include <cstdio>
#include <iostream>
#include <string>

extern "C" {
#include <libavutil/log.h>
}

#include "ColourClip.h"

namespace {

int usage() {
    std::cerr << "usage: lvt-colour-clip [--seconds N] [--size WxH] [--fps N] <output.mp4>\n";
    return 2;
}

bool readInt(const char* text, int& out) {
    try {
        std::size_t used = 0;
        out = std::stoi(text, &used);
        return used == std::string(text).size();
    } catch (...) {
        return false;
    }
}

}  // namespace

int main(int argc, char** argv) {
    lvt::ColourClipOptions options;
    std::string output;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const bool hasValue = i + 1 < argc;
        if (arg == "--seconds" && hasValue) {
            if (!readInt(argv[++i], options.seconds))
                return usage();
        } else if (arg == "--fps" && hasValue) {
            if (!readInt(argv[++i], options.framesPerSecond))
                return usage();
        } else if (arg == "--size" && hasValue) {
            if (std::sscanf(argv[++i], "%dx%d", &options.width, &options.height) != 2)
                return usage();
        } else if (!arg.empty() && arg[0] != '-' && output.empty()) {
            output = arg;
        } else {
            return usage();
        }
    }
    if (output.empty())
        return usage();
    options.keyFrameInterval = 2 * options.framesPerSecond;
    av_log_set_level(AV_LOG_ERROR);  // the encoders' statistics are not ours to print
    std::string error;
    if (!lvt::writeColourClip(output, options, error)) {
        std::cerr << "lvt-colour-clip: " << error << "\n";
        return 1;
    }
    return 0;
}
