#include "WindowPicture.h"

#include "quartzcore/CALayer.h"
#include "uikit/UIWindow.h"

namespace lvt {

using CoreGraphics::CGFloat;
using CoreGraphics::CGRect;

namespace {

// The changed rectangles, each widened by `reach` (what a blur over it reads), those that then meet
// merged into one, and narrowed back: each is drawn as one piece.
std::vector<CGRect> piecesToDraw(std::vector<CGRect> changed, CGFloat reach) {
    for (auto& r : changed)
        r = r.standardized().insetBy(-reach, -reach);
    for (bool merged = true; merged;) {
        merged = false;
        for (std::size_t i = 0; i < changed.size() && !merged; ++i)
            for (std::size_t j = i + 1; j < changed.size() && !merged; ++j)
                if (changed[i].intersects(changed[j])) {
                    changed[i] = changed[i].unionWith(changed[j]);
                    changed.erase(changed.begin() + static_cast<std::ptrdiff_t>(j));
                    merged = true;
                }
    }
    for (auto& r : changed)
        r = r.insetBy(reach, reach);
    return changed;
}

}  // namespace

std::shared_ptr<CoreGraphics::CGImage> WindowPicture::paint(const UIKit::UIWindow& window, double scale) {
    return window.snapshot(scale);
}

std::vector<CoreGraphics::CGPixelRect> WindowPicture::repaint(
    const UIKit::UIWindow& window, std::vector<CGRect> changed, CoreGraphics::CGContext& frame,
    std::unique_ptr<CoreGraphics::CGContext>& pieces) {
    std::vector<CoreGraphics::CGPixelRect> areas;
    if (!frame.isValid() || changed.empty())
        return areas;
    if (!pieces || pieces->size() != frame.size() || pieces->scale() != frame.scale())
        pieces = std::make_unique<CoreGraphics::CGContext>(frame.size(), frame.scale());
    const CGFloat reach = QuartzCore::CALayer::blurReach();
    const CGFloat scale = frame.scale();
    const CoreGraphics::CGPoint origin = window.bounds().origin;
    for (const auto& piece : piecesToDraw(std::move(changed), reach)) {
        const auto area = frame.pixelsUnder(piece.offsetBy(-origin.x, -origin.y));
        if (area.isEmpty())
            continue;
        const CGRect drawn =
            CGRect{area.x / scale, area.y / scale, area.width / scale, area.height / scale}.insetBy(-reach,
                                                                                                    -reach);
        pieces->clear(drawn);
        pieces->saveGState();
        pieces->clip(drawn);
        window.render(*pieces);
        pieces->restoreGState();
        frame.copyPixels(*pieces, area);
        areas.push_back(area);
    }
    return areas;
}

bool WindowPicture::writePng(const CoreGraphics::CGImage& image, const std::filesystem::path& file) {
    return CoreGraphics::CGImageWritePNG(image, file);
}

}  // namespace lvt
