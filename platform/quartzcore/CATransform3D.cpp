/*
 * Builds and combines 4 by 4 transforms that act on row vectors: the translation sits in the
 * fourth row, and in a product the left matrix applies first. The Make functions set just the
 * entries they need and rely on a new CATransform3D being the identity. Rotate, Scale and
 * Translate put their new step on the left, so it acts in the coordinates of the transform given.
 */
#include "quartzcore/CATransform3D.h"

#include <cmath>

namespace QuartzCore {

namespace {
using M = CGFloat[4][4];
// Walks the fields as one run from m11, so they must be declared row by row with nothing between;
// the thirteenth, m41, lands in m[3][0].
void toArray(const CATransform3D& t, M m) {
    const CGFloat* p = &t.m11;
    for (int i = 0; i < 16; ++i)
        m[i / 4][i % 4] = p[i];
}
CATransform3D fromArray(const M m) {
    CATransform3D t;
    CGFloat* p = &t.m11;
    for (int i = 0; i < 16; ++i)
        p[i] = m[i / 4][i % 4];
    return t;
}
}  // namespace

bool CATransform3D::isIdentity() const {
    return *this == CATransform3DIdentity;
}

bool operator==(const CATransform3D& a, const CATransform3D& b) {
    const CGFloat* p = &a.m11;
    const CGFloat* q = &b.m11;
    // Entries may differ by up to 1e-9, so rounding left by a product does not make two transforms
    // unequal.
    for (int i = 0; i < 16; ++i)
        if (std::abs(p[i] - q[i]) > 1e-9)
            return false;
    return true;
}

// Order matters: scaling by 2 and then moving by 10 gives m41 = 10, the other way round 20.
CATransform3D CATransform3DConcat(const CATransform3D& a, const CATransform3D& b) {
    M x, y, r;
    toArray(a, x);
    toArray(b, y);
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) {
            r[i][j] = 0;
            for (int k = 0; k < 4; ++k)
                r[i][j] += x[i][k] * y[k][j];
        }
    return fromArray(r);
}

CATransform3D CATransform3DMakeScale(CGFloat sx, CGFloat sy, CGFloat sz) {
    CATransform3D t;
    t.m11 = sx;
    t.m22 = sy;
    t.m33 = sz;
    return t;
}

CATransform3D CATransform3DMakeTranslation(CGFloat tx, CGFloat ty, CGFloat tz) {
    CATransform3D t;
    t.m41 = tx;
    t.m42 = ty;
    t.m43 = tz;
    return t;
}

CATransform3D CATransform3DMakeRotation(CGFloat angle, CGFloat x, CGFloat y, CGFloat z) {
    CGFloat len = std::sqrt(x * x + y * y + z * z);
    // An axis without length has no direction and would divide by zero below.
    if (len == 0)
        return CATransform3DIdentity;
    x /= len;
    y /= len;
    z /= len;
    CGFloat c = std::cos(angle), s = std::sin(angle), v = 1 - c;
    CATransform3D t;
    // A quarter turn about z gives m12 = 1 and m21 = -1, taking (1, 0) to (0, 1).
    t.m11 = x * x * v + c;
    t.m12 = x * y * v + z * s;
    t.m13 = x * z * v - y * s;
    t.m21 = y * x * v - z * s;
    t.m22 = y * y * v + c;
    t.m23 = y * z * v + x * s;
    t.m31 = z * x * v + y * s;
    t.m32 = z * y * v - x * s;
    t.m33 = z * z * v + c;
    return t;
}

CATransform3D CATransform3DRotate(const CATransform3D& t, CGFloat angle, CGFloat x, CGFloat y, CGFloat z) {
    if (x == 0 && y == 0 && z == 0)
        return t;
    return CATransform3DConcat(CATransform3DMakeRotation(angle, x, y, z), t);
}

CATransform3D CATransform3DScale(const CATransform3D& t, CGFloat sx, CGFloat sy, CGFloat sz) {
    return CATransform3DConcat(CATransform3DMakeScale(sx, sy, sz), t);
}

CATransform3D CATransform3DTranslate(const CATransform3D& t, CGFloat tx, CGFloat ty, CGFloat tz) {
    return CATransform3DConcat(CATransform3DMakeTranslation(tx, ty, tz), t);
}

// Fills the same six entries that a layer's placement reads back as an affine transform.
CATransform3D CATransform3DMakeAffineTransform(const CoreGraphics::CGAffineTransform& a) {
    CATransform3D t;
    t.m11 = a.a;
    t.m12 = a.b;
    t.m21 = a.c;
    t.m22 = a.d;
    t.m41 = a.tx;
    t.m42 = a.ty;
    return t;
}

}  // namespace QuartzCore
