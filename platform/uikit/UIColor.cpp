/*
 * Converts colours from packed integers and to hex text.
 */
#include "uikit/UIColor.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace UIKit {

UIColor UIColor::fromRGB(std::uint32_t rgb, double alpha) {
    return {((rgb >> 16) & 0xFF) / 255.0, ((rgb >> 8) & 0xFF) / 255.0, (rgb & 0xFF) / 255.0, alpha};
}

std::string UIColor::hexString() const {
    // Clamping keeps each component within two hex digits. Rounding is to nearest, so 0.5 becomes
    // 127.5, then 128, printed as 80.
    auto b = [](double v) { return static_cast<unsigned>(std::lround(std::clamp(v, 0.0, 1.0) * 255)); };
    char buf[16];
    if (alpha_ == 1)
        std::snprintf(buf, sizeof buf, "#%02X%02X%02X", b(red_), b(green_), b(blue_));
    else
        std::snprintf(buf, sizeof buf, "#%02X%02X%02X%02X", b(red_), b(green_), b(blue_), b(alpha_));
    return buf;
}

}  // namespace UIKit
