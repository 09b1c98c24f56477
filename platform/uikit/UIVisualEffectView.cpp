/*
 * Shows a blur effect in two parts that must agree: setEffect gives the layer its backdrop blur
 * radius, and draw fills the bounds with the style's translucent tint.
 */
#include "uikit/UIVisualEffectView.h"

#include "uikit/UIGraphics.h"

namespace UIKit {

namespace {
constexpr CGFloat blurRadius = 20;
}  // namespace

void UIVisualEffectView::didInit() {
    UIView::didInit();
    // The effect equals the stored one, so no display is requested; the call sets the layer's
    // radius for an effect given to the constructor.
    setEffect(effect_);
}

void UIVisualEffectView::setEffect(std::shared_ptr<UIVisualEffect> effect) {
    if (effect != effect_)
        setNeedsDisplay();
    effect_ = std::move(effect);
    if (layer())
        layer()->setBackdropBlurRadius(std::dynamic_pointer_cast<UIBlurEffect>(effect_) ? blurRadius : 0);
}

void UIVisualEffectView::draw(const CGRect&) {
    CGContext* context = UIGraphicsGetCurrentContext();
    auto blur = std::dynamic_pointer_cast<UIBlurEffect>(effect_);
    if (!context || !blur)
        return;
    // Stays in force for regular and prominent, which reach the default case.
    UIColor tint = UIColor::white(1, 0.1);
    switch (blur->style()) {
        case UIBlurEffectStyle::extraLight:
            tint = UIColor::white(1, 0.7);
            break;
        case UIBlurEffectStyle::light:
            tint = UIColor::white(1, 0.4);
            break;
        case UIBlurEffectStyle::dark:
            tint = UIColor::white(0.1, 0.6);
            break;
        default:
            break;
    }
    context->setFillColor(tint.cgColor());
    context->fill(bounds());
}

}  // namespace UIKit
