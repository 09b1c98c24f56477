#pragma once
// The transition vocabulary: the transitioning delegate (presentation controller and animators), the
// animator protocol, the transition context animators work with, and the coordinator that runs blocks
// alongside a transition and at its end.
//
// Context contents while presenting: from = presenter, to = presented; view(from) none, view(to) = the
// presented view; initialFrame(to) zero, finalFrame(to) = frameOfPresentedViewInContainerView. While
// dismissing: from = presented, to = presenter; view(from) = the presented view, view(to) none;
// initialFrame(from) = its current frame, finalFrame(from) = frameOfPresentedViewInContainerView.

#include <functional>
#include <memory>
#include <vector>

#include "uikit/UIGeometry.h"

namespace UIKit {

class UIView;
class UIViewController;
class UIPresentationController;
class UITransitionContext;

enum class UITransitionContextKey { from, to };

class UIViewControllerAnimatedTransitioning {
  public:
    virtual ~UIViewControllerAnimatedTransitioning() = default;
    virtual double transitionDuration(UITransitionContext* context) = 0;
    // Must end by calling context.completeTransition.
    virtual void animateTransition(UITransitionContext& context) = 0;
    virtual void animationEnded(bool /*completed*/) {}
};

class UIViewControllerTransitioningDelegate {
  public:
    virtual ~UIViewControllerTransitioningDelegate() = default;
    virtual std::shared_ptr<UIPresentationController> presentationController(
        const std::shared_ptr<UIViewController>& /*presented*/,
        const std::shared_ptr<UIViewController>& /*presenting*/,
        const std::shared_ptr<UIViewController>& /*source*/) {
        return nullptr;
    }
    virtual std::shared_ptr<UIViewControllerAnimatedTransitioning> animationControllerForPresented(
        const std::shared_ptr<UIViewController>& /*presented*/,
        const std::shared_ptr<UIViewController>& /*presenting*/,
        const std::shared_ptr<UIViewController>& /*source*/) {
        return nullptr;
    }
    virtual std::shared_ptr<UIViewControllerAnimatedTransitioning> animationControllerForDismissed(
        const std::shared_ptr<UIViewController>& /*dismissed*/) {
        return nullptr;
    }
};

// Runs blocks alongside a transition (at once, inside it: as an animation of the transition's duration when
// the transition is animated) and when it ends.
class UITransitionCoordinator {
  public:
    using Block = std::function<void(UITransitionContext&)>;
    virtual ~UITransitionCoordinator() = default;
    // False when the transition has already ended.
    virtual bool animateAlongsideTransition(Block animation, Block completion) = 0;
    virtual bool isAnimated() const = 0;
    virtual bool isCancelled() const = 0;
    virtual double transitionDuration() const = 0;
};

class UITransitionContext : public UITransitionCoordinator {
  public:
    struct Setup {
        std::shared_ptr<UIView> containerView;
        std::shared_ptr<UIViewController> from;
        std::shared_ptr<UIViewController> to;
        std::shared_ptr<UIView> fromView;
        std::shared_ptr<UIView> toView;
        CGRect initialFrom, finalFrom, initialTo, finalTo;
        // When set, the presented controller's final frame, asked when needed.
        std::function<CGRect()> presentedFinalFrame;
        bool presenting = true;
        bool animated = false;
        double duration = 0;
        std::function<void(bool)> onComplete;
    };
    explicit UITransitionContext(Setup setup) : s_(std::move(setup)) {}

    std::shared_ptr<UIView> containerView() const { return s_.containerView; }
    std::shared_ptr<UIViewController> viewController(UITransitionContextKey key) const {
        return key == UITransitionContextKey::from ? s_.from : s_.to;
    }
    std::shared_ptr<UIView> view(UITransitionContextKey key) const {
        return key == UITransitionContextKey::from ? s_.fromView : s_.toView;
    }
    CGRect initialFrame(const std::shared_ptr<UIViewController>& vc) const;
    CGRect finalFrame(const std::shared_ptr<UIViewController>& vc) const;

    bool transitionWasCancelled() const { return cancelled_; }
    // Tests set it before the animator completes.
    void setTransitionWasCancelled(bool c) { cancelled_ = c; }
    // Ends the transition; later calls are ignored.
    void completeTransition(bool didComplete);
    bool isComplete() const { return completed_; }
    // The transition's owner runs the coordinator's completion blocks once its own work is done.
    void runAlongsideCompletions();

    bool animateAlongsideTransition(Block animation, Block completion) override;
    bool isAnimated() const override { return s_.animated; }
    bool isCancelled() const override { return cancelled_; }
    double transitionDuration() const override { return s_.duration; }
    void setTransitionDuration(double d) { s_.duration = d; }
    // The owner of the transition fills in what happens at the end.
    Setup& setup() { return s_; }

  private:
    Setup s_;
    bool cancelled_ = false;
    bool completed_ = false;
    std::vector<Block> completions_;
};

}  // namespace UIKit
