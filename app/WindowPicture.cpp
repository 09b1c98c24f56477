#include "WindowPicture.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "uikit/UIWindow.h"

#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STB_IMAGE_WRITE_STATIC
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wunused-function"
#include <stb_image_write.h>
#pragma GCC diagnostic pop

namespace lvt {

std::shared_ptr<CoreGraphics::CGImage> WindowPicture::paint(const UIKit::UIWindow& window, double scale) {
    const auto size = window.bounds().size;
    const int width = std::max(1, static_cast<int>(std::lround(size.width * scale)));
    const int height = std::max(1, static_cast<int>(std::lround(size.height * scale)));
    const auto background = window.backgroundColor().value_or(UIKit::UIColor::white()).cgColor();
    auto byte = [](double c) {
        return static_cast<std::uint8_t>(std::lround(std::clamp(c, 0.0, 1.0) * 255));
    };
    const std::size_t bytes = static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4;
    const std::uint8_t pixel[4] = {byte(background.red), byte(background.green), byte(background.blue), 255};
    // Doubling block copies: a handful of copies instead of a store per pixel.
    std::vector<std::uint8_t> rgba(bytes);
    std::memcpy(rgba.data(), pixel, 4);
    for (std::size_t done = 4; done < bytes; done *= 2)
        std::memcpy(rgba.data() + done, rgba.data(), std::min(done, bytes - done));
    return std::make_shared<CoreGraphics::CGImage>(width, height, std::move(rgba));
}

bool WindowPicture::writePng(const CoreGraphics::CGImage& image, const std::filesystem::path& file) {
    if (image.width() <= 0 || image.height() <= 0)
        return false;
    return stbi_write_png(file.c_str(), image.width(), image.height(), 4, image.rgba().data(),
                          image.width() * 4) != 0;
}

}  // namespace lvt
