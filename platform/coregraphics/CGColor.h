#pragma once
// A device-RGB colour value with components in 0...1. Compared component by component, exactly.

#include <memory>

namespace CoreGraphics {

struct CGColor {
    double red = 0, green = 0, blue = 0, alpha = 1;
    friend bool operator==(const CGColor&, const CGColor&) = default;
};

struct CGColorSpace {};
inline std::shared_ptr<CGColorSpace> CGColorSpaceCreateDeviceRGB() {
    return std::make_shared<CGColorSpace>();
}

}  // namespace CoreGraphics
