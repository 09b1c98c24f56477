/*
 * Slides a root view sideways to uncover a left view lying behind it, by call, by pan or by a tap
 * on the uncovered part of the root. State goes from hidden through showing to shown, and back
 * through hiding; settle() makes these changes, and a pan moves the root directly until the finger
 * lifts. placeRoot() is the one place that moves the root after loading. The left view is built on
 * demand by loadLeftView(), which must run before its container is used.
 */
#include "sidedrawer/SideDrawerController.h"

#include <algorithm>
#include <cmath>

namespace SideDrawer {

using UIKit::CGFloat;
using UIKit::UIView;

SideDrawerController::SideDrawerController(std::shared_ptr<UIKit::UIViewController> rootViewController,
                                           std::shared_ptr<UIKit::UIViewController> leftViewController,
                                           std::shared_ptr<UIKit::UIViewController>)
    : root_(std::move(rootViewController)), left_(std::move(leftViewController)) {}

void SideDrawerController::didInit() {
    UIViewController::didInit();
    if (root_)
        addChild(root_);
    if (left_)
        addChild(left_);
    pan_ = std::make_shared<UIKit::UIPanGestureRecognizer>();
    // The drawer owns the recognizer, which owns this action; a strong pointer here would form a
    // cycle and keep both alive.
    std::weak_ptr<SideDrawerController> weak = selfAs<SideDrawerController>();
    pan_->addAction([weak](UIKit::UIGestureRecognizer& g) {
        if (auto self = weak.lock())
            self->handlePan(g);
    });
    pan_->setDelegate(selfAs<SideDrawerController>());
}

// Lets the pan begin only when it is more horizontal than vertical and heads the useful way: with
// the menu hidden, a translation of (12, -5) begins and (5, 12) does not. During showing or hiding
// both tests fail, so no pan starts mid-animation.
bool SideDrawerController::gestureRecognizerShouldBegin(UIKit::UIGestureRecognizer& gesture) {
    if (&gesture != pan_.get())
        return true;
    const auto t = pan_->translation(nullptr);
    if (std::abs(t.x) <= std::abs(t.y))
        return false;
    if (state_ == LeftViewState::hidden)
        return t.x > 0 && isLeftViewEnabled && left_;
    return state_ == LeftViewState::shown && t.x < 0;
}

void SideDrawerController::loadView() {
    auto container = UIKit::make<UIView>(UIKit::CGRect{0, 0, 320, 480});
    setView(container);
    if (root_) {
        auto rootView = root_->view();
        rootView->setFrame(container->bounds());
        // Slid aside, the root shows only itself: what its content holds beyond its edges (a pager's
        // neighbouring pages) would otherwise be drawn over the left view.
        rootView->setClipsToBounds(true);
        container->addSubview(rootView);
    }
    container->addGestureRecognizer(pan_);
}

void SideDrawerController::viewWillLayoutSubviews() {
    UIViewController::viewWillLayoutSubviews();
    loadLeftView();
    auto b = view()->bounds();
    if (leftContainer_)
        leftContainer_->setFrame({0, 0, leftViewWidth_, b.size.height});
    // During a pan the finger decides where the root is; a layout pass then must not snap it back
    // to an end position.
    if (root_ && !panning_)
        placeRoot(isLeftViewVisible() ? leftViewWidth_ : 0);
}

// The left controller is not listed, even while its view is on screen.
std::vector<std::shared_ptr<UIKit::UIViewController>> SideDrawerController::childrenForAppearance() const {
    if (root_ && root_->isViewLoaded())
        return {root_};
    return {};
}

void SideDrawerController::loadLeftView() {
    // Repeated calls do nothing, so each path that needs the container can call this first.
    if (leftContainer_ || !left_)
        return;
    auto container = view();
    leftContainer_ =
        UIKit::make<UIView>(UIKit::CGRect{0, 0, leftViewWidth_, container->bounds().size.height});
    leftContainer_->setHidden(true);
    // Index 0 puts it behind the root view, which covers it until it slides aside.
    container->insertSubview(leftContainer_, 0);
    auto menu = left_->view();
    menu->setFrame(leftContainer_->bounds());
    menu->setAutoresizingMask(UIKit::UIViewAutoresizingFlexibleWidth |
                              UIKit::UIViewAutoresizingFlexibleHeight);
    leftContainer_->addSubview(menu);
}

void SideDrawerController::setLeftViewWidth(CGFloat width) {
    leftViewWidth_ = width;
    if (isViewLoaded())
        view()->setNeedsLayout();
}

// The root keeps its full size and only its origin moves, so its content is not laid out anew for
// a narrower width. The cover is a subview of the root, hence bounds and not frame.
void SideDrawerController::placeRoot(CGFloat x) {
    if (!root_)
        return;
    auto rootView = root_->view();
    auto b = view()->bounds();
    rootView->setFrame({x, 0, b.size.width, b.size.height});
    if (rootCover_)
        rootCover_->setFrame(rootView->bounds());
}

void SideDrawerController::showLeftView(bool animated) {
    if (!isLeftViewEnabled || !left_ || isLeftViewVisible())
        return;
    // The delegate is handed a reference to the container, so it must exist before the call.
    loadLeftView();
    if (auto d = delegate())
        d->willShowLeftView(*this, *leftContainer_);
    settle(true, animated);
}

void SideDrawerController::hideLeftView(bool animated) {
    // A menu still on its way in may be hidden: settle() then overtakes the running animation.
    if (state_ == LeftViewState::hidden || state_ == LeftViewState::hiding)
        return;
    settle(false, animated);
}

void SideDrawerController::toggleLeftView(bool animated) {
    if (isLeftViewVisible())
        hideLeftView(animated);
    else
        showLeftView(animated);
}

// Needs a left controller, since the container is used without a check; callers make sure of it.
void SideDrawerController::settle(bool open, bool animated) {
    view();
    loadLeftView();
    state_ = open ? LeftViewState::showing : LeftViewState::hiding;
    leftContainer_->setHidden(false);
    // A clear view over the root takes the touches while the menu is open, so a tap closes the
    // menu instead of reaching the content. One left from an interrupted hide is used again.
    if (open && !rootCover_ && root_) {
        rootCover_ = UIKit::make<UIView>(root_->view()->bounds());
        rootCover_->setBackgroundColor(UIKit::UIColor::clear());
        std::weak_ptr<SideDrawerController> weak = selfAs<SideDrawerController>();
        rootCover_->addGestureRecognizer(std::make_shared<UIKit::UITapGestureRecognizer>([weak](auto&) {
            if (auto self = weak.lock())
                self->hideLeftView(true);
        }));
        root_->view()->addSubview(rootCover_);
    }
    // Lets only the latest move finish. If a show takes number 1 and a hide takes 2 before it
    // ends, the show's finish sees 1 against 2 and returns, so it neither marks the menu shown nor
    // tells the delegate.
    unsigned generation = ++generation_;
    auto finish = [this, open, generation] {
        if (generation != generation_)
            return;
        state_ = open ? LeftViewState::shown : LeftViewState::hidden;
        if (!open) {
            leftContainer_->setHidden(true);
            if (rootCover_) {
                rootCover_->removeFromSuperview();
                rootCover_.reset();
            }
        }
        auto d = delegate();
        if (d && open)
            d->didShowLeftView(*this, *leftContainer_);
        else if (d)
            d->didHideLeftView(*this, *leftContainer_);
    };
    CGFloat x = open ? leftViewWidth_ : 0;
    if (!animated) {
        placeRoot(x);
        finish();
        return;
    }
    // finish holds a bare this, so the completion block carries a strong pointer to keep the
    // drawer alive until the animation ends.
    auto self = selfAs<SideDrawerController>();
    UIView::animate(
        kAnimationDuration, [this, x] { placeRoot(x); }, [self, finish](bool) { finish(); });
}

void SideDrawerController::handlePan(UIKit::UIGestureRecognizer& gesture) {
    auto& pan = static_cast<UIKit::UIPanGestureRecognizer&>(gesture);
    switch (pan.state()) {
        case UIKit::UIGestureRecognizerState::began: {
            // Cleared first, so that a pan refused below has its later changed and ended events
            // ignored.
            panning_ = false;
            if (state_ == LeftViewState::showing || state_ == LeftViewState::hiding || !left_)
                return;
            if (state_ == LeftViewState::hidden && !isLeftViewEnabled)
                return;
            panning_ = true;
            panOpened_ = false;
            loadLeftView();
            break;
        }
        case UIKit::UIGestureRecognizerState::changed: {
            if (!panning_)
                return;
            CGFloat start = state_ == LeftViewState::shown ? leftViewWidth_ : 0;
            // With a width of 260, a shown menu dragged by -100 puts the root at 160, and a hidden
            // one dragged by 300 stops at 260.
            CGFloat x = std::clamp<CGFloat>(start + pan.translation(nullptr).x, 0, leftViewWidth_);
            // The menu is uncovered and announced once per pan, when the root first moves right;
            // state_ stays hidden until settle().
            if (state_ == LeftViewState::hidden && x > 0 && !panOpened_) {
                panOpened_ = true;
                leftContainer_->setHidden(false);
                if (auto d = delegate())
                    d->willShowLeftView(*this, *leftContainer_);
            }
            placeRoot(x);
            break;
        }
        case UIKit::UIGestureRecognizerState::ended:
        case UIKit::UIGestureRecognizerState::cancelled: {
            if (!panning_)
                return;
            panning_ = false;
            CGFloat x = root_ ? root_->view()->frame().origin.x : 0;
            CGFloat vx = pan.velocity(nullptr).x;
            // Speed outweighs position. With a width of 260, x = 20 at velocity 350 opens, x = 200
            // at -400 closes, and at rest 130 or more opens. A cancelled pan counts as closing.
            bool open = pan.state() == UIKit::UIGestureRecognizerState::ended &&
                        (vx > 300 || (vx >= -300 && x >= leftViewWidth_ / 2));
            // Still open after the pan: the root goes back to its place and the delegate hears
            // nothing, as nothing changed.
            if (state_ == LeftViewState::shown && open) {
                placeRoot(leftViewWidth_);
                return;
            }
            // The menu never came into view, so no willShow was sent and no didHide is owed.
            if (state_ == LeftViewState::hidden && !panOpened_) {
                placeRoot(0);
                return;
            }
            // A pan that uncovered the menu but falls short also ends here, so its willShow is
            // followed by didHide.
            settle(open, true);
            break;
        }
        default:
            break;
    }
}

// Starts with the controller itself and climbs through its parents, so with nested drawers the
// nearest one is returned. The controller must be owned by a shared_ptr, as shared_from_this()
// requires.
std::shared_ptr<SideDrawerController> sideMenuController(const UIKit::UIViewController& controller) {
    auto self = std::const_pointer_cast<UIKit::UIViewController>(
        std::static_pointer_cast<const UIKit::UIViewController>(controller.shared_from_this()));
    for (auto c = self; c; c = c->parent())
        if (auto drawer = std::dynamic_pointer_cast<SideDrawerController>(c))
            return drawer;
    return nullptr;
}

}  // namespace SideDrawer
