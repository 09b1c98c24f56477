/*
 * Runs a presentation or a dismissal as one view animation between an off-screen frame and the
 * final frame. animateTransition gathers the two controllers and their views into a context,
 * decides the direction, and passes that context through set-up, run and finish. The direction
 * swaps the two frames, so one start frame serves both ways.
 */
#include "ui/PresenterAnimation.h"

namespace lvt {

using UIKit::UITransitionContextKey;

double PresenterAnimation::transitionDuration(UIKit::UITransitionContext*) {
    return options.duration;
}

// Only y changes. With a container 800 high and a final height of 300, the view starts at y =
// 1100, a full view height below the container's bottom edge.
UIKit::CGRect PresenterAnimation::startFrame(const UIKit::CGRect& containerFrame,
                                             const UIKit::CGRect& finalFrame) const {
    UIKit::CGRect r = finalFrame;
    r.origin.y = containerFrame.size.height + finalFrame.size.height;
    return r;
}

UIKit::CGRect PresenterAnimation::startFrameOf(const PresenterTransitionContext& c) const {
    UIKit::CGRect container = c.containerView ? c.containerView->frame() : UIKit::CGRect{};
    return startFrame(container, c.finalFrame);
}

void PresenterAnimation::setUpAnimation(const PresenterTransitionContext& c) {
    if (!c.animatingView)
        return;
    c.animatingView->setFrame(c.isPresenting ? startFrameOf(c) : c.finalFrame);
}

void PresenterAnimation::runAnimation(const PresenterTransitionContext& c) {
    if (!c.animatingView)
        return;
    c.animatingView->setFrame(c.isPresenting ? c.finalFrame : startFrameOf(c));
}

void PresenterAnimation::finishAnimation(const PresenterTransitionContext&) {}

void PresenterAnimation::animateTransition(UIKit::UITransitionContext& transition) {
    PresenterTransitionContext c;
    c.containerView = transition.containerView();
    c.fromViewController = transition.viewController(UITransitionContextKey::from);
    c.toViewController = transition.viewController(UITransitionContextKey::to);
    c.fromView = transition.view(UITransitionContextKey::from);
    c.toView = transition.view(UITransitionContextKey::to);
    auto presentingOfTo = c.toViewController ? c.toViewController->presentingViewController() : nullptr;
    // When presenting, the incoming screen's presenter is the outgoing screen. When dismissing,
    // the incoming screen is the one underneath, so the test fails and the outgoing view is the
    // one that moves.
    c.isPresenting = presentingOfTo == c.fromViewController;
    c.animatingViewController = c.isPresenting ? c.toViewController : c.fromViewController;
    c.animatingView = c.isPresenting ? c.toView : c.fromView;
    c.initialFrame = transition.initialFrame(c.animatingViewController);
    c.finalFrame = transition.finalFrame(c.animatingViewController);

    // The incoming view must be in the container before it can be animated there.
    if (c.isPresenting && c.toView && c.containerView)
        c.containerView->addSubview(c.toView);

    // The transition context lives until it is completed, which only this completion does.
    auto* ctx = &transition;
    // The blocks hold a strong reference, so this object lives until the completion has run.
    auto self = shared_from_this();
    auto completion = [self, c, ctx](bool) {
        self->finishAnimation(c);
        // A cancelled transition is reported as not completed.
        ctx->completeTransition(!ctx->transitionWasCancelled());
    };
    // Runs outside the animation block, so the view jumps to its starting frame and only the move
    // away from it is animated.
    setUpAnimation(c);
    if (options.kind == AnimationOptions::Kind::spring)
        UIKit::UIView::animateWithSpring(
            options.duration, options.delay, options.damping, options.velocity, 0,
            [self, c] { self->runAnimation(c); }, completion);
    else
        UIKit::UIView::animate(
            options.duration, [self, c] { self->runAnimation(c); }, completion);
}

}  // namespace lvt
