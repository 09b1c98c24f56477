/*
 * Starts the view beyond both container edges that meet at the chosen corner.
 */
#include "ui/CoverFromCornerAnimation.h"

namespace lvt {

UIKit::CGRect CoverFromCornerAnimation::startFrame(const UIKit::CGRect& c, const UIKit::CGRect& f) const {
    bool left = corner == Corner::topLeft || corner == Corner::bottomLeft;
    bool top = corner == Corner::topLeft || corner == Corner::topRight;
    // For a 320-point container and a 200-point view, x is -200 or 520.
    UIKit::CGFloat x = left ? -f.size.width : c.size.width + f.size.width;
    UIKit::CGFloat y = top ? -f.size.height : c.size.height + f.size.height;
    return {x, y, f.size.width, f.size.height};
}

}  // namespace lvt
