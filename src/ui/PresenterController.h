#pragma once
// The presentation controller of every presentation made through a Presenter. It owns the chrome (the
// dimmed, blurred or clear view around the presented view, which takes the taps that may dismiss) and the
// background view under it, computes the presented view's frame from the presentation type, rounds its
// corners, gives it a shadow, dismisses on a tap or a vertical swipe, and moves or shrinks the presented
// view out of the keyboard's way.

#include <memory>
#include <optional>

#include "foundation/NotificationCenter.h"
#include "ui/PassthroughView.h"
#include "ui/PresenterDelegate.h"
#include "ui/PresenterSettings.h"
#include "uikit/UIGestureRecognizer.h"
#include "uikit/UIPresentationController.h"
#include "uikit/UIVisualEffectView.h"

namespace lvt {

class PresenterController : public UIKit::UIPresentationController {
  public:
    using Settings = PresenterSettings;

    // Builds the controller and sets up chrome, corners, shadow, the swipe recognizer and the keyboard
    // observers. Loads the presented controller's view.
    static std::shared_ptr<PresenterController> create(
        const std::shared_ptr<UIKit::UIViewController>& presented,
        const std::shared_ptr<UIKit::UIViewController>& presenting, Settings settings);

    PresenterController(const std::shared_ptr<UIKit::UIViewController>& presented,
                        const std::shared_ptr<UIKit::UIViewController>& presenting, Settings settings);

    const PresentationType& presentationType() const { return settings_.presentationType; }
    BackgroundTapAction backgroundTap() const { return settings_.backgroundTap; }
    BackgroundTapAction outsideContextTap() const { return settings_.outsideContextTap; }
    bool dismissOnSwipe() const { return settings_.dismissOnSwipe; }
    DismissSwipeDirection dismissOnSwipeDirection() const { return settings_.dismissOnSwipeDirection; }
    bool dismissAnimated() const { return settings_.dismissAnimated; }
    KeyboardTranslationType keyboardTranslationType() const { return settings_.keyboardTranslationType; }
    std::optional<UIKit::CGRect> contextFrameForPresentation() const {
        return settings_.contextFrameForPresentation;
    }
    const std::shared_ptr<UIKit::UIView>& customBackgroundView() const {
        return settings_.customBackgroundView;
    }
    bool keyboardIsShowing() const { return keyboardIsShowing_; }
    bool presentedViewIsBeingDismissed() const { return presentedViewIsBeingDismissed_; }
    const std::shared_ptr<UIKit::UIVisualEffect>& visualEffect() const { return visualEffect_; }
    // Whether the keyboard notifications are observed.
    bool observesKeyboard() const { return !keyboardObservers_.empty(); }

    // The visible screen of a presented navigation controller when it adopts PresenterDelegate, else the
    // presented screen when it does, else none.
    std::shared_ptr<PresenterDelegate> presentedDelegate() const;
    std::shared_ptr<PassthroughView> chromeView();
    std::shared_ptr<PassthroughView> backgroundView();
    // A downward (upward) pan dismisses.
    bool shouldSwipeBottom() const;
    bool shouldSwipeTop() const;

    UIKit::CGRect frameOfPresentedViewInContainerView() const override;
    UIKit::CGSize sizeForChildContentContainer(const std::shared_ptr<UIKit::UIViewController>& child,
                                               UIKit::CGSize parentSize) const override;
    void containerViewWillLayoutSubviews() override;
    void presentationTransitionWillBegin() override;
    void dismissalTransitionWillBegin() override;
    void dismissalTransitionDidEnd(bool completed) override;

    void chromeViewTapped(UIKit::UIGestureRecognizer& gesture);
    void presentedViewSwiped(UIKit::UIGestureRecognizer& gesture);
    void keyboardWasShown(const Foundation::Notification& notification);
    void keyboardWillHide(const Foundation::Notification& notification);

    // The duration in a keyboard notification's user info, if any.
    static std::optional<double> keyboardDuration(const Foundation::Notification& notification);

  private:
    void installSwipeToDismiss();
    void configureChrome();
    void applyCornerRadius();
    void applyShadow();
    void observeKeyboard();
    UIKit::CGRect contextFrame() const;
    bool askDelegate() const;
    void animatePresentedView(const UIKit::CGRect& target, const Foundation::Notification& notification);

    Settings settings_;
    bool keyboardIsShowing_ = false;
    std::shared_ptr<PassthroughView> chromeView_;
    std::shared_ptr<PassthroughView> backgroundView_;
    std::shared_ptr<UIKit::UIVisualEffect> visualEffect_;
    std::shared_ptr<UIKit::UIVisualEffectView> effectView_;
    bool presentedViewIsBeingDismissed_ = false;
    UIKit::CGRect presentedViewFrame_;
    UIKit::CGPoint presentedViewCenter_;
    bool latestShouldDismiss_ = true;
    Foundation::ObserverBag keyboardObservers_;
};

}  // namespace lvt
