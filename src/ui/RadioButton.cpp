/*
 * Draws the button as two shape layers added to its own layer, a stroked ring and a filled dot.
 * Shape and colour are updated separately: layoutLayers derives frames, line widths and paths from
 * the bounds, the line width and the gap, while updateSelection changes only the dot's fill.
 * setupLayers sets no paths, so nothing is drawn until a layout pass or a change of line width or
 * gap.
 */
#include "ui/RadioButton.h"

#include <algorithm>

namespace lvt {

using namespace UIKit;
using CoreGraphics::CGPath;
using CoreGraphics::CGPathElement;

void RadioButton::didInit() {
    UIButton::didInit();
    setupLayers();
}

void RadioButton::setOuterCircleColor(const UIColor& c) {
    outerCircleColor_ = c;
    outerCircleLayer_->setStrokeColor(c.cgColor());
}
void RadioButton::setInnerCircleCircleColor(const UIColor& c) {
    innerCircleCircleColor_ = c;
    updateSelection();
}
void RadioButton::setOuterCircleLineWidth(CGFloat w) {
    outerCircleLineWidth_ = w;
    layoutLayers();
}
void RadioButton::setInnerCircleGap(CGFloat g) {
    innerCircleGap_ = g;
    layoutLayers();
}

// A stroke straddles its path, so the square is inset by half the line width to stay within the
// bounds. Bounds of 40 by 20 with a line of 3 give r = 8.5 and a square of side 17 at (11.5, 1.5),
// centred along the longer side.
CGRect RadioButton::outerCircleFrame() const {
    const CGFloat w = bounds().size.width, h = bounds().size.height;
    const CGFloat m = std::min(w, h), l = outerCircleLineWidth_;
    const CGFloat r = (m - l) / 2;
    return {w > h ? w / 2 - r : l / 2, w > h ? l / 2 : h / 2 - r, 2 * r, 2 * r};
}

void RadioButton::setupLayers() {
    for (const auto& l : {outerCircleLayer_, innerCircleLayer_}) {
        l->setFrame(bounds());
        l->setLineWidth(outerCircleLineWidth_);
        l->setFillColor(UIColor::clear().cgColor());
    }
    outerCircleLayer_->setStrokeColor(outerCircleColor_.cgColor());
    innerCircleLayer_->setStrokeColor(UIColor::clear().cgColor());
    layer()->addSublayer(outerCircleLayer_);
    layer()->addSublayer(innerCircleLayer_);
    updateSelection();
}

void RadioButton::layoutLayers() {
    const CGFloat l = outerCircleLineWidth_;
    const CGFloat radius = (std::min(bounds().size.width, bounds().size.height) - l) / 2;
    const CGRect ring = outerCircleFrame();
    const CGFloat inset = innerCircleGap_ + l / 2;
    const CGRect dot = ring.insetBy(inset, inset);
    for (const auto& layer : {outerCircleLayer_, innerCircleLayer_}) {
        layer->setFrame(bounds());
        layer->setLineWidth(l);
    }
    outerCircleLayer_->setPath(CGPath{{{CGPathElement::Kind::roundedRect, {}, ring, radius}}});
    // A corner radius larger than half the side is capped, so the dot stays a circle.
    const CGFloat dotRadius = std::min(radius, std::min(dot.size.width, dot.size.height) / 2);
    innerCircleLayer_->setPath(CGPath{{{CGPathElement::Kind::roundedRect, {}, dot, dotRadius}}});
}

void RadioButton::updateSelection() {
    // An unselected dot keeps its path and is only filled with clear, so selecting it needs no
    // layout.
    innerCircleLayer_->setFillColor((isSelected() ? innerCircleCircleColor_ : UIColor::clear()).cgColor());
}

void RadioButton::setSelected(bool s) {
    // The base class takes the new state first, because updateSelection reads it back through
    // isSelected().
    UIButton::setSelected(s);
    updateSelection();
}

void RadioButton::layoutSubviews() {
    UIButton::layoutSubviews();
    layoutLayers();
}

}  // namespace lvt
