/*
 * Lays out a presented view over a chrome view and a background view, and handles the taps, swipes
 * and keyboard changes that move or dismiss it. create does the set-up that depends only on the
 * settings; the views enter the container when the presentation transition begins. The presented
 * frame is computed afresh from the presentation type and the context frame, and that result is
 * the home position for layout and keyboard moves. The keyboard flag links these paths: it
 * suspends layout and is passed to the delegate when a dismissal is proposed.
 */
#include "ui/PresenterController.h"

#include "ui/CornerRadiusSettable.h"
#include "uikit/UIKeyboard.h"
#include "uikit/UINavigationController.h"
#include "uikit/UIViewController.h"

namespace lvt {

using namespace UIKit;

// Set-up happens here and not in the constructor because it calls shared_from_this, which works
// only once a shared_ptr owns the object.
std::shared_ptr<PresenterController> PresenterController::create(
    const std::shared_ptr<UIViewController>& presented, const std::shared_ptr<UIViewController>& presenting,
    Settings settings) {
    auto pc = std::make_shared<PresenterController>(presented, presenting, std::move(settings));
    pc->configureChrome();
    pc->applyCornerRadius();
    pc->applyShadow();
    if (pc->settings_.dismissOnSwipe)
        pc->installSwipeToDismiss();
    // A delegate needs the observers even when the view is not moved for the keyboard, since its
    // dismissal question carries the keyboard state.
    if (pc->presentedDelegate() || pc->settings_.keyboardTranslationType != KeyboardTranslationType::none)
        pc->observeKeyboard();
    return pc;
}

PresenterController::PresenterController(const std::shared_ptr<UIViewController>& presented,
                                         const std::shared_ptr<UIViewController>& presenting,
                                         Settings settings)
    : UIPresentationController(presented, presenting), settings_(std::move(settings)) {}

// Looked up on each call, so the answer follows a navigation controller as its visible screen
// changes. A visible screen that is no delegate leaves the navigation controller itself as the
// candidate.
std::shared_ptr<PresenterDelegate> PresenterController::presentedDelegate() const {
    auto presented = presentedViewController();
    if (auto nav = std::dynamic_pointer_cast<UINavigationController>(presented))
        if (auto d = std::dynamic_pointer_cast<PresenterDelegate>(nav->visibleViewController()))
            return d;
    return std::dynamic_pointer_cast<PresenterDelegate>(presented);
}

// Made on first use, so set-up and transition code can call it in either order and get the same
// view. It starts out taking touches; presentationTransitionWillBegin turns passthrough on if the
// settings ask for it.
std::shared_ptr<PassthroughView> PresenterController::chromeView() {
    if (!chromeView_) {
        chromeView_ = make<PassthroughView>();
        chromeView_->shouldPassthrough = false;
    }
    return chromeView_;
}

std::shared_ptr<PassthroughView> PresenterController::backgroundView() {
    if (!backgroundView_) {
        backgroundView_ = make<PassthroughView>();
        backgroundView_->shouldPassthrough = false;
    }
    return backgroundView_;
}

// The default direction is down, except for a topHalf presentation, which swipes up, back to the
// edge it sits at.
bool PresenterController::shouldSwipeBottom() const {
    auto d = settings_.dismissOnSwipeDirection;
    return d == DismissSwipeDirection::bottom || (d == DismissSwipeDirection::defaultDirection &&
                                                  settings_.presentationType != PresentationType::topHalf());
}

bool PresenterController::shouldSwipeTop() const {
    auto d = settings_.dismissOnSwipeDirection;
    return d == DismissSwipeDirection::top || (d == DismissSwipeDirection::defaultDirection &&
                                               settings_.presentationType == PresentationType::topHalf());
}

// --- Set-up -----------------------------------------------------------------------------------------

void PresenterController::installSwipeToDismiss() {
    auto presented = presentedViewController();
    if (!presented)
        return;
    auto pan = std::make_shared<UIPanGestureRecognizer>();
    // A weak reference, because the recognizer belongs to the presented view and must not keep
    // this controller alive.
    std::weak_ptr<PresenterController> weak =
        std::static_pointer_cast<PresenterController>(shared_from_this());
    pan->addAction([weak](UIGestureRecognizer& g) {
        if (auto self = weak.lock())
            self->presentedViewSwiped(g);
    });
    presented->view()->addGestureRecognizer(pan);
}

void PresenterController::configureChrome() {
    std::weak_ptr<PresenterController> weak =
        std::static_pointer_cast<PresenterController>(shared_from_this());
    auto tapAction = [weak](UIGestureRecognizer& g) {
        if (auto self = weak.lock())
            self->chromeViewTapped(g);
    };
    chromeView()->addGestureRecognizer(std::make_shared<UITapGestureRecognizer>(tapAction));
    if (settings_.outsideContextTap != BackgroundTapAction::passthrough)
        backgroundView()->addGestureRecognizer(std::make_shared<UITapGestureRecognizer>(tapAction));
    // The blur is only prepared here and is put on the effect view during the transition. Without
    // blur, the opacity goes into the colour and not into the view's alpha, which is left free for
    // the fade: at an opacity of 0.5 the alpha still runs from 0 to 1.
    if (settings_.blurBackground)
        visualEffect_ = UIBlurEffect::effectWithStyle(settings_.blurStyle);
    else
        chromeView()->setBackgroundColor(
            settings_.backgroundColor.withAlphaComponent(settings_.backgroundOpacity));
}

void PresenterController::applyCornerRadius() {
    auto presented = presentedViewController();
    if (!presented)
        return;
    auto kind = settings_.presentationType.kind();
    // Without an explicit choice, only alerts and popups are rounded.
    bool round = settings_.roundCorners.value_or(kind == PresentationType::Kind::alert ||
                                                 kind == PresentationType::Kind::popup);
    presented->view()->layer()->setCornerRadius(round ? settings_.cornerRadius : 0);
    if (auto settable = std::dynamic_pointer_cast<CornerRadiusSettable>(presented))
        settable->setContainerCornerRadius(settings_.cornerRadius);
}

void PresenterController::applyShadow() {
    auto presented = presentedViewController();
    if (!presented)
        return;
    auto layer = presented->view()->layer();
    if (!settings_.dropShadow) {
        layer->setShadowOpacity(0);
        return;
    }
    // Fields left empty in the shadow settings keep the layer's current values.
    const auto& s = *settings_.dropShadow;
    if (s.shadowColor)
        layer->setShadowColor(s.shadowColor->cgColor());
    if (s.shadowOpacity)
        layer->setShadowOpacity(*s.shadowOpacity);
    if (s.shadowOffset)
        layer->setShadowOffset(*s.shadowOffset);
    if (s.shadowRadius)
        layer->setShadowRadius(*s.shadowRadius);
}

// The bag holds both registrations, so clearing it stops show and hide handling together.
void PresenterController::observeKeyboard() {
    std::weak_ptr<PresenterController> weak =
        std::static_pointer_cast<PresenterController>(shared_from_this());
    auto& centre = Foundation::NotificationCenter::defaultCenter();
    keyboardObservers_.add(centre.addObserver(
        UIKeyboardWillShowNotification, nullptr,
        [weak](const Foundation::Notification& n) {
            if (auto self = weak.lock())
                self->keyboardWasShown(n);
        }));
    keyboardObservers_.add(centre.addObserver(UIKeyboardWillHideNotification, nullptr,
                                              [weak](const Foundation::Notification& n) {
                                                  if (auto self = weak.lock())
                                                      self->keyboardWillHide(n);
                                              }));
}

// --- Frames -----------------------------------------------------------------------------------------

CGRect PresenterController::contextFrame() const {
    // A context frame from the presenter confines the chrome and the presented view to that area.
    // Without one they use the whole container, and before there is a container the frame is
    // empty.
    if (settings_.contextFrameForPresentation)
        return *settings_.contextFrameForPresentation;
    if (auto container = containerView())
        return container->bounds();
    return {};
}

CGSize PresenterController::sizeForChildContentContainer(const std::shared_ptr<UIViewController>& child,
                                                         CGSize parentSize) const {
    const auto& type = settings_.presentationType;
    // A dynamic type takes the child's smallest fitting size and ignores parentSize. Without a
    // child the size is zero.
    if (type.kind() == PresentationType::Kind::dynamic) {
        CGSize fitting;
        if (child)
            fitting = child->view()->systemLayoutSizeFitting(UILayoutFittingCompressedSize);
        return {static_cast<CGFloat>(static_cast<float>(fitting.width)),
                static_cast<CGFloat>(static_cast<float>(fitting.height))};
    }
    // Every kind other than dynamic must carry both a width and a height.
    return {static_cast<CGFloat>(type.width()->widthForParent(parentSize)),
            static_cast<CGFloat>(type.height()->heightForParent(parentSize))};
}

CGRect PresenterController::frameOfPresentedViewInContainerView() const {
    CGRect context = contextFrame();
    CGSize size = sizeForChildContentContainer(presentedViewController(), context.size);
    auto position = settings_.presentationType.position();
    CGPoint origin = position.point();
    // If the position yields a centre, the origin is derived from it: centre (200, 400) with size
    // 300 by 200 gives origin (50, 300). Otherwise the position's point is the origin itself.
    if (auto centre = position.centerPoint(context))
        origin = {centre->x - size.width * 0.5, centre->y - size.height * 0.5};
    return {origin.x, origin.y, size.width, size.height};
}

// --- Life cycle -------------------------------------------------------------------------------------

void PresenterController::containerViewWillLayoutSubviews() {
    // While the keyboard is up the view may have been moved or shrunk, and a layout pass would put
    // it back at its home frame under the keyboard.
    if (keyboardIsShowing_)
        return;
    chromeView()->setFrame(contextFrame());
    if (auto view = presentedView())
        view->setFrame(frameOfPresentedViewInContainerView());
}

void PresenterController::presentationTransitionWillBegin() {
    auto container = containerView();
    if (!container)
        return;
    auto chrome = chromeView();
    auto background = backgroundView();
    std::vector<std::shared_ptr<UIView>> presentingViews;
    // The list is taken once, at this moment; views added to the presenting screen later are not
    // in it.
    if (auto presenting = presentingViewController())
        presentingViews = presenting->view()->subviews();
    if (settings_.outsideContextTap == BackgroundTapAction::passthrough) {
        background->shouldPassthrough = true;
        background->passthroughViews = presentingViews;
    }
    if (settings_.backgroundTap == BackgroundTapAction::passthrough) {
        chrome->shouldPassthrough = true;
        chrome->passthroughViews = presentingViews;
    }
    // The background covers the whole container and the chrome only the context frame, so the two
    // differ only when a context frame is set.
    background->setFrame(container->bounds());
    chrome->setFrame(contextFrame());
    // Indices 0 and 1 put the background at the bottom and the chrome directly above it, both
    // beneath the container's other subviews.
    container->insertSubview(background, 0);
    container->insertSubview(chrome, 1);
    if (settings_.customBackgroundView)
        chrome->addSubview(settings_.customBackgroundView);
    if (visualEffect_) {
        effectView_ = make<UIVisualEffectView>();
        effectView_->setFrame(chrome->bounds());
        effectView_->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
        // Index 0 keeps the blur beneath a custom background view already added to the chrome.
        chrome->insertSubview(effectView_, 0);
    } else {
        // The starting point of the fade. With blur the alpha is left alone, since the effect
        // itself is what gets animated.
        chrome->setAlpha(0);
    }
    auto effectView = effectView_;
    auto effect = visualEffect_;
    auto show = [chrome, effectView, effect](UITransitionContext&) {
        if (effectView)
            effectView->setEffect(effect);
        chrome->setAlpha(1);
    };
    auto presented = presentedViewController();
    auto* coordinator = presented ? presented->transitionCoordinator() : nullptr;
    // Without a coordinator, or if it declines the animation, the end state is set at once;
    // otherwise the chrome would stay transparent or unblurred.
    if (!coordinator || !coordinator->animateAlongsideTransition(show, nullptr)) {
        if (effectView)
            effectView->setEffect(effect);
        chrome->setAlpha(1);
    }
}

void PresenterController::dismissalTransitionWillBegin() {
    auto chrome = chromeView();
    auto presented = presentedViewController();
    auto* coordinator = presented ? presented->transitionCoordinator() : nullptr;
    // Fading the chrome's alpha also fades the blur and any custom background inside it. The same
    // fallback applies as for the presentation.
    if (!coordinator || !coordinator->animateAlongsideTransition(
                            [chrome](UITransitionContext&) { chrome->setAlpha(0); }, nullptr))
        chrome->setAlpha(0);
}

void PresenterController::dismissalTransitionDidEnd(bool completed) {
    // After a cancelled dismissal the screen stays up, so it has to go on following the keyboard.
    if (completed)
        keyboardObservers_.removeAll();
}

// --- Actions ----------------------------------------------------------------------------------------

bool PresenterController::askDelegate() const {
    // Without a delegate, dismissal is allowed.
    auto delegate = presentedDelegate();
    return delegate ? delegate->presenterShouldDismiss(keyboardIsShowing_) : true;
}

void PresenterController::chromeViewTapped(UIGestureRecognizer& gesture) {
    if (settings_.backgroundTap != BackgroundTapAction::dismiss)
        return;
    if (!askDelegate())
        return;
    if (gesture.state() != UIGestureRecognizerState::ended)
        return;
    // Done before the dismissal starts, so a keyboard that hides along with the screen no longer
    // triggers a frame animation in the middle of the transition.
    keyboardObservers_.removeAll();
    if (auto presenting = presentingViewController())
        presenting->dismiss(settings_.dismissAnimated);
}

void PresenterController::presentedViewSwiped(UIGestureRecognizer& gesture) {
    if (!settings_.dismissOnSwipe)
        return;
    auto presented = presentedViewController();
    auto view = presentedView();
    auto* pan = dynamic_cast<UIPanGestureRecognizer*>(&gesture);
    if (!presented || !view || !pan)
        return;
    // The translation is the total since the pan began, not the step since the last event.
    CGFloat y = pan->translation(presented->view()).y;
    switch (gesture.state()) {
        case UIGestureRecognizerState::began:
            // The frame is where a released view springs back to, and the centre is the base for
            // each move. A view centred at y = 600 and dragged by 40 is placed at 640, however
            // many events arrive in between.
            presentedViewFrame_ = view->frame();
            presentedViewCenter_ = view->center();
            // The delegate is asked when the pan starts, not on each move; later events of the pan
            // reuse the stored answer.
            if ((shouldSwipeBottom() && y > 0) || (shouldSwipeTop() && y <= 0))
                latestShouldDismiss_ = askDelegate();
            break;
        case UIGestureRecognizerState::changed: {
            // Once the dismissal has started, the rest of the pan does nothing.
            if (presentedViewIsBeingDismissed_)
                return;
            // Movement against the dismissal direction is ignored, and the view stays where the
            // last accepted event put it.
            if ((shouldSwipeTop() && y > 0) || (shouldSwipeBottom() && y < 0))
                return;
            view->setCenter({presentedViewCenter_.x, presentedViewCenter_.y + y});
            // The threshold is strict: a downward drag of 101 passes and one of exactly 100 does
            // not. Upward, the drag must go beyond -100. If the delegate refused, the view still
            // follows the finger but is not dismissed.
            bool passed = shouldSwipeTop() ? y < -100 : y > 100;
            if (passed && latestShouldDismiss_) {
                presentedViewIsBeingDismissed_ = true;
                presented->dismiss(settings_.dismissAnimated);
            }
            break;
        }
        case UIGestureRecognizerState::ended:
        case UIGestureRecognizerState::cancelled: {
            if (presentedViewIsBeingDismissed_)
                return;
            // A pan released before a dismissal began springs back to the saved frame. The copy
            // lets the block run without referring to this controller.
            CGRect frame = presentedViewFrame_;
            UIView::animateWithSpring(0.5, 0, 0.5, 1.0, 0, [view, frame] { view->setFrame(frame); });
            break;
        }
        default:
            break;
    }
}

// The number may be stored as a double, a float or an int, so each type is tried in turn and the
// first match wins.
std::optional<double> PresenterController::keyboardDuration(const Foundation::Notification& n) {
    const std::string& key = UIKeyboardAnimationDurationUserInfoKey;
    if (auto d = n.value<double>(key))
        return *d;
    if (auto f = n.value<float>(key))
        return *f;
    if (auto i = n.value<int>(key))
        return *i;
    return std::nullopt;
}

void PresenterController::animatePresentedView(const CGRect& target, const Foundation::Notification& n) {
    auto view = presentedView();
    if (!view)
        return;
    // A notification without a duration gets half a second.
    UIView::animate(keyboardDuration(n).value_or(0.5), [view, target] { view->setFrame(target); });
}

void PresenterController::keyboardWasShown(const Foundation::Notification& n) {
    auto keyboard = n.value<CGRect>(UIKeyboardFrameEndUserInfoKey);
    // Without an end frame there is nothing to avoid, and the keyboard flag keeps its value.
    if (!keyboard)
        return;
    // Starts from the computed home frame and not the view's present one, so repeated show
    // notifications, as when the keyboard changes height, do not add one shift to another.
    CGRect current = frameOfPresentedViewInContainerView();
    CGRect target = translatedFrame(settings_.keyboardTranslationType, *keyboard, current);
    if (target != current)
        animatePresentedView(target, n);
    // Set even if the view did not have to move, because the layout pass and the delegate depend
    // on the keyboard state itself.
    keyboardIsShowing_ = true;
}

void PresenterController::keyboardWillHide(const Foundation::Notification& n) {
    // A hide without a show that was handled has nothing to undo.
    if (!keyboardIsShowing_)
        return;
    CGRect home = frameOfPresentedViewInContainerView();
    auto view = presentedView();
    // A view already at its home frame needs no animation.
    if (view && view->frame() != home)
        animatePresentedView(home, n);
    // From here on layout passes position the chrome and the presented view again.
    keyboardIsShowing_ = false;
}

}  // namespace lvt
