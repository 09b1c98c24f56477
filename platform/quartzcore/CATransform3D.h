#pragma once
// 4 x 4 transforms (row vectors, as the platform writes them). Equality within a small tolerance.

#include "coregraphics/CGGeometry.h"

namespace QuartzCore {

using CoreGraphics::CGFloat;

struct CATransform3D {
    CGFloat m11 = 1, m12 = 0, m13 = 0, m14 = 0;
    CGFloat m21 = 0, m22 = 1, m23 = 0, m24 = 0;
    CGFloat m31 = 0, m32 = 0, m33 = 1, m34 = 0;
    CGFloat m41 = 0, m42 = 0, m43 = 0, m44 = 1;

    bool isIdentity() const;
    // Within 1e-9 per element.
    friend bool operator==(const CATransform3D& a, const CATransform3D& b);
};

inline constexpr CATransform3D CATransform3DIdentity{};

// a then b.
CATransform3D CATransform3DConcat(const CATransform3D& a, const CATransform3D& b);
CATransform3D CATransform3DMakeScale(CGFloat sx, CGFloat sy, CGFloat sz);
CATransform3D CATransform3DMakeTranslation(CGFloat tx, CGFloat ty, CGFloat tz);
CATransform3D CATransform3DMakeRotation(CGFloat angle, CGFloat x, CGFloat y, CGFloat z);
// Rotation about (x, y, z) applied before t. A zero axis leaves t unchanged.
CATransform3D CATransform3DRotate(const CATransform3D& t, CGFloat angle, CGFloat x, CGFloat y, CGFloat z);
CATransform3D CATransform3DScale(const CATransform3D& t, CGFloat sx, CGFloat sy, CGFloat sz);
CATransform3D CATransform3DTranslate(const CATransform3D& t, CGFloat tx, CGFloat ty, CGFloat tz);
CATransform3D CATransform3DMakeAffineTransform(const CoreGraphics::CGAffineTransform& t);

}  // namespace QuartzCore
