#include "WindowPicture.h"

#include "uikit/UIWindow.h"

namespace lvt {

std::shared_ptr<CoreGraphics::CGImage> WindowPicture::paint(const UIKit::UIWindow& window, double scale) {
    return window.snapshot(scale);
}

bool WindowPicture::writePng(const CoreGraphics::CGImage& image, const std::filesystem::path& file) {
    return CoreGraphics::CGImageWritePNG(image, file);
}

}  // namespace lvt
