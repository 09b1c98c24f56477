/*
 * Rectangle and affine transform arithmetic, with text forms for printing. The rectangle
 * operations work on minimum and maximum edges, so a negative width or height is accepted and
 * results come out with a non-negative size. Transforms follow the row-vector layout, which fixes
 * the order of the products below.
 */
#include "coregraphics/CGGeometry.h"

#include <algorithm>
#include <cstdio>

namespace CoreGraphics {

// Negative insets grow the rectangle. An inset past the middle gives the zero rectangle: width 10
// inset by 6 would be -2.
CGRect CGRect::insetBy(CGFloat dx, CGFloat dy) const {
    CGRect r = standardized();
    r.origin.x += dx;
    r.origin.y += dy;
    r.size.width -= 2 * dx;
    r.size.height -= 2 * dy;
    if (r.size.width < 0 || r.size.height < 0)
        return {};
    return r;
}

bool CGRect::contains(const CGRect& r) const {
    return r.minX() >= minX() && r.maxX() <= maxX() && r.minY() >= minY() && r.maxY() <= maxY();
}

// Strict comparisons: rectangles that only share an edge, such as x 0 to 10 and x 10 to 15, do not
// intersect.
bool CGRect::intersects(const CGRect& r) const {
    return r.minX() < maxX() && minX() < r.maxX() && r.minY() < maxY() && minY() < r.maxY();
}

CGRect CGRect::intersection(const CGRect& r) const {
    if (!intersects(r))
        return {};
    CGFloat x0 = std::max(minX(), r.minX()), y0 = std::max(minY(), r.minY());
    CGFloat x1 = std::min(maxX(), r.maxX()), y1 = std::min(maxY(), r.maxY());
    return {x0, y0, x1 - x0, y1 - y0};
}

// An empty rectangle still counts: the zero rectangle joined with (5, 5, 1, 1) gives (0, 0, 6, 6).
CGRect CGRect::unionWith(const CGRect& r) const {
    CGFloat x0 = std::min(minX(), r.minX()), y0 = std::min(minY(), r.minY());
    CGFloat x1 = std::max(maxX(), r.maxX()), y1 = std::max(maxY(), r.maxY());
    return {x0, y0, x1 - x0, y1 - y0};
}

// All four corners are needed, since under rotation or skew any of them can become an extreme.
CGRect CGRect::applying(const CGAffineTransform& t) const {
    CGPoint corners[4] = {t.apply({minX(), minY()}), t.apply({maxX(), minY()}), t.apply({minX(), maxY()}),
                          t.apply({maxX(), maxY()})};
    CGFloat x0 = corners[0].x, x1 = corners[0].x, y0 = corners[0].y, y1 = corners[0].y;
    for (const auto& c : corners) {
        x0 = std::min(x0, c.x);
        x1 = std::max(x1, c.x);
        y0 = std::min(y0, c.y);
        y1 = std::max(y1, c.y);
    }
    return {x0, y0, x1 - x0, y1 - y0};
}

CGAffineTransform CGAffineTransform::makeRotation(CGFloat angle) {
    CGFloat c = std::cos(angle), s = std::sin(angle);
    return {c, s, -s, c, 0, 0};
}

// The matrix product this x t, so order matters: scaling by 2 then moving by 10 gives tx = 10, the
// reverse gives tx = 20.
CGAffineTransform CGAffineTransform::concatenating(const CGAffineTransform& t) const {
    return {a * t.a + b * t.c, a * t.b + b * t.d,          c * t.a + d * t.c,
            c * t.b + d * t.d, tx * t.a + ty * t.c + t.tx, tx * t.b + ty * t.d + t.ty};
}

// For scale 2 and tx = 10, det is 4, the new scale 2 / 4 = 0.5 and the new tx -20 / 4 = -5, so 16
// maps back to 3.
CGAffineTransform CGAffineTransform::inverted() const {
    CGFloat det = a * d - b * c;
    if (det == 0)
        return {};
    return {d / det, -b / det, -c / det, a / det, (c * ty - d * tx) / det, (b * tx - a * ty) / det};
}

namespace {
std::string num(CGFloat v) {
    // %g keeps six significant digits, so unequal values can print alike.
    char buf[32];
    std::snprintf(buf, sizeof buf, "%g", v);
    return buf;
}
}  // namespace

std::string toString(CGPoint p) {
    return "(" + num(p.x) + ", " + num(p.y) + ")";
}
std::string toString(CGSize s) {
    return "(" + num(s.width) + " x " + num(s.height) + ")";
}
std::string toString(const CGRect& r) {
    return "(" + num(r.origin.x) + ", " + num(r.origin.y) + ", " + num(r.size.width) + ", " +
           num(r.size.height) + ")";
}
std::ostream& operator<<(std::ostream& os, CGPoint p) {
    return os << toString(p);
}
std::ostream& operator<<(std::ostream& os, CGSize s) {
    return os << toString(s);
}
std::ostream& operator<<(std::ostream& os, const CGRect& r) {
    return os << toString(r);
}

}  // namespace CoreGraphics
