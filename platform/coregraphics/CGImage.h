#pragma once
// A decoded bitmap: width x height pixels, 8-bit RGBA, not premultiplied, rows top to bottom.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "coregraphics/CGColor.h"

namespace CoreGraphics {

class CGImage {
  public:
    CGImage(int width, int height, std::vector<std::uint8_t> rgba)
        : width_(width), height_(height), rgba_(std::move(rgba)) {
        rgba_.resize(static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_) * 4);
    }
    static std::shared_ptr<CGImage> filled(int width, int height, const CGColor& colour);

    int width() const { return width_; }
    int height() const { return height_; }
    const std::vector<std::uint8_t>& rgba() const { return rgba_; }
    // Changing the pixels drops the drawing copy.
    std::vector<std::uint8_t>& mutableRGBA() {
        drawingCopy_.reset();
        return rgba_;
    }
    // The colour of one pixel; transparent black outside the bitmap.
    CGColor pixel(int x, int y) const;

    // The premultiplied copy the graphics context draws from, made on first use (see CGContext.h).
    std::shared_ptr<void>& drawingCopy() const { return drawingCopy_; }

  private:
    int width_;
    int height_;
    std::vector<std::uint8_t> rgba_;
    mutable std::shared_ptr<void> drawingCopy_;
};

// The image as PNG bytes; empty for an image without pixels.
std::string CGImagePNGData(const CGImage& image);
// Writes the PNG to `path` (replacing it). False, with nothing left behind, when that fails.
bool CGImageWritePNG(const CGImage& image, const std::filesystem::path& path);

}  // namespace CoreGraphics
