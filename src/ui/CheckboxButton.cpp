/*
 * Splits drawing into two passes: layoutLayers derives frames, line widths and paths from the
 * bounds, and colorLayers derives strokes and fills from on_ and the colours. A property setter
 * stores its value and reruns the one pass it affects. setupLayers runs both passes and attaches
 * the layers once, from didInit or, for a control made from a coder, from awakeFromNib. A finished
 * touch reaches the same path through endTracking and setOn.
 */
#include "ui/CheckboxButton.h"

#include <algorithm>

#include "uikit/UIEvent.h"

namespace lvt {

using namespace UIKit;
using CoreGraphics::CGPath;
using CoreGraphics::CGPathElement;

void CheckboxButton::didInit() {
    UIControl::didInit();
    // A decoded control waits for awakeFromNib, when the interface file's values are in place.
    if (!fromCoder_)
        setupLayers();
}

void CheckboxButton::awakeFromNib() {
    UIControl::awakeFromNib();
    setupLayers();
}

void CheckboxButton::setCheckLineWidth(CGFloat w) {
    checkLineWidth_ = w;
    layoutLayers();
}
void CheckboxButton::setCheckColor(const UIColor& c) {
    checkColor_ = c;
    colorLayers();
}
void CheckboxButton::setContainerLineWidth(CGFloat w) {
    containerLineWidth_ = w;
    layoutLayers();
}
void CheckboxButton::setContainerColor(const UIColor& c) {
    containerColor_ = c;
    colorLayers();
}
void CheckboxButton::setCircular(bool c) {
    circular_ = c;
    layoutLayers();
}
void CheckboxButton::setContainerFillsOnToggleOn(bool f) {
    containerFillsOnToggleOn_ = f;
    colorLayers();
}
void CheckboxButton::setOn(bool on) {
    on_ = on;
    colorLayers();
}

// The largest centred square, inset by half the line width because a stroke straddles its path.
// Bounds of 100 by 40 with a 2-point line give {31, 1, 38, 38}, so the stroke's outer edge just
// touches the top and bottom.
CGRect CheckboxButton::containerFrame() const {
    const CGFloat w = bounds().size.width, h = bounds().size.height;
    const CGFloat m = std::min(w, h), c = containerLineWidth_;
    const CGFloat x = (w > h ? (w - h) / 2 : 0) + c / 2;
    const CGFloat y = (w > h ? 0 : (h - w) / 2) + c / 2;
    return {x, y, m - c, m - c};
}

// Works on a 33-unit grid inside the container's stroke, so the mark scales with the box. A
// 37-point square with a 2-point line gives u = 1 and the points (9, 20), (16, 27) and (29, 12).
CGPath CheckboxButton::checkPath() const {
    const CGRect r = containerFrame().insetBy(containerLineWidth_ / 2, containerLineWidth_ / 2);
    const CGFloat u = r.size.width / 33;
    const CGFloat x = r.origin.x, y = r.origin.y;
    CGPath path;
    path.elements.push_back({CGPathElement::Kind::moveTo, {x + 7 * u, y + 18 * u}, {}, 0});
    path.elements.push_back({CGPathElement::Kind::lineTo, {x + 14 * u, y + 25 * u}, {}, 0});
    path.elements.push_back({CGPathElement::Kind::lineTo, {x + 27 * u, y + 10 * u}, {}, 0});
    return path;
}

void CheckboxButton::setupLayers() {
    if (setUp_)
        return;
    setUp_ = true;
    checkLayer_->setFillColor(UIColor::clear().cgColor());
    colorLayers();
    layoutLayers();
    // The container goes in first so that the check mark draws over its fill.
    layer()->addSublayer(containerLayer_);
    layer()->addSublayer(checkLayer_);
}

void CheckboxButton::layoutLayers() {
    containerLayer_->setFrame(bounds());
    containerLayer_->setLineWidth(containerLineWidth_);
    CGPath box;
    box.elements.push_back(
        {circular_ ? CGPathElement::Kind::ellipse : CGPathElement::Kind::rect, {}, containerFrame(), 0});
    containerLayer_->setPath(box);
    checkLayer_->setFrame(bounds());
    checkLayer_->setLineWidth(checkLineWidth_);
    checkLayer_->setPath(checkPath());
}

void CheckboxButton::colorLayers() {
    containerLayer_->setStrokeColor(containerColor_.cgColor());
    if (on_) {
        containerLayer_->setFillColor(
            (containerFillsOnToggleOn_ ? containerColor_ : UIColor::clear()).cgColor());
        checkLayer_->setStrokeColor(checkColor_.cgColor());
    } else {
        containerLayer_->setFillColor(UIColor::clear().cgColor());
        checkLayer_->setStrokeColor(UIColor::clear().cgColor());
    }
}

void CheckboxButton::layoutSubviews() {
    UIControl::layoutSubviews();
    layoutLayers();
}

bool CheckboxButton::continueTracking(const UITouch& touch, const UIEvent* event) {
    UIControl::continueTracking(touch, event);
    // Tracking goes on whatever the base answers, so endTracking can judge where the touch ends.
    return true;
}

void CheckboxButton::endTracking(const UITouch* touch, const UIEvent* event) {
    UIControl::endTracking(touch, event);
    if (!touch)
        return;
    const CGPoint p = touch->location(selfAs<UIView>());
    if (bounds().insetBy(-kTouchSlop, -kTouchSlop).contains(p)) {
        // The state changes before the event goes out, so handlers read the new value.
        setOn(!on_);
        sendActions(UIControlEventValueChanged, event);
    }
}

}  // namespace lvt
