/*
 * Turns a position kind into a centre point within a context frame, and compares positions.
 */
#include "ui/ModalCenterPosition.h"

namespace lvt {

std::optional<UIKit::CGPoint> ModalCenterPosition::centerPoint(const UIKit::CGRect& c) const {
    auto x = c.origin.x, y = c.origin.y, w = c.size.width, h = c.size.height;
    switch (kind_) {
        case Kind::custom:
            return point_;
        case Kind::customOrigin:
            // The stored point is a corner, and finding a centre from it would take the presented
            // view's size, which is not known here.
            return std::nullopt;
        case Kind::center:
            return UIKit::CGPoint{x + w * 0.5, y + h * 0.5};
        case Kind::topCenter:
            // In a frame at the origin, 400 x 800, this gives (200, 199), and bottomCenter gives
            // (200, 600).
            return UIKit::CGPoint{x + w * 0.5, y + h * 0.25 - 1};
        case Kind::bottomCenter:
            return UIKit::CGPoint{x + w * 0.5, y + h * 0.75};
    }
    return std::nullopt;
}

bool operator==(const ModalCenterPosition& a, const ModalCenterPosition& b) {
    if (a.kind_ != b.kind_)
        return false;
    // Only these two kinds carry a meaningful point.
    if (a.kind_ == ModalCenterPosition::Kind::custom || a.kind_ == ModalCenterPosition::Kind::customOrigin)
        return a.point_ == b.point_;
    return true;
}

}  // namespace lvt
