/*
 * Collects path elements and hands them to the current graphics context to be stroked or filled.
 * Rectangles, ovals and rounded rectangles are each stored as one element rather than as lines and
 * curves. Without a current context, drawing does nothing.
 */
#include "uikit/UIBezierPath.h"

#include <algorithm>

#include "uikit/UIGraphics.h"

namespace UIKit {

using Kind = CoreGraphics::CGPathElement::Kind;

std::shared_ptr<UIBezierPath> UIBezierPath::withRect(const CGRect& rect) {
    auto p = std::make_shared<UIBezierPath>();
    p->path_.elements.push_back({Kind::rect, {}, rect.standardized(), 0});
    return p;
}

std::shared_ptr<UIBezierPath> UIBezierPath::withOvalIn(const CGRect& rect) {
    auto p = std::make_shared<UIBezierPath>();
    p->path_.elements.push_back({Kind::ellipse, {}, rect.standardized(), 0});
    return p;
}

std::shared_ptr<UIBezierPath> UIBezierPath::withRoundedRect(const CGRect& rect, CGFloat cornerRadius) {
    auto p = std::make_shared<UIBezierPath>();
    CGRect r = rect.standardized();
    // The radius is at most half the shorter side: 50 on a 100 by 20 rectangle becomes 10, and a
    // negative one becomes 0. Standardizing first matters, as a negative size would put the upper
    // limit below the lower.
    CGFloat radius = std::clamp(cornerRadius, 0.0, std::min(r.width(), r.height()) / 2);
    p->path_.elements.push_back({Kind::roundedRect, {}, r, radius});
    return p;
}

void UIBezierPath::moveTo(CGPoint pt) {
    path_.elements.push_back({Kind::moveTo, pt, {}, 0});
}
void UIBezierPath::addLineTo(CGPoint pt) {
    path_.elements.push_back({Kind::lineTo, pt, {}, 0});
}
void UIBezierPath::close() {
    path_.elements.push_back({Kind::close, {}, {}, 0});
}

void UIBezierPath::stroke() const {
    if (auto* ctx = UIGraphicsGetCurrentContext()) {
        // The width is set on the context and is not restored afterwards.
        ctx->setLineWidth(lineWidth);
        ctx->addPath(path_);
        ctx->strokePath();
    }
}

void UIBezierPath::fill() const {
    if (auto* ctx = UIGraphicsGetCurrentContext()) {
        ctx->addPath(path_);
        ctx->fillPath();
    }
}

}  // namespace UIKit
