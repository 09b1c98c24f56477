/*
 * Picks the starting x by side and keeps the final y, so the path is level.
 */
#include "ui/CoverHorizontalAnimation.h"

namespace lvt {

UIKit::CGRect CoverHorizontalAnimation::startFrame(const UIKit::CGRect& c, const UIKit::CGRect& f) const {
    UIKit::CGFloat x = fromRight ? c.size.width + f.size.width : -f.size.width;
    return {x, f.origin.y, f.size.width, f.size.height};
}

}  // namespace lvt
