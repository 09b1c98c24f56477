/*
 * Runs a controller's life: its view loads on first use, appearance callbacks pass down to its
 * children, and modal presentation is built on both. present() and dismiss() first climb to the
 * containment root, then link or unlink two controllers around a container view in the window. In
 * both directions the transition context belongs to the presented controller, which creates it
 * through startTransition(). Its end handler runs the caller's body, clears the shared transition
 * state and only then calls the completion. That body sends the "did" appearance callbacks, so the
 * "will" callbacks must go out before the animator starts.
 */
#include "uikit/UIViewController.h"

#include <algorithm>

#include "foundation/Log.h"
#include "uikit/UIApplication.h"
#include "uikit/UINavigationController.h"
#include "uikit/UINavigationItem.h"
#include "uikit/UINib.h"
#include "uikit/UIPresentationController.h"
#include "uikit/UIScreen.h"
#include "uikit/UIViewControllerTransitioning.h"
#include "uikit/UIWindow.h"

namespace UIKit {

namespace {

void warn(const std::string& text) {
    Foundation::Log::warning("platform.uikit", "Warning: " + text);
}

// The transition used when an animated presentation has no animator: the view slides up from below
// the container (and back down when dismissed) in 0.3 s.
class CoverVerticalAnimator : public UIViewControllerAnimatedTransitioning {
  public:
    // One class serves both directions: true slides the incoming view up, false slides the
    // outgoing view down.
    explicit CoverVerticalAnimator(bool presenting) : presenting_(presenting) {}
    double transitionDuration(UITransitionContext*) override { return 0.3; }
    void animateTransition(UITransitionContext& context) override {
        auto container = context.containerView();
        // The slide covers the container's full height. With a container 800 high and a final y of
        // 0, the incoming view starts at y = 800 and ends at 0; a dismissal goes from 0 to 800.
        CGFloat drop = container ? container->bounds().size.height : 0;
        // The completion blocks hold a plain pointer. It stays valid because the controller keeps
        // the context in transition_ until completeTransition has run the end handler.
        auto ctx = &context;
        if (presenting_) {
            auto to = context.viewController(UITransitionContextKey::to);
            auto view = context.view(UITransitionContextKey::to);
            CGRect final = context.finalFrame(to);
            // The start frame is set outside the animation block, so it applies at once and only
            // the move to the final frame is animated.
            view->setFrame(final.offsetBy(0, drop));
            if (container)
                container->addSubview(view);
            UIView::animate(
                transitionDuration(&context), [view, final] { view->setFrame(final); },
                [ctx](bool) { ctx->completeTransition(!ctx->transitionWasCancelled()); });
        } else {
            auto view = context.view(UITransitionContextKey::from);
            CGRect start = view ? view->frame() : CGRect{};
            UIView::animate(
                transitionDuration(&context),
                [view, start, drop] {
                    if (view)
                        view->setFrame(start.offsetBy(0, drop));
                },
                [ctx](bool) { ctx->completeTransition(!ctx->transitionWasCancelled()); });
        }
    }

  private:
    bool presenting_;
};

// Decides whether the presenter gets appearance callbacks. Every style not listed here counts as
// full screen, including pageSheet, formSheet and automatic.
bool keepsPresenterOnScreen(UIModalPresentationStyle s) {
    return s == UIModalPresentationStyle::custom || s == UIModalPresentationStyle::overFullScreen ||
           s == UIModalPresentationStyle::overCurrentContext || s == UIModalPresentationStyle::popover;
}

}  // namespace

UIViewController::~UIViewController() = default;

// --- View ------------------------------------------------------------------------------------------

std::shared_ptr<UIView> UIViewController::view() {
    // The loading flag stops recursion: a loadView that calls view() gets null instead of starting
    // a second load. viewDidLoad runs after view_ is set, so it can call view() freely. If the
    // view is later set to null, the next call loads again and viewDidLoad runs again.
    if (!view_ && !loadingView_) {
        auto keep = selfAs<UIViewController>();
        loadingView_ = true;
        loadView();
        loadingView_ = false;
        if (!view_)
            setView(make<UIView>(UIScreen::main().bounds()));
        viewDidLoad();
    }
    return view_;
}

void UIViewController::setView(const std::shared_ptr<UIView>& view) {
    if (view_ == view)
        return;
    // The old view loses its owner before the new one gains it, so a replaced view no longer
    // points at this controller.
    if (view_)
        view_->setOwningViewController(nullptr);
    view_ = view;
    if (view_)
        view_->setOwningViewController(selfAs<UIViewController>());
}

void UIViewController::loadView() {
    std::string name = nibName();
    if (!UINib::hasBuilder(name))
        return;
    auto objects = UINib(name).instantiate(selfAs<UIViewController>());
    // A builder may already have called setView on its owner, and that view wins. Otherwise the
    // first object it made is used, provided it is a view; if not, view() falls back to a plain
    // one.
    if (!view_ && !objects.empty())
        if (auto v = std::dynamic_pointer_cast<UIView>(objects.front()))
            setView(v);
}

std::string UIViewController::dump() {
    // Reads view_ directly, so dumping never triggers a load.
    return className() + "\n" + (view_ ? view_->dump() : std::string("  (view not loaded)\n"));
}

// --- Appearance -------------------------------------------------------------------------------------

std::vector<std::shared_ptr<UIViewController>> UIViewController::childrenForAppearance() const {
    std::vector<std::shared_ptr<UIViewController>> out;
    // A child counts only if its view is loaded and sits inside this controller's view. Reading
    // view_ instead of view() avoids loading a child just to ask. The result is a separate list,
    // so callbacks may add or remove children while the callers loop over it.
    for (const auto& c : children_)
        if (c->view_ && view_ && c->view_->isDescendant(view_.get()))
            out.push_back(c);
    return out;
}

// Starts a change of appearance, parent first and then children. A change can be reversed midway:
// a controller that is appearing and gets false goes straight to disappearing, so it sees
// viewWillDisappear without a viewDidAppear.
void UIViewController::beginAppearanceTransition(bool isAppearing, bool animated) {
    auto keep = selfAs<UIViewController>();
    if (isAppearing) {
        if (appearance_ == AppearanceState::appeared || appearance_ == AppearanceState::appearing)
            return;
        // Loads the view before the state changes, so viewDidLoad always comes before
        // viewWillAppear.
        view();
        appearance_ = AppearanceState::appearing;
        appearanceAnimated_ = animated;
        viewWillAppear(animated);
    } else {
        if (appearance_ == AppearanceState::disappeared || appearance_ == AppearanceState::disappearing)
            return;
        appearance_ = AppearanceState::disappearing;
        appearanceAnimated_ = animated;
        viewWillDisappear(animated);
    }
    // The children are collected after the callback, so a child whose view was added in
    // viewWillAppear is included.
    for (const auto& c : childrenForAppearance())
        c->beginAppearanceTransition(isAppearing, animated);
}

// Finishes whichever change is under way, using the animated flag saved when it began. With none
// under way it returns without telling the children.
void UIViewController::endAppearanceTransition() {
    auto keep = selfAs<UIViewController>();
    if (appearance_ == AppearanceState::appearing) {
        appearance_ = AppearanceState::appeared;
        viewDidAppear(appearanceAnimated_);
    } else if (appearance_ == AppearanceState::disappearing) {
        appearance_ = AppearanceState::disappeared;
        viewDidDisappear(appearanceAnimated_);
    } else {
        return;
    }
    for (const auto& c : childrenForAppearance())
        c->endAppearanceTransition();
}

// --- Containment ------------------------------------------------------------------------------------

void UIViewController::addChild(const std::shared_ptr<UIViewController>& child) {
    // Adding a current child again does nothing, so children_ holds no duplicates. A child with
    // another parent leaves that one first, and so gets didMoveToParent(nullptr) before
    // willMoveToParent. The matching didMoveToParent for the new parent is not sent from here.
    if (!child || child.get() == this || child->parent().get() == this)
        return;
    if (child->parent())
        child->removeFromParent();
    child->willMoveToParent(selfAs<UIViewController>());
    children_.push_back(child);
    child->parent_ = selfAs<UIViewController>();
}

void UIViewController::removeFromParent() {
    auto p = parent();
    if (!p)
        return;
    // The parent's list may hold the last strong reference, so this one keeps the controller alive
    // until didMoveToParent returns.
    auto keep = selfAs<UIViewController>();
    auto& list = p->children_;
    list.erase(std::remove(list.begin(), list.end(), keep), list.end());
    parent_.reset();
    didMoveToParent(nullptr);
}

std::shared_ptr<UINavigationController> UIViewController::navigationController() const {
    // The walk starts at the parent, so with nested navigation controllers the innermost enclosing
    // one is returned.
    for (auto p = parent(); p; p = p->parent())
        if (auto nav = std::dynamic_pointer_cast<UINavigationController>(p))
            return nav;
    return nullptr;
}

UINavigationItem& UIViewController::navigationItem() {
    if (!navigationItem_)
        navigationItem_ = std::make_unique<UINavigationItem>();
    return *navigationItem_;
}

std::shared_ptr<UIResponder> UIViewController::nextResponder() const {
    // Events go to the view's superview first, then to the parent controller, then to the
    // presenter. An unloaded view is skipped, not loaded.
    if (view_)
        if (auto s = view_->superview())
            return s;
    if (auto p = parent())
        return p;
    return presenting_.lock();
}

std::shared_ptr<UIWindow> UIViewController::responderWindow() const {
    return view_ ? view_->window() : nullptr;
}

// --- Presentation -----------------------------------------------------------------------------------

std::shared_ptr<UIViewController> UIViewController::containmentRoot() {
    auto root = selfAs<UIViewController>();
    while (auto p = root->parent())
        root = p;
    return root;
}

std::shared_ptr<UIViewController> UIViewController::presentedViewController() const {
    auto root = std::const_pointer_cast<UIViewController>(selfAs<UIViewController>());
    while (auto p = root->parent())
        root = p;
    return root->presented_;
}

std::shared_ptr<UIViewController> UIViewController::presentingViewController() const {
    auto root = std::const_pointer_cast<UIViewController>(selfAs<UIViewController>());
    while (auto p = root->parent())
        root = p;
    return root->presenting_.lock();
}

UITransitionCoordinator* UIViewController::transitionCoordinator() const {
    // Looks at each level for the controller's own transition and for that of the controller it
    // presents. The second check is what lets a presenter find the coordinator, since the context
    // is stored on the presented side. The pointer is good only while the transition runs.
    for (auto vc = std::const_pointer_cast<UIViewController>(selfAs<UIViewController>()); vc;
         vc = vc->parent()) {
        if (vc->transition_)
            return vc->transition_.get();
        if (vc->presented_ && vc->presented_->transition_)
            return vc->presented_->transition_.get();
    }
    return nullptr;
}

void UIViewController::present(const std::shared_ptr<UIViewController>& vc, bool animated,
                               std::function<void()> completion) {
    if (!vc)
        return;
    auto self = selfAs<UIViewController>();
    auto presenter = containmentRoot();
    // All refusals come before any link is made or touches are turned off, so an early return
    // leaves nothing to undo. The completion is not called in these cases.
    if (vc->presenting_.lock() || vc == presenter) {
        warn("Attempt to present " + vc->className() + " which is already presented");
        return;
    }
    if (presenter->presented_) {
        warn("Attempt to present " + vc->className() + " on " + presenter->className() +
             " which is already presenting " + presenter->presented_->className());
        return;
    }
    if (presenter->transition_) {
        warn("Attempt to present " + vc->className() + " on " + presenter->className() +
             " during a transition");
        return;
    }
    auto window = presenter->view()->window();
    if (!window)
        window = UIApplication::shared().keyWindow();
    if (!window) {
        warn("Attempt to present " + vc->className() + " on " + presenter->className() +
             " whose view is not in the window hierarchy");
        return;
    }

    auto delegate = vc->transitioningDelegate();
    // The delegate is consulted only for the custom style; with other styles it is ignored even
    // when set. It may also return null, and the default presentation controller or animator then
    // steps in.
    bool custom = vc->modalStyle_ == UIModalPresentationStyle::custom && delegate;
    std::shared_ptr<UIPresentationController> pc;
    if (custom)
        pc = delegate->presentationController(vc, presenter, self);
    if (!pc)
        pc = std::make_shared<UIPresentationController>(vc, presenter);
    vc->presentationController_ = pc;
    // Saved now so that the dismissal makes the same choice, even if the modal style is changed in
    // between.
    vc->presentedFullScreen_ = !keepsPresenterOnScreen(vc->modalStyle_);
    presenter->presented_ = vc;
    vc->presenting_ = presenter;
    vc->beingPresented_ = true;

    auto container = make<UITransitionView>(window->bounds());
    container->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
    container->presentationController = pc;
    pc->container_ = container;
    window->addSubview(container);
    // Balanced by endIgnoringInteractionEvents in the end handler that startTransition() installs,
    // so each transition must reach completeTransition exactly once.
    UIApplication::shared().beginIgnoringInteractionEvents();

    std::shared_ptr<UIViewControllerAnimatedTransitioning> animator;
    if (animated) {
        if (custom)
            animator = delegate->animationControllerForPresented(vc, presenter, self);
        if (!animator)
            animator = std::make_shared<CoverVerticalAnimator>(true);
    }

    bool fullScreen = vc->presentedFullScreen_;
    UITransitionContext::Setup setup;
    setup.containerView = container;
    setup.from = presenter;
    setup.to = vc;
    setup.toView = pc->presentedView();
    setup.animated = animated;
    setup.presenting = true;
    auto ctx = vc->startTransition(
        std::move(setup), pc, animator,
        [vc, presenter, pc, container, fullScreen](bool completed) {
            // The presented controller gets viewDidAppear before the presenter gets
            // viewDidDisappear, the reverse of the order in which the "will" callbacks were sent.
            if (completed) {
                vc->endAppearanceTransition();
                if (fullScreen)
                    presenter->endAppearanceTransition();
                pc->presentationTransitionDidEnd(true);
            } else {
                // A cancelled presentation is rolled back: the views go, both controllers get
                // callbacks returning them to their earlier state, and the links are cleared so
                // that the controller can be presented again.
                if (auto v = pc->presentedView())
                    v->removeFromSuperview();
                container->removeFromSuperview();
                vc->beginAppearanceTransition(false, false);
                vc->endAppearanceTransition();
                if (fullScreen) {
                    presenter->beginAppearanceTransition(true, false);
                    presenter->endAppearanceTransition();
                }
                pc->presentationTransitionDidEnd(false);
                pc->container_ = nullptr;
                presenter->presented_ = nullptr;
                vc->presenting_.reset();
                vc->presentationController_ = nullptr;
            }
        },
        std::move(completion));

    pc->presentationTransitionWillBegin();
    // Forces the container's layout now, before the appearance callbacks and before the animator
    // starts.
    container->setNeedsLayout();
    container->layoutIfNeeded();
    if (fullScreen)
        presenter->beginAppearanceTransition(false, animated);
    vc->beginAppearanceTransition(true, animated);

    if (animator) {
        animator->animateTransition(*ctx);
    } else {
        // Without an animator nobody else places the view, so it is added here at its final frame.
        // The transition ends inside this call, and the completion has run by the time present()
        // returns.
        auto view = pc->presentedView();
        if (view) {
            view->setFrame(ctx->finalFrame(vc));
            container->addSubview(view);
        }
        ctx->completeTransition(true);
    }
}

std::shared_ptr<UITransitionContext> UIViewController::startTransition(
    UITransitionContext::Setup setup, const std::shared_ptr<UIPresentationController>& pc,
    const std::shared_ptr<UIViewControllerAnimatedTransitioning>& animator, std::function<void(bool)> body,
    std::function<void()> completion) {
    // The context's frame callback holds the presentation controller weakly and gives an empty
    // rectangle once it is gone.
    std::weak_ptr<UIPresentationController> weakPc = pc;
    setup.presentedFinalFrame = [weakPc] {
        auto p = weakPc.lock();
        return p ? p->frameOfPresentedViewInContainerView() : CGRect{};
    };
    auto ctx = std::make_shared<UITransitionContext>(std::move(setup));
    if (animator)
        ctx->setTransitionDuration(animator->transitionDuration(ctx.get()));
    std::weak_ptr<UITransitionContext> weakCtx = ctx;
    auto self = selfAs<UIViewController>();
    // The handler owns the controller, which owns the context, which owns the handler. This loop
    // keeps all three alive during the transition and is broken when transition_ is cleared below,
    // so the context itself is captured weakly.
    ctx->setup().onComplete = [self, animator, weakCtx, body, completion](bool completed) {
        // The context must outlive this call even though the controller lets go of it here.
        auto keep = weakCtx.lock();
        // The body runs while transition_ is still set, so a present() made on this controller
        // from its viewDidAppear is refused as mid-transition. The completion runs after the
        // clean-up, so it can start a new transition.
        body(completed);
        self->transition_ = nullptr;
        self->beingPresented_ = false;
        self->beingDismissed_ = false;
        UIApplication::shared().endIgnoringInteractionEvents();
        if (keep)
            keep->runAlongsideCompletions();
        if (animator)
            animator->animationEnded(completed);
        if (completed && completion)
            completion();
    };
    transition_ = ctx;
    return ctx;
}

void UIViewController::dismiss(bool animated, std::function<void()> completion) {
    auto root = containmentRoot();
    std::shared_ptr<UIViewController> target;
    // Whatever the root presents is dismissed before the root itself. If A presents B and B
    // presents C, calling this on B or C removes C, while calling it on A removes B, with C going
    // first.
    if (root->presented_)
        target = root->presented_;
    else if (root->presenting_.lock())
        target = root;
    if (!target)
        return;
    if (target->transition_) {
        warn("Attempt to dismiss " + target->className() + " during a transition");
        return;
    }
    target->performDismiss(animated, std::move(completion));
}

void UIViewController::performDismiss(bool animated, std::function<void()> completion) {
    auto target = selfAs<UIViewController>();
    // Whatever this controller presents goes first, at once.
    if (presented_ && !presented_->transition_)
        presented_->performDismiss(false, nullptr);
    // Both links are needed to leave; the return comes before touches are turned off.
    auto presenter = presenting_.lock();
    auto pc = presentationController_;
    if (!presenter || !pc)
        return;
    auto container = pc->container_;
    auto delegate = transitioningDelegate();
    bool custom = modalStyle_ == UIModalPresentationStyle::custom && delegate;
    bool fullScreen = presentedFullScreen_;
    beingDismissed_ = true;
    // What the screen put above everything goes as it starts to leave.
    if (auto leaving = pc->presentedView())
        if (auto window = leaving->window())
            window->dropViewsAbove(*leaving);
    UIApplication::shared().beginIgnoringInteractionEvents();

    std::shared_ptr<UIViewControllerAnimatedTransitioning> animator;
    if (animated) {
        if (custom)
            animator = delegate->animationControllerForDismissed(target);
        if (!animator)
            animator = std::make_shared<CoverVerticalAnimator>(false);
    }

    UITransitionContext::Setup setup;
    setup.containerView = container;
    setup.from = target;
    setup.to = presenter;
    setup.fromView = pc->presentedView();
    setup.initialFrom = setup.fromView ? setup.fromView->frame() : CGRect{};
    setup.animated = animated;
    setup.presenting = false;
    auto ctx = startTransition(
        std::move(setup), pc, animator,
        [target, presenter, pc, container, fullScreen](bool completed) {
            if (completed) {
                if (auto v = pc->presentedView())
                    v->removeFromSuperview();
                if (container)
                    container->removeFromSuperview();
                target->endAppearanceTransition();
                if (fullScreen)
                    presenter->endAppearanceTransition();
                pc->dismissalTransitionDidEnd(true);
                pc->container_ = nullptr;
                presenter->presented_ = nullptr;
                target->presenting_.reset();
                target->presentationController_ = nullptr;
                // Drops the strong hold on the delegate. It must be kept alive elsewhere or set
                // again to serve another presentation.
                target->retainedDelegate_ = nullptr;
            } else {
                // A cancelled dismissal keeps the views and links in place and only reverses the
                // appearance callbacks, so dismiss() can be called again.
                target->beginAppearanceTransition(true, false);
                target->endAppearanceTransition();
                if (fullScreen) {
                    presenter->beginAppearanceTransition(false, false);
                    presenter->endAppearanceTransition();
                }
                pc->dismissalTransitionDidEnd(false);
            }
        },
        std::move(completion));

    pc->dismissalTransitionWillBegin();
    beginAppearanceTransition(false, animated);
    if (fullScreen)
        presenter->beginAppearanceTransition(true, animated);

    if (animator)
        animator->animateTransition(*ctx);
    else
        ctx->completeTransition(true);
}

}  // namespace UIKit
