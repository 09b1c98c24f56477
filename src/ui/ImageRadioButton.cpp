#include "ui/ImageRadioButton.h"

#include <algorithm>

#include "coregraphics/CGContext.h"
#include "uikit/UIImage.h"
#include "uikit/UIScreen.h"

namespace lvt {

using namespace UIKit;

void ImageRadioButton::setRadioImage(const std::shared_ptr<UIImage>& image) {
    if (!image)
        return;
    if (!_imageView) {
        const CGSize size = image->size();
        _imageView = make<UIImageView>(image);
        _imageView->setFrame({0, bounds().size.height / 2 - size.height / 2, size.width, size.height});
        addSubview(_imageView);
        _imageView->layer()->setCornerRadius(
            cornerRadiusOfImage.value_or(std::min(size.width, size.height) / 2));
        _imageView->setClipsToBounds(true);
        titleEdgeInsets.left = _imageView->frame().size.width + 10;
    }
    _imageView->setImage(image);
    _imageView->layer()->setContentsScale(UIScreen::main().scale());
    contentHorizontalAlignment = UIControlContentHorizontalAlignment::left;
    contentVerticalAlignment = UIControlContentVerticalAlignment::center;
}

void ImageRadioButtonsController::select(ImageRadioButton& sender) {
    selectedIndex = sender.tag();
    updateButtons();
    if (auto d = delegate.lock())
        d->didSelectButton(sender);
    updateButtons();
}

CoreGraphics::CGColor ImageRadioButtonsController::gradientColour(CGPoint p) const {
    // Linear from the start point to the end point, continuing past the end; nothing before the start.
    const CGFloat dx = endPointOfGradColor.x - startPointOfGradColor.x;
    const CGFloat dy = endPointOfGradColor.y - startPointOfGradColor.y;
    const CGFloat length = dx * dx + dy * dy;
    const CGFloat t =
        length > 0 ? ((p.x - startPointOfGradColor.x) * dx + (p.y - startPointOfGradColor.y) * dy) / length
                   : 1;
    if (t < 0)
        return UIColor::clear().cgColor();
    const CGFloat k = std::min<CGFloat>(t, 1);
    const auto a = startGradColorForSelected.cgColor(), b = endGradColorForSelected.cgColor();
    return {a.red + (b.red - a.red) * k, a.green + (b.green - a.green) * k, a.blue + (b.blue - a.blue) * k,
            a.alpha + (b.alpha - a.alpha) * k};
}

void ImageRadioButtonsController::updateButtons() {
    const CGFloat s = radioSize;
    const CGRect square{0, 0, s, s};
    for (const auto& button : radioButtons) {
        CoreGraphics::CGContext context({s, s}, UIScreen::main().scale());
        if (button->tag() == selectedIndex) {
            if (selectedImage && selectedImage->cgImage())
                context.draw(selectedImage->cgImage(), square);
            else
                context.shade(square, [this, s](CGPoint unit) {
                    return gradientColour({unit.x * s, unit.y * s});
                });
        } else if (standartImage && standartImage->cgImage()) {
            context.draw(standartImage->cgImage(), square);
        } else {
            // Always light grey; strokeColor takes no part.
            context.setStrokeColor(UIColor::white(2.0 / 3).cgColor());
            context.setLineWidth(0.5);
            const CGFloat r = s / 2 - 0.5;
            context.strokeEllipse({s / 2 - r, s / 2 - r, 2 * r, 2 * r});
        }
        button->setRadioImage(UIImage::fromCGImage(context.makeImage(), 1));
    }
}

}  // namespace lvt
