/*
 * Computes a path's bounds by joining the boxes of its elements.
 */
#include "coregraphics/CGPath.h"

namespace CoreGraphics {

CGRect CGPath::boundingBox() const {
    bool any = false;
    CGRect box;
    auto add = [&](const CGRect& r) {
        // The first element replaces the box; joining it to the initial zero box would pull in the
        // origin. A lone point (5, 5) gives (5, 5, 0, 0).
        box = any ? box.unionWith(r) : r.standardized();
        any = true;
    };
    for (const auto& e : elements) {
        switch (e.kind) {
            case CGPathElement::Kind::moveTo:
            case CGPathElement::Kind::lineTo:
                add({e.point.x, e.point.y, 0, 0});
                break;
            case CGPathElement::Kind::close:
                break;
            default:
                add(e.rect);
        }
    }
    return box;
}

}  // namespace CoreGraphics
