/*
 * Shows one bitmap inside a view, placed and scaled by the content mode. Setting a different image
 * marks the view for redrawing; draw then picks the normal or highlighted image, asks imageRect
 * where it goes, and either draws the bitmap there or fills its shape with the tint colour.
 * drawnRect takes the same two steps, so the area it reports includes the place draw uses. Sizes
 * and rectangles are in points.
 */
#include "uikit/UIImageView.h"

#include <algorithm>
#include <cmath>

#include "uikit/UIGraphics.h"

namespace UIKit {

// UIView is initialised before image_, so the size is read before the pointer is moved from.
UIImageView::UIImageView(std::shared_ptr<UIImage> image)
    : UIView(image ? CGRect{{0, 0}, image->size()} : CGRect{}), image_(std::move(image)) {}

void UIImageView::didInit() {
    UIView::didInit();
    setUserInteractionEnabled(false);
}

void UIImageView::setImage(std::shared_ptr<UIImage> image) {
    if (image == image_)
        return;
    image_ = std::move(image);
    setNeedsDisplay();
}

CGSize UIImageView::intrinsicContentSize() const {
    if (!image_)
        return {UIViewNoIntrinsicMetric, UIViewNoIntrinsicMetric};
    return image_->size();
}

CGRect UIImageView::imageRect(CGSize image, const CGRect& b, UIViewContentMode mode) {
    // The negated comparisons refuse a NaN size along with zero and negative ones; draw takes the
    // empty rectangle as nothing to draw.
    if (!(image.width > 0) || !(image.height > 0))
        return {};
    const CGFloat w = image.width, h = image.height;
    switch (mode) {
        case UIViewContentMode::scaleToFill:
        case UIViewContentMode::redraw:
            return b;
        case UIViewContentMode::scaleAspectFit:
        case UIViewContentMode::scaleAspectFill: {
            const CGFloat sx = b.size.width / w, sy = b.size.height / h;
            // The smaller ratio keeps the whole image inside, the larger leaves no gap. A 100 x 50
            // image in 200 x 200 bounds has ratios 2 and 4: fit gives 200 x 100 at (0, 50), fill
            // gives 400 x 200 at (-100, 0).
            const CGFloat k = mode == UIViewContentMode::scaleAspectFit ? std::min(sx, sy) : std::max(sx, sy);
            return {b.midX() - w * k / 2, b.midY() - h * k / 2, w * k, h * k};
        }
        default:
            break;
    }
    // The remaining modes keep the image's own size. It starts centred, then one switch settles y
    // and the next x, so a corner mode moves it on both axes and an edge mode on one.
    CGFloat x = b.midX() - w / 2, y = b.midY() - h / 2;
    switch (mode) {
        case UIViewContentMode::top:
        case UIViewContentMode::topLeft:
        case UIViewContentMode::topRight:
            y = b.minY();
            break;
        case UIViewContentMode::bottom:
        case UIViewContentMode::bottomLeft:
        case UIViewContentMode::bottomRight:
            y = b.maxY() - h;
            break;
        default:
            break;
    }
    switch (mode) {
        case UIViewContentMode::left:
        case UIViewContentMode::topLeft:
        case UIViewContentMode::bottomLeft:
            x = b.minX();
            break;
        case UIViewContentMode::right:
        case UIViewContentMode::topRight:
        case UIViewContentMode::bottomRight:
            x = b.maxX() - w;
            break;
        default:
            break;
    }
    return {x, y, w, h};
}

const std::shared_ptr<UIImage>& UIImageView::shownImage() const {
    return isHighlighted && highlightedImage ? highlightedImage.get() : image_;
}

CGRect UIImageView::drawnRect() const {
    const auto& shown = shownImage();
    if (!shown)
        return bounds();
    const CGRect rect = imageRect(shown->size(), bounds(), contentMode());
    return rect.isEmpty() ? bounds() : bounds().unionWith(rect);
}

void UIImageView::draw(const CGRect&) {
    CGContext* context = UIGraphicsGetCurrentContext();
    const auto& shown = shownImage();
    if (!context || !shown || !shown->cgImage())
        return;
    const CGRect rect = imageRect(shown->size(), bounds(), contentMode());
    if (rect.isEmpty())
        return;
    if (shown->renderingMode() == UIImageRenderingMode::alwaysTemplate) {
        // The picture's alpha filled with the tint colour.
        context->saveGState();
        // The clip and the fill colour last until the state is restored, hence the save and
        // restore around them.
        context->clip(rect, shown->cgImage());
        context->setFillColor(tintColor().value_or(UIColor::systemBlue()).cgColor());
        context->fill(rect);
        context->restoreGState();
        return;
    }
    context->draw(shown->cgImage(), rect);
}

std::optional<std::string> UIImageView::dumpText() const {
    if (image_ && !image_->name().empty())
        return "image " + image_->name();
    return std::nullopt;
}

}  // namespace UIKit
