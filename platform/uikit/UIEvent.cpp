/*
 * Records a touch's moves in window coordinates and converts them only when asked, so a location
 * reflects the view's geometry at the time of the call.
 */
#include "uikit/UIEvent.h"

#include "uikit/UIView.h"

namespace UIKit {

CGPoint UITouch::location(const std::shared_ptr<UIView>& view) const {
    return view ? view->convertPointFrom(location_, nullptr) : location_;
}

CGPoint UITouch::previousLocation(const std::shared_ptr<UIView>& view) const {
    return view ? view->convertPointFrom(previous_, nullptr) : previous_;
}

void UITouch::moveTo(CGPoint windowLocation, double timestamp) {
    // Must come before the overwrite below.
    previous_ = location_;
    location_ = windowLocation;
    timestamp_ = timestamp;
}

}  // namespace UIKit
