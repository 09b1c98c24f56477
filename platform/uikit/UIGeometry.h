#pragma once
// The geometry vocabulary of the UI layer: the Core Graphics value types under their UIKit names, and
// edge insets.

#include "coregraphics/CGGeometry.h"

namespace UIKit {

using CoreGraphics::CGAffineTransform;
using CoreGraphics::CGFloat;
using CoreGraphics::CGFloatGreatestFiniteMagnitude;
using CoreGraphics::CGPoint;
using CoreGraphics::CGRect;
using CoreGraphics::CGSize;
using CoreGraphics::CGVector;

struct UIEdgeInsets {
    CGFloat top = 0, left = 0, bottom = 0, right = 0;
    static constexpr UIEdgeInsets zero() { return {}; }
    friend bool operator==(const UIEdgeInsets&, const UIEdgeInsets&) = default;
};

inline CGRect UIEdgeInsetsInsetRect(const CGRect& r, const UIEdgeInsets& i) {
    return {r.origin.x + i.left, r.origin.y + i.top, r.size.width - i.left - i.right,
            r.size.height - i.top - i.bottom};
}

}  // namespace UIKit
