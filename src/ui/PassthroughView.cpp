/*
 * Redirects a touch only when this view itself is the hit; a touch on one of its subviews is
 * returned as usual.
 */
#include "ui/PassthroughView.h"

namespace lvt {

std::shared_ptr<UIKit::UIView> PassthroughView::hitTest(UIKit::CGPoint point, const UIKit::UIEvent* event) {
    auto hit = UIKit::UIView::hitTest(point, event);
    if (hit.get() != this || !shouldPassthrough)
        return hit;
    // With no views listed, this view keeps the touch.
    if (passthroughViews.empty())
        return hit;
    for (const auto& view : passthroughViews) {
        if (!view)
            continue;
        // hitTest expects the point in the receiver's own coordinates.
        auto local = convertPointTo(point, view);
        if (auto found = view->hitTest(local, event))
            return found;
    }
    return nullptr;
}

}  // namespace lvt
