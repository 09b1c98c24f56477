/*
 * Supplies the default view and frame of a presentation, wraps container layout in the
 * presentation controller's hooks, and tracks one transition's frames and completion. The
 * transition context answers frame queries by matching a controller against its from and to sides.
 * It collects completion blocks while the transition runs and ends once: completeTransition hands
 * over to the stored callback, or runs the collected blocks itself when there is none.
 */
#include "uikit/UIPresentationController.h"

#include "uikit/UIViewController.h"

namespace UIKit {

UIPresentationController::UIPresentationController(const std::shared_ptr<UIViewController>& presented,
                                                   const std::shared_ptr<UIViewController>& presenting)
    : presented_(presented), presenting_(presenting) {}

std::shared_ptr<UIView> UIPresentationController::presentedView() const {
    auto vc = presentedViewController();
    return vc ? vc->view() : nullptr;
}

CGRect UIPresentationController::frameOfPresentedViewInContainerView() const {
    return container_ ? container_->bounds() : CGRect{};
}

void UITransitionView::layoutSubviews() {
    // Locked once for the whole pass, so both hooks reach the same object even if the layout
    // between them drops its last other owner.
    auto pc = presentationController.lock();
    if (pc)
        pc->containerViewWillLayoutSubviews();
    UIView::layoutSubviews();
    if (pc)
        pc->containerViewDidLayoutSubviews();
}

CGRect UITransitionContext::initialFrame(const std::shared_ptr<UIViewController>& vc) const {
    if (vc == s_.from)
        return s_.initialFrom;
    if (vc == s_.to)
        return s_.initialTo;
    return {};
}

CGRect UITransitionContext::finalFrame(const std::shared_ptr<UIViewController>& vc) const {
    // The presented side is `to` while presenting and `from` while dismissing; its computed frame
    // takes precedence over the stored final ones.
    if (s_.presentedFinalFrame && vc == (s_.presenting ? s_.to : s_.from))
        return s_.presentedFinalFrame();
    if (vc == s_.from)
        return s_.finalFrom;
    if (vc == s_.to)
        return s_.finalTo;
    return {};
}

void UITransitionContext::completeTransition(bool didComplete) {
    if (completed_)
        return;
    completed_ = true;
    auto done = std::move(s_.onComplete);
    s_.onComplete = nullptr;
    if (done)
        done(didComplete);
    else
        runAlongsideCompletions();
}

void UITransitionContext::runAlongsideCompletions() {
    // The list is detached first, so a block that touches completions_ cannot disturb this loop.
    auto blocks = std::move(completions_);
    completions_.clear();
    for (auto& b : blocks)
        if (b)
            b(*this);
}

bool UITransitionContext::animateAlongsideTransition(Block animation, Block completion) {
    // A finished transition takes no more blocks; false tells the caller that neither was kept.
    if (completed_)
        return false;
    // Animated transitions run the block as an animation of the transition's duration.
    if (animation && s_.animated && s_.duration > 0)
        UIView::animate(s_.duration, [this, &animation] { animation(*this); });
    else if (animation)
        animation(*this);
    if (completion)
        completions_.push_back(std::move(completion));
    return true;
}

}  // namespace UIKit
