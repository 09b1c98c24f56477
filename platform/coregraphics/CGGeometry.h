#pragma once
// Points, sizes, rectangles and affine transforms. Rectangles contain their minimum edges and not their
// maximum ones (half-open), everywhere: hit tests, layout and containment checks all use this rule.

#include <algorithm>
#include <cmath>
#include <limits>
#include <ostream>
#include <string>

namespace CoreGraphics {

using CGFloat = double;

inline constexpr CGFloat CGFloatGreatestFiniteMagnitude = std::numeric_limits<CGFloat>::max();

struct CGPoint {
    CGFloat x = 0;
    CGFloat y = 0;
    static constexpr CGPoint zero() { return {}; }
    friend bool operator==(const CGPoint&, const CGPoint&) = default;
};

struct CGSize {
    CGFloat width = 0;
    CGFloat height = 0;
    static constexpr CGSize zero() { return {}; }
    friend bool operator==(const CGSize&, const CGSize&) = default;
};

struct CGVector {
    CGFloat dx = 0;
    CGFloat dy = 0;
    friend bool operator==(const CGVector&, const CGVector&) = default;
};

struct CGAffineTransform;

struct CGRect {
    CGPoint origin;
    CGSize size;

    constexpr CGRect() = default;
    constexpr CGRect(CGPoint o, CGSize s) : origin(o), size(s) {}
    constexpr CGRect(CGFloat x, CGFloat y, CGFloat w, CGFloat h) : origin{x, y}, size{w, h} {}
    static constexpr CGRect zero() { return {}; }

    CGFloat width() const { return std::abs(size.width); }
    CGFloat height() const { return std::abs(size.height); }
    CGFloat minX() const { return std::min(origin.x, origin.x + size.width); }
    CGFloat maxX() const { return std::max(origin.x, origin.x + size.width); }
    CGFloat midX() const { return origin.x + size.width / 2; }
    CGFloat minY() const { return std::min(origin.y, origin.y + size.height); }
    CGFloat maxY() const { return std::max(origin.y, origin.y + size.height); }
    CGFloat midY() const { return origin.y + size.height / 2; }
    CGPoint center() const { return {midX(), midY()}; }
    bool isEmpty() const { return size.width == 0 || size.height == 0; }

    // The same rectangle with a non-negative size.
    CGRect standardized() const { return {minX(), minY(), width(), height()}; }
    CGRect insetBy(CGFloat dx, CGFloat dy) const;
    CGRect offsetBy(CGFloat dx, CGFloat dy) const {
        return {origin.x + dx, origin.y + dy, size.width, size.height};
    }
    // Half-open: minX <= x < maxX and minY <= y < maxY.
    bool contains(CGPoint p) const { return p.x >= minX() && p.x < maxX() && p.y >= minY() && p.y < maxY(); }
    bool contains(const CGRect& r) const;
    bool intersects(const CGRect& r) const;
    // Zero when they do not meet.
    CGRect intersection(const CGRect& r) const;
    CGRect unionWith(const CGRect& r) const;
    // The bounding box of the transformed rectangle.
    CGRect applying(const CGAffineTransform& t) const;

    friend bool operator==(const CGRect&, const CGRect&) = default;
};

// [a b 0; c d 0; tx ty 1], row vectors: x' = a x + c y + tx, y' = b x + d y + ty.
struct CGAffineTransform {
    CGFloat a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;

    static constexpr CGAffineTransform identity() { return {}; }
    static CGAffineTransform makeScale(CGFloat sx, CGFloat sy) { return {sx, 0, 0, sy, 0, 0}; }
    static CGAffineTransform makeTranslation(CGFloat x, CGFloat y) { return {1, 0, 0, 1, x, y}; }
    static CGAffineTransform makeRotation(CGFloat angle);

    bool isIdentity() const { return *this == CGAffineTransform{}; }
    // `this` then `t`.
    CGAffineTransform concatenating(const CGAffineTransform& t) const;
    // Scale (or translation, rotation) applied before this transform.
    CGAffineTransform scaledBy(CGFloat sx, CGFloat sy) const {
        return makeScale(sx, sy).concatenating(*this);
    }
    CGAffineTransform translatedBy(CGFloat x, CGFloat y) const {
        return makeTranslation(x, y).concatenating(*this);
    }
    CGAffineTransform rotated(CGFloat angle) const { return makeRotation(angle).concatenating(*this); }
    // The identity when not invertible.
    CGAffineTransform inverted() const;

    CGPoint apply(CGPoint p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }

    friend bool operator==(const CGAffineTransform&, const CGAffineTransform&) = default;
};

std::string toString(CGPoint p);
std::string toString(CGSize s);
std::string toString(const CGRect& r);
std::ostream& operator<<(std::ostream& os, CGPoint p);
std::ostream& operator<<(std::ostream& os, CGSize s);
std::ostream& operator<<(std::ostream& os, const CGRect& r);

}  // namespace CoreGraphics
