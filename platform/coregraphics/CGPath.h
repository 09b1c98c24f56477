#pragma once
// A path as an inspectable list of elements.

#include <vector>

#include "coregraphics/CGGeometry.h"

namespace CoreGraphics {

struct CGPathElement {
    enum class Kind { moveTo, lineTo, rect, ellipse, roundedRect, close };
    Kind kind;
    CGPoint point;   // moveTo, lineTo
    CGRect rect;     // rect, ellipse, roundedRect
    CGFloat radius;  // roundedRect
    friend bool operator==(const CGPathElement&, const CGPathElement&) = default;
};

struct CGPath {
    std::vector<CGPathElement> elements;
    bool isEmpty() const { return elements.empty(); }
    // The box around every point and shape of the path.
    CGRect boundingBox() const;
    friend bool operator==(const CGPath&, const CGPath&) = default;
};

}  // namespace CoreGraphics
