/*
 * Turns hex text into a colour by reading it as one number and then cutting that number into
 * channels according to the text's length.
 */
#include "shell/UIColorExtension.h"

#include <cstdint>

namespace lvt {

namespace {

// The leading hexadecimal digits as an unsigned 32-bit number (saturated), 0 when none lead.
std::uint32_t scanHex(std::string_view text) {
    std::uint64_t value = 0;
    for (const char c : text) {
        int digit;
        if (c >= '0' && c <= '9')
            digit = c - '0';
        else if (c >= 'a' && c <= 'f')
            digit = c - 'a' + 10;
        else if (c >= 'A' && c <= 'F')
            digit = c - 'A' + 10;
        else
            break;
        value = value * 16 + static_cast<std::uint64_t>(digit);
        // Stopping here keeps `value` below 2^32 before each multiplication, so the 64-bit sum
        // cannot overflow however long the text is.
        if (value > UINT32_MAX)
            return UINT32_MAX;
    }
    return static_cast<std::uint32_t>(value);
}

}  // namespace

UIKit::UIColor UIColorExtension::fromHex(std::string_view hex, double alpha) {
    if (!hex.empty() && hex.front() == '#')
        hex.remove_prefix(1);
    const std::uint32_t v = scanHex(hex);
    std::uint32_t red = 0, green = 0, blue = 0;
    if (hex.size() == 3) {
        // Multiplying by 17 doubles a hex digit: 0xF becomes 0xFF, 15 * 17 = 255.
        red = ((v >> 8) & 0xF) * 17;
        green = ((v >> 4) & 0xF) * 17;
        blue = (v & 0xF) * 17;
    } else if (hex.size() == 6) {
        // "ff2f56" gives 255, 47 and 86, which are divided by 255 below.
        red = (v >> 16) & 0xFF;
        green = (v >> 8) & 0xFF;
        blue = v & 0xFF;
    }
    return {red / 255.0, green / 255.0, blue / 255.0, alpha};
}

}  // namespace lvt
