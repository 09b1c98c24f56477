/*
 * Paints a switch from its on/off state and flips that state when a touch ends inside the bounds.
 * Both ways of changing the state ask for a redraw, but only the touch sends the value-changed
 * action, after the new state is stored, so a handler already reads the new value.
 */
#include "uikit/UISwitch.h"

#include "uikit/UIGraphics.h"

namespace UIKit {

void UISwitch::draw(const CGRect&) {
    CGContext* context = UIGraphicsGetCurrentContext();
    if (!context)
        return;
    using Kind = CoreGraphics::CGPathElement::Kind;
    // Half a point is left free on each side for the outline. For 51 x 31 points the track is 50 x
    // 30 with radius 15, and the thumb 26 across.
    const CGRect b = bounds().insetBy(0.5, 0.5);
    const CGFloat r = b.height() / 2;
    context->addPath({{{Kind::roundedRect, {}, b, r}}});
    if (on_) {
        context->setFillColor(onTintColor.value_or(UIColor::systemGreen()).cgColor());
        context->fillPath();
    } else {
        context->setFillColor(UIColor::white(0.92).cgColor());
        context->fillPath();
        // Filling uses up the current path, so the outline needs it added again.
        context->addPath({{{Kind::roundedRect, {}, b, r}}});
        context->setStrokeColor(UIColor::white(0.85).cgColor());
        context->setLineWidth(1);
        context->strokePath();
    }
    const CGFloat d = b.height() - 4;
    const CGRect thumb{on_ ? b.maxX() - 2 - d : b.minX() + 2, b.minY() + 2, d, d};
    context->setFillColor(UIColor::white(0, 0.15).cgColor());
    context->fillEllipse(thumb.offsetBy(0, 1));
    context->setFillColor(thumbTintColor.value_or(UIColor::white()).cgColor());
    context->fillEllipse(thumb);
}

void UISwitch::setOn(bool on, bool) {
    if (on == on_)
        return;
    on_ = on;
    setNeedsDisplay();
}

void UISwitch::endTracking(const UITouch* touch, const UIEvent* event) {
    UIControl::endTracking(touch, event);
    if (!touch || !bounds().contains(touch->location(selfAs<UIView>())))
        return;
    on_ = !on_;
    setNeedsDisplay();
    sendActions(UIControlEventValueChanged, event);
}

}  // namespace UIKit
