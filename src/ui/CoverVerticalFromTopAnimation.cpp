/*
 * Starts the view at its final x with its bottom edge at zero.
 */
#include "ui/CoverVerticalFromTopAnimation.h"

namespace lvt {

UIKit::CGRect CoverVerticalFromTopAnimation::startFrame(const UIKit::CGRect&, const UIKit::CGRect& f) const {
    return {f.origin.x, -f.size.height, f.size.width, f.size.height};
}

}  // namespace lvt
