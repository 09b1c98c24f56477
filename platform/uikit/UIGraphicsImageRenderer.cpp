/*
 * Runs a drawing block against a temporary bitmap and returns the result as an image or as PNG
 * bytes. image and pngData both go through render, so each call runs the block anew.
 */
#include "uikit/UIGraphicsImageRenderer.h"

#include "uikit/UIGraphics.h"
#include "uikit/UIImage.h"
#include "uikit/UIScreen.h"
#include "uikit/UIView.h"

namespace UIKit {

namespace {
std::shared_ptr<CoreGraphics::CGImage> render(CGSize size, CGFloat scale,
                                              const std::function<void(CoreGraphics::CGContext&)>& actions) {
    CoreGraphics::CGContext context(size, scale);
    if (context.isValid() && actions) {
        // Code in the block that draws through the current context, such as UIImage::draw, reaches
        // this bitmap because of the push; the pop makes the previous context current again.
        UIGraphicsPushContext(&context);
        actions(context);
        UIGraphicsPopContext();
    }
    return context.makeImage();
}
}  // namespace

UIGraphicsImageRenderer::UIGraphicsImageRenderer(CGSize size, CGFloat scale)
    : size_(size), scale_(scale > 0 ? scale : UIScreen::main().scale()) {}

UIGraphicsImageRenderer UIGraphicsImageRenderer::forView(const UIView& view, CGFloat scale) {
    return UIGraphicsImageRenderer(view.bounds().size, scale);
}

std::shared_ptr<UIImage> UIGraphicsImageRenderer::image(
    const std::function<void(CoreGraphics::CGContext&)>& actions) const {
    return UIImage::fromCGImage(render(size_, scale_, actions), scale_);
}

std::string UIGraphicsImageRenderer::pngData(
    const std::function<void(CoreGraphics::CGContext&)>& actions) const {
    return CoreGraphics::CGImagePNGData(*render(size_, scale_, actions));
}

}  // namespace UIKit
