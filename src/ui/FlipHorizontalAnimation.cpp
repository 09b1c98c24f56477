/*
 * Chains two 0.6-second linear animations: the outgoing view turns a quarter about the vertical
 * axis, and its completion starts the incoming view's turn. Either view may be missing.
 */
#include "ui/FlipHorizontalAnimation.h"

#include <numbers>

#include "quartzcore/CATransform3D.h"

namespace lvt {

using namespace QuartzCore;

void FlipHorizontalAnimation::runAnimation(const PresenterTransitionContext& c) {
    // Raises both layers in front of their siblings while they turn out of the plane.
    if (c.fromView)
        c.fromView->layer()->setZPosition(999);
    if (c.toView)
        c.toView->layer()->setZPosition(999);
    CATransform3D perspective = CATransform3DIdentity;
    // A non-zero m34 adds perspective, so the turning view appears to have depth.
    perspective.m34 = -0.003;
    const double quarter = std::numbers::pi / 2;
    CATransform3D outgoing = CATransform3DRotate(perspective, quarter, 0, -1, 0);
    CATransform3D incoming = CATransform3DRotate(perspective, quarter, 0, 1, 0);
    // The incoming view starts edge-on, so it stays out of sight during the first half.
    if (c.toView)
        c.toView->layer()->setTransform(incoming);
    auto from = c.fromView, to = c.toView;
    UIKit::UIView::animate(
        0.6, 0, UIKit::UIViewAnimationOptionCurveLinear,
        [from, outgoing] {
            if (from)
                from->layer()->setTransform(outgoing);
        },
        [to, quarter](bool) {
            UIKit::UIView::animate(0.6, 0, UIKit::UIViewAnimationOptionCurveLinear, [to, quarter] {
                if (to)
                    to->layer()->setTransform(CATransform3DRotate(CATransform3DIdentity, quarter, 0, 0, 0));
            });
        });
}

}  // namespace lvt
