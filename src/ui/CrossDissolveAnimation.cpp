/*
 * Sets the starting alpha, then the target alpha, according to isPresenting; a missing view is
 * skipped.
 */
#include "ui/CrossDissolveAnimation.h"

namespace lvt {

void CrossDissolveAnimation::setUpAnimation(const PresenterTransitionContext& c) {
    if (c.animatingView)
        c.animatingView->setAlpha(c.isPresenting ? 0 : 1);
}

void CrossDissolveAnimation::runAnimation(const PresenterTransitionContext& c) {
    if (c.animatingView)
        c.animatingView->setAlpha(c.isPresenting ? 1 : 0);
}

// A dismissed view ends at alpha 0 and would stay invisible if shown again.
void CrossDissolveAnimation::finishAnimation(const PresenterTransitionContext& c) {
    if (c.animatingView)
        c.animatingView->setAlpha(1);
}

}  // namespace lvt
