#pragma once
// The picture of a window, as the desktop window shows it and `shot` saves it: RGBA pixels at `scale`
// pixels per point, the window's views drawn.

#include <filesystem>
#include <memory>

#include "coregraphics/CGImage.h"

namespace UIKit {
class UIWindow;
}

namespace lvt {

struct WindowPicture {
    static std::shared_ptr<CoreGraphics::CGImage> paint(const UIKit::UIWindow& window, double scale);
    // Writes `image` as a PNG file. False when it cannot be written.
    static bool writePng(const CoreGraphics::CGImage& image, const std::filesystem::path& file);
};

}  // namespace lvt
