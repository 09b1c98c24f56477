/*
 * Turns a set of presentation options into a custom modal presentation. presentViewController
 * installs the presenter as the presented screen's transitioning delegate, after which the
 * framework calls back for a presentation controller and for an animation object in each
 * direction. The presentation controller works on a copy of the settings, so options and the
 * context frame have to be set before presenting. The presenter hands itself out through
 * shared_from_this, so it must be owned by a shared_ptr, as create arranges.
 */
#include "ui/Presenter.h"

#include "ui/PresenterController.h"
#include "uikit/UIScreen.h"

namespace lvt {

using namespace UIKit;

std::shared_ptr<Presenter> Presenter::bottomSheet(CGFloat height, UIColor chromeColor, float chromeOpacity) {
    CGFloat screenHeight = UIScreen::main().bounds().size.height;
    // The origin is worked out once, here: a sheet 300 high on a screen 800 high starts at y = 500
    // and ends at 800. A later change of the screen's bounds does not move it.
    auto p = create(PresentationType::custom(ModalSize::full(), ModalSize::custom(static_cast<float>(height)),
                                             ModalCenterPosition::customOrigin({0, screenHeight - height})));
    p->transitionType = TransitionType::coverVertical();
    p->dismissTransitionType = TransitionType::coverVertical();
    // An explicit false, not an empty optional, which would let the controller choose by the kind
    // of presentation type.
    p->roundCorners = false;
    p->backgroundColor = chromeColor;
    p->backgroundOpacity = chromeOpacity;
    p->dismissOnSwipe = false;
    p->dismissOnSwipeDirection = DismissSwipeDirection::top;
    return p;
}

// The controller is held weakly and its frame is measured now, so call this again if the view
// moves or resizes before the next presentation.
void Presenter::setViewControllerForContext(const std::shared_ptr<UIViewController>& controller) {
    contextController_ = controller;
    // Asking for the view only if loaded avoids loading it as a side effect. Without a view the
    // frame is cleared, and the presentation controller falls back to its container's bounds.
    auto view = controller ? controller->viewIfLoaded() : nullptr;
    if (!view) {
        contextFrameForPresentation.reset();
        return;
    }
    // The view's frame is in its superview's space: convert from there (a view without a superview is
    // its tree's root, whose frame is already in that space).
    CGRect frame = view->frame();
    CGPoint origin = frame.origin;
    // A null target means window coordinates. With a superview at (0, 64) in the window, a frame
    // origin of (10, 20) becomes (10, 84).
    if (auto superview = view->superview())
        origin = superview->convertPointTo(frame.origin, nullptr);
    contextFrameForPresentation =
        CGRect{origin.x, origin.y, view->bounds().size.width, view->bounds().size.height};
}

void Presenter::presentViewController(const std::shared_ptr<UIViewController>& presenting,
                                      const std::shared_ptr<UIViewController>& presented, bool animated,
                                      std::function<void()> completion) {
    // With either controller missing nothing is presented and the completion is not called.
    if (!presenting || !presented)
        return;
    // The delegate and the style have to be in place before present, which consults them to choose
    // the presentation controller and the animations.
    presented->setTransitioningDelegate(shared_from_this());
    presented->setModalPresentationStyle(UIModalPresentationStyle::custom);
    presenting->present(presented, animated, std::move(completion));
}

TransitionType Presenter::defaultTransition() const {
    return presentationType == PresentationType::topHalf() ? TransitionType::coverVerticalFromTop()
                                                           : TransitionType::coverVertical();
}

std::shared_ptr<PresenterAnimation> Presenter::presentingAnimation() const {
    return transitionType.value_or(defaultTransition()).animation();
}

// With only transitionType set, the dismissal uses the same transition as the presentation.
std::shared_ptr<PresenterAnimation> Presenter::dismissingAnimation() const {
    if (dismissTransitionType)
        return dismissTransitionType->animation();
    return presentingAnimation();
}

// The cast cuts the presenter down to its settings, leaving out the transition types and the
// context controller. Objects held by pointer, such as customBackgroundView, stay shared with the
// presenter.
std::shared_ptr<UIPresentationController> Presenter::presentationController(
    const std::shared_ptr<UIViewController>& presented, const std::shared_ptr<UIViewController>& presenting,
    const std::shared_ptr<UIViewController>&) {
    // A snapshot: later changes to this presenter apply to the next presentation only.
    return PresenterController::create(presented, presenting, static_cast<const PresenterSettings&>(*this));
}

std::shared_ptr<UIViewControllerAnimatedTransitioning> Presenter::animationControllerForPresented(
    const std::shared_ptr<UIViewController>&, const std::shared_ptr<UIViewController>&,
    const std::shared_ptr<UIViewController>&) {
    return presentingAnimation();
}

// Reads the transition types when asked, not from the snapshot, so a dismissTransitionType changed
// while the screen is up still applies to its dismissal.
std::shared_ptr<UIViewControllerAnimatedTransitioning> Presenter::animationControllerForDismissed(
    const std::shared_ptr<UIViewController>&) {
    return dismissingAnimation();
}

}  // namespace lvt
