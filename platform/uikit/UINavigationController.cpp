/*
 * Turns pushes, pops and whole new stacks into one operation: the caller builds the wanted list
 * and changeStack compares it with the current children, moves parents, swaps the top view and
 * sends the callbacks. What has to wait for the end of an animation is stored in pendingFinish_,
 * which doubles as the sign that a transition is running. finishPendingTransition runs it once,
 * either from the animation's completion or early, when the next stack change arrives. The bar is
 * made on first use, and screen frames are worked out from where it lies, so the bar has to be
 * placed before the screens.
 */
#include "uikit/UINavigationController.h"

#include <algorithm>

#include "uikit/UIApplication.h"
#include "uikit/UIScreen.h"
#include "uikit/UIWindow.h"

namespace UIKit {

namespace {
// Lets the edge pan begin only when there is something to pop.
class PopGate : public UIGestureRecognizerDelegate {
  public:
    explicit PopGate(std::weak_ptr<UINavigationController> nav) : nav_(std::move(nav)) {}
    bool gestureRecognizerShouldBegin(UIGestureRecognizer&) override {
        auto nav = nav_.lock();
        return nav && nav->viewControllers().size() > 1 && !nav->isTransitioning();
    }

  private:
    // Weak because the controller owns this gate through popGestureGate_; a shared pointer back
    // would keep both alive for good.
    std::weak_ptr<UINavigationController> nav_;
};

// A screen's view fills the navigation view, or only what lies below the shown bar when its layout does
// not extend under the top bar. The bar's place is the one it is laid out at (its centre and bounds): a
// transform the bar gives itself moves what it draws, not the screen below it.
CGRect contentFrame(const UIView& navigationView, const std::shared_ptr<UINavigationBar>& bar,
                    const UIViewController& screen) {
    CGRect frame = navigationView.bounds();
    if (!bar || bar->isHidden() || bar->superview().get() != &navigationView ||
        (screen.edgesForExtendedLayout & UIRectEdgeTop))
        return frame;
    // With the bar's centre at y 42 and a height of 44 the bottom is 64, so in a view 667 high the
    // screen starts at 64 and is 603 high. The clamp keeps the height from going negative when the
    // bar lies beyond the view's bottom, and ignores a bar wholly above its top.
    const CGFloat barBottom = bar->center().y + bar->bounds().size.height / 2;
    const CGFloat top = std::clamp<CGFloat>(barBottom, 0, frame.size.height);
    return {frame.origin.x, frame.origin.y + top, frame.size.width, frame.size.height - top};
}
}  // namespace

// The constructor only stores the root, because changeStack needs a shared pointer to this object,
// which does not exist during construction. Moving pendingRoot_ out leaves it null, so the root is
// put on the stack once.
void UINavigationController::didInit() {
    UIViewController::didInit();
    if (pendingRoot_) {
        auto root = std::move(pendingRoot_);
        changeStack({root}, false, true);
    }
}

const std::shared_ptr<UINavigationBar>& UINavigationController::navigationBar() {
    if (!bar_) {
        // bar_ has to be set before placeBar() runs, since that dereferences it and barFrame()
        // asks it for its height.
        bar_ = barClass_ ? barClass_()
                         : make<UINavigationBar>(CGRect{0, 0, UIScreen::main().bounds().size.width, 44});
        placeBar();
        bar_->setAutoresizingMask(UIViewAutoresizingFlexibleWidth);
        bar_->setTopViewController(topViewController());
    }
    return bar_;
}

CGRect UINavigationController::barFrame() const {
    // Before the view is loaded the screen's width stands in for it. A top inset of 0, or no view,
    // counts as 20, so a bar that fits 44 in a width of 375 gets {0, 20, 375, 44}.
    CGFloat width = view_ ? view_->bounds().size.width : UIScreen::main().bounds().size.width;
    CGFloat top = view_ ? view_->safeAreaInsets().top : 0;
    if (top == 0)
        top = 20;
    return {0, top, width, bar_ ? bar_->sizeThatFits({width, 0}).height : 44};
}

void UINavigationController::placeBar() {
    const CGRect frame = barFrame();
    bar_->setBounds({bar_->bounds().origin, frame.size});
    bar_->setCenter({frame.origin.x + frame.size.width / 2, frame.origin.y + frame.size.height / 2});
}

void UINavigationController::loadView() {
    auto v = make<UIView>(UIScreen::main().bounds());
    // The view is set first because barFrame() and installTopView() both read view_.
    setView(v);
    auto& bar = navigationBar();
    // Needed even though navigationBar() places a new bar: one asked for earlier was measured
    // without this view.
    placeBar();
    bar->setHidden(barHidden_);
    v->addSubview(bar);
    // Called for its side effect of making the recognizer, or attaching one that was made before
    // there was a view.
    interactivePopGestureRecognizer();
    if (auto top = topViewController())
        installTopView(top);
}

void UINavigationController::viewWillLayoutSubviews() {
    // The bar goes first, as contentFrame() reads its new place for the top screen. The checks on
    // the screen leave alone a view that is not loaded or sits in another parent.
    if (bar_)
        placeBar();
    if (auto top = topViewController(); top && top->isViewLoaded() && top->view()->superview() == view_)
        top->view()->setFrame(contentFrame(*view_, bar_, *top));
}

const std::shared_ptr<UIScreenEdgePanGestureRecognizer>&
UINavigationController::interactivePopGestureRecognizer() {
    if (!popGesture_) {
        popGesture_ = std::make_shared<UIScreenEdgePanGestureRecognizer>();
        popGestureGate_ = std::make_shared<PopGate>(selfAs<UINavigationController>());
        popGesture_->setDelegate(popGestureGate_);
        // The controller holds the recognizer and the recognizer holds this action, so a strong
        // capture would be a cycle.
        std::weak_ptr<UINavigationController> weak = selfAs<UINavigationController>();
        popGesture_->addAction([weak](UIGestureRecognizer& g) {
            auto nav = weak.lock();
            if (!nav || g.state() != UIGestureRecognizerState::ended || !nav->isViewLoaded())
                return;
            auto& pan = static_cast<UIPanGestureRecognizer&>(g);
            // In a view 375 wide the pan must end more than 125 to the right; ending at exactly
            // 125 pops nothing.
            if (pan.translation(nav->view()).x > nav->view()->bounds().size.width / 3)
                nav->popViewController(true);
        });
        if (view_)
            view_->addGestureRecognizer(popGesture_);
    }
    if (view_ && !popGesture_->view())
        view_->addGestureRecognizer(popGesture_);
    return popGesture_;
}

void UINavigationController::setNavigationBarHidden(bool hidden, bool) {
    const bool changed = hidden != barHidden_;
    // Remembered even when there is no bar yet; loadView() applies it.
    barHidden_ = hidden;
    if (bar_)
        bar_->setHidden(hidden);
    // The top screen's place depends on the bar: one that lies below it moves at the next layout pass
    // (a screen put back by a pop while the leaving one still hid the bar would stay under it).
    if (changed && view_)
        view_->setNeedsLayout();
}

std::shared_ptr<UIViewController> UINavigationController::topViewController() const {
    return children().empty() ? nullptr : children().back();
}

std::shared_ptr<UIViewController> UINavigationController::visibleViewController() const {
    if (auto p = presentedViewController())
        return p;
    return topViewController();
}

std::vector<std::shared_ptr<UIViewController>> UINavigationController::childrenForAppearance() const {
    auto top = topViewController();
    if (!top)
        return {};
    return {top};
}

void UINavigationController::installTopView(const std::shared_ptr<UIViewController>& top) {
    if (!view_ || !top)
        return;
    auto v = top->view();
    v->setFrame(contentFrame(*view_, bar_, *top));
    v->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
    // A bar in this view stays above the screen, which matters for screens that extend under it.
    if (bar_ && bar_->superview() == view_)
        view_->insertSubviewBelow(v, bar_);
    else
        view_->addSubview(v);
    navigationBar()->setTopViewController(top);
}

void UINavigationController::setViewControllers(const std::vector<std::shared_ptr<UIViewController>>& stack,
                                                bool animated) {
    // Passing true for push makes an animated replacement slide in from the right, even when the
    // new stack is shorter.
    changeStack(stack, animated, true);
}

void UINavigationController::pushViewController(const std::shared_ptr<UIViewController>& vc, bool animated) {
    if (!vc)
        return;
    // Must come before children() is read: the callbacks it sends may themselves change the stack,
    // and a copy taken earlier would undo that. The pops below keep the same order.
    finishPendingTransition();
    auto stack = children();
    if (std::find(stack.begin(), stack.end(), vc) != stack.end())
        return;
    stack.push_back(vc);
    changeStack(std::move(stack), animated, true);
}

std::shared_ptr<UIViewController> UINavigationController::popViewController(bool animated) {
    finishPendingTransition();
    auto stack = children();
    if (stack.size() <= 1)
        return nullptr;
    // This copy keeps the popped controller alive for the caller after the stack lets go of it.
    auto popped = stack.back();
    stack.pop_back();
    changeStack(std::move(stack), animated, false);
    return popped;
}

std::vector<std::shared_ptr<UIViewController>> UINavigationController::popToRootViewController(
    bool animated) {
    finishPendingTransition();
    auto stack = children();
    if (stack.size() <= 1)
        return {};
    std::vector<std::shared_ptr<UIViewController>> popped(stack.begin() + 1, stack.end());
    changeStack({stack.front()}, animated, false);
    return popped;
}

std::vector<std::shared_ptr<UIViewController>> UINavigationController::popToViewController(
    const std::shared_ptr<UIViewController>& vc, bool animated) {
    finishPendingTransition();
    auto stack = children();
    auto it = std::find(stack.begin(), stack.end(), vc);
    if (it == stack.end() || it + 1 == stack.end())
        return {};
    // Popping to B in [A, B, C, D] returns {C, D} in stack order and leaves [A, B]. The copy is
    // made before the erase, which destroys those entries.
    std::vector<std::shared_ptr<UIViewController>> popped(it + 1, stack.end());
    stack.erase(it + 1, stack.end());
    changeStack(std::move(stack), animated, false);
    return popped;
}

void UINavigationController::finishPendingTransition() {
    if (!pendingFinish_)
        return;
    // The member is emptied before the call, because finish() runs callbacks that may push or pop
    // and so come back here; they must find nothing pending. Raising the generation makes the
    // animation's own completion, if still to come, do nothing. The last line balances the
    // beginIgnoringInteractionEvents() of changeStack.
    auto finish = std::move(pendingFinish_);
    pendingFinish_ = nullptr;
    ++transitionGeneration_;
    finish();
    UIApplication::shared().endIgnoringInteractionEvents();
}

// The push flag only picks the direction of the animation; which controllers come and go is found
// by comparison. From [A, B] to [A, C], C is added, B is removed and A gets no parent callbacks.
void UINavigationController::changeStack(std::vector<std::shared_ptr<UIViewController>> stack, bool animated,
                                         bool push) {
    finishPendingTransition();
    auto self = selfAs<UINavigationController>();
    auto oldStack = children();
    auto oldTop = topViewController();
    std::vector<std::shared_ptr<UIViewController>> added, removed;
    for (const auto& vc : stack)
        if (std::find(oldStack.begin(), oldStack.end(), vc) == oldStack.end())
            added.push_back(vc);
    for (const auto& vc : oldStack)
        if (std::find(stack.begin(), stack.end(), vc) == stack.end())
            removed.push_back(vc);

    for (const auto& vc : added) {
        // A controller that still belongs to another parent is taken out of it first, so that it
        // never has two.
        if (vc->parent() && vc->parent() != self)
            vc->removeFromParent();
        vc->willMoveToParent(self);
        vc->setParent(self);
    }
    for (const auto& vc : removed) {
        vc->willMoveToParent(nullptr);
        // A screen popped takes what it put above everything as it starts to leave.
        if (vc->isViewLoaded())
            if (auto window = vc->view()->window())
                window->dropViewsAbove(*vc->view());
    }
    children_ = stack;
    auto newTop = topViewController();

    // Captures copies, so removed controllers stay alive until their didMoveToParent. The parent
    // check spares one that was given a new parent in the meantime.
    auto settle = [self, added, removed] {
        for (const auto& vc : removed) {
            if (vc->parent() == self)
                vc->setParent(nullptr);
            vc->didMoveToParent(nullptr);
        }
        for (const auto& vc : added)
            vc->didMoveToParent(self);
    };
    // A change below the top, such as [A, B, C] to [A, C], moves parents only: no view, appearance
    // or delegate calls.
    if (oldTop == newTop) {
        settle();
        return;
    }
    // Decided once and captured by finish, so each beginAppearanceTransition gets its matching end
    // even if the state changes during the animation.
    bool onScreen = isViewLoaded() && (appearanceState() == AppearanceState::appeared ||
                                       appearanceState() == AppearanceState::appearing);
    if (isViewLoaded())
        installTopView(newTop);
    if (onScreen) {
        if (auto d = delegate())
            d->willShow(*self, newTop, animated);
        if (oldTop)
            oldTop->beginAppearanceTransition(false, animated);
        if (newTop)
            newTop->beginAppearanceTransition(true, animated);
    }
    // Holds the controller strongly, so while stored in pendingFinish_ it keeps the controller
    // alive until the transition is completed.
    auto finish = [self, oldTop, newTop, onScreen, animated, settle] {
        if (oldTop && oldTop->isViewLoaded() && oldTop->view()->superview() == self->view_ &&
            oldTop != newTop)
            oldTop->view()->removeFromSuperview();
        if (onScreen) {
            if (oldTop)
                oldTop->endAppearanceTransition();
            if (newTop)
                newTop->endAppearanceTransition();
        }
        settle();
        if (onScreen)
            if (auto d = self->delegate())
                d->didShow(*self, newTop, animated);
    };
    // Without an animation, off screen, or with an emptied stack there is nothing to wait for, so
    // everything completes before the caller gets control back.
    if (!(animated && onScreen && newTop)) {
        finish();
        return;
    }
    pendingFinish_ = finish;
    UIApplication::shared().beginIgnoringInteractionEvents();
    // Identifies this animation. If a push takes 1 and a second interrupts it, finishing the first
    // raises the count to 2 and the second takes 3, so the first's completion compares 1 with 3
    // and returns.
    auto generation = ++transitionGeneration_;
    CGFloat width = view_->bounds().size.width;
    auto moving = push ? newTop->view() : (oldTop ? oldTop->view() : nullptr);
    // A push works the frame out again because the willShow and appearance callbacks above may
    // have shown or hidden the bar since installTopView(). At a width of 375 the new view travels
    // from x 375 to 0, and a popped one from 0 to 375.
    CGRect rest = moving ? (push ? contentFrame(*view_, bar_, *newTop) : moving->frame()) : view_->bounds();
    if (push && moving)
        moving->setFrame(rest.offsetBy(width, 0));
    std::weak_ptr<UINavigationController> weak = self;
    UIView::animate(
        transitionDuration,
        [moving, rest, push, width] {
            if (moving)
                moving->setFrame(push ? rest : rest.offsetBy(width, 0));
        },
        [weak, generation](bool) {
            auto nav = weak.lock();
            if (!nav || nav->transitionGeneration_ != generation)
                return;
            nav->finishPendingTransition();
        });
}

}  // namespace UIKit
