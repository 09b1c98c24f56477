#include "coregraphics/CGImage.h"

#include <algorithm>
#include <cmath>

namespace CoreGraphics {

namespace {
std::uint8_t byte(double v) {
    return static_cast<std::uint8_t>(std::lround(std::clamp(v, 0.0, 1.0) * 255));
}
}  // namespace

std::shared_ptr<CGImage> CGImage::filled(int width, int height, const CGColor& colour) {
    std::vector<std::uint8_t> rgba(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4);
    for (std::size_t i = 0; i < rgba.size(); i += 4) {
        rgba[i] = byte(colour.red);
        rgba[i + 1] = byte(colour.green);
        rgba[i + 2] = byte(colour.blue);
        rgba[i + 3] = byte(colour.alpha);
    }
    return std::make_shared<CGImage>(width, height, std::move(rgba));
}

CGColor CGImage::pixel(int x, int y) const {
    if (x < 0 || y < 0 || x >= width_ || y >= height_)
        return {0, 0, 0, 0};
    std::size_t i =
        (static_cast<std::size_t>(y) * static_cast<std::size_t>(width_) + static_cast<std::size_t>(x)) * 4;
    return {rgba_[i] / 255.0, rgba_[i + 1] / 255.0, rgba_[i + 2] / 255.0, rgba_[i + 3] / 255.0};
}

}  // namespace CoreGraphics
