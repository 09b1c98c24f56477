/*
 * Builds and samples straight RGBA bitmaps and encodes them as PNG. Encoding goes through the
 * image's premultiplied cairo surface into memory, and the file writer saves those bytes under a
 * temporary name before renaming, so an existing file is replaced only by a complete one.
 */
#include "coregraphics/CGImage.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <fstream>

#include "coregraphics/CGContext.h"

namespace CoreGraphics {

namespace {
// Clamps first, so components outside 0...1 saturate instead of wrapping; 0.5 gives 127.5, which
// rounds to 128.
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
    // Four bytes per pixel, row by row: with width 4, pixel (1, 2) starts at (2 * 4 + 1) * 4 = 36.
    std::size_t i =
        (static_cast<std::size_t>(y) * static_cast<std::size_t>(width_) + static_cast<std::size_t>(x)) * 4;
    return {rgba_[i] / 255.0, rgba_[i + 1] / 255.0, rgba_[i + 2] / 255.0, rgba_[i + 3] / 255.0};
}

}  // namespace CoreGraphics

namespace CoreGraphics {

std::string CGImagePNGData(const CGImage& image) {
    // The surface is kept with the image, so it must not be destroyed here.
    cairo_surface_t* surface = CGImageSurface(image);
    if (!surface)
        return {};
    std::string out;
    // Cairo may deliver the PNG in several pieces, so each call appends.
    auto write = [](void* closure, const unsigned char* data, unsigned int length) {
        static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
        return CAIRO_STATUS_SUCCESS;
    };
    if (cairo_surface_write_to_png_stream(surface, write, &out) != CAIRO_STATUS_SUCCESS)
        return {};
    return out;
}

bool CGImageWritePNG(const CGImage& image, const std::filesystem::path& path) {
    const std::string bytes = CGImagePNGData(image);
    if (bytes.empty())
        return false;
    std::filesystem::path partial = path;
    partial += ".partial";
    {
        std::ofstream file(partial, std::ios::binary | std::ios::trunc);
        file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        // The stream remembers earlier errors, so this one test also catches a failed open or
        // write.
        if (!file.flush()) {
            std::error_code ec;
            std::filesystem::remove(partial, ec);
            return false;
        }
    }
    std::error_code ec;
    std::filesystem::rename(partial, path, ec);
    if (!ec)
        return true;
    std::filesystem::remove(partial, ec);
    return false;
}

}  // namespace CoreGraphics
