/*
 * Defines the colour getters from one macro, so that a colour is a single line of member name and
 * hex text. Each getter holds its colour in a function-local static, which C++ initialises once
 * even when threads race, and the reference it returns stays valid until the program exits.
 */
#include "shell/ConstantsColor.h"

#include "shell/UIColorExtension.h"

namespace lvt {

#define LVT_COLOR(member, hex)                                               \
    const UIKit::UIColor& ConstantsColor::member() {                         \
        static const UIKit::UIColor colour = UIColorExtension::fromHex(hex); \
        return colour;                                                       \
    }

// A new colour needs its declaration in ConstantsColor too, or its line here does not compile.
LVT_COLOR(windowBackground, "#ff2f56")
LVT_COLOR(gradientStart, "#FB6B60")
LVT_COLOR(primary, "#FF2D55")
LVT_COLOR(gradientEnd, "#FF2E55")
LVT_COLOR(menuRowBackground, "#2C2C2C")
LVT_COLOR(tabTitle, "#000000")
LVT_COLOR(tabBarBackground, "#ededed")
LVT_COLOR(lightGreyText, "#B7B5B4")
LVT_COLOR(bitrateDefault, "#000000")
LVT_COLOR(bitrateLow, "#92d94a")
LVT_COLOR(bitrateHigh, "#4A90E2")
LVT_COLOR(bitrate500, "#f5a725")
LVT_COLOR(bitrateLossless, "#FF2D55")
LVT_COLOR(bitrateMobile, "#000000")
LVT_COLOR(videoQualityDefault, "#000000")
LVT_COLOR(video360, "#7fd323")
LVT_COLOR(video480, "#4A90E2")
LVT_COLOR(video720, "#f5a725")
LVT_COLOR(video1080, "#FF2D55")

#undef LVT_COLOR

}  // namespace lvt
