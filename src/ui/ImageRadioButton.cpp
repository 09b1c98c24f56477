/*
 * Draws the radio images of a button group and shows them in the buttons. A tap goes to select,
 * which records the sender's tag and redraws the group; updateButtons renders one image per button
 * and hands it to setRadioImage. Selection is matched by tag alone, so tags should be unique
 * within a group.
 */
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
    // Only the first image creates the view and fixes its frame, corner radius and title inset.
    // Later calls just swap the picture, so cornerRadiusOfImage has to be set before the first
    // one.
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
    // Redrawn before the delegate is told, so it sees the new selection, and again afterwards to
    // pick up changes it makes to the selection or the images.
    updateButtons();
    if (auto d = delegate.lock())
        d->didSelectButton(sender);
    updateButtons();
}

void ImageRadioButtonsController::updateButtons() {
    const CGFloat s = radioSize;
    const CGRect square{0, 0, s, s};
    for (const auto& button : radioButtons) {
        // A fresh context for each button, so nothing drawn for one shows up in the next.
        CoreGraphics::CGContext context({s, s}, UIScreen::main().scale());
        if (button->tag() == selectedIndex) {
            // Without a usable selectedImage the gradient fills the whole square; by default the
            // image view's corner radius, half the side, makes it round.
            if (selectedImage && selectedImage->cgImage())
                context.draw(selectedImage->cgImage(), square);
            else
                context.drawLinearGradient(
                    {{startGradColorForSelected.cgColor(), endGradColorForSelected.cgColor()}, {}},
                    startPointOfGradColor, endPointOfGradColor,
                    CoreGraphics::kCGGradientDrawsAfterEndLocation);
        } else if (standartImage && standartImage->cgImage()) {
            context.draw(standartImage->cgImage(), square);
        } else {
            // Always light grey; strokeColor takes no part.
            context.setStrokeColor(UIColor::white(2.0 / 3).cgColor());
            context.setLineWidth(0.5);
            // Half a point in from the edge keeps the whole stroke inside the image: at size 20
            // the radius is 9.5, and the 0.5-wide line reaches 9.75 from the centre.
            const CGFloat r = s / 2 - 0.5;
            context.strokeEllipse({s / 2 - r, s / 2 - r, 2 * r, 2 * r});
        }
        button->setRadioImage(UIImage::fromCGImage(context.makeImage(), 1));
    }
}

}  // namespace lvt
