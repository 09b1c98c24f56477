#pragma once
// Manages one presentation: the container view and the presented view's frame. Subclasses override the
// hooks. The presented controller owns it; it points at both controllers weakly.

#include <memory>

#include "uikit/UIView.h"
#include "uikit/UIViewControllerTransitioning.h"

namespace UIKit {

class UIViewController;

class UIPresentationController : public std::enable_shared_from_this<UIPresentationController> {
  public:
    UIPresentationController(const std::shared_ptr<UIViewController>& presented,
                             const std::shared_ptr<UIViewController>& presenting);
    virtual ~UIPresentationController() = default;

    std::shared_ptr<UIViewController> presentedViewController() const { return presented_.lock(); }
    std::shared_ptr<UIViewController> presentingViewController() const { return presenting_.lock(); }
    // Null before the presentation starts and after the dismissal ends.
    std::shared_ptr<UIView> containerView() const { return container_; }
    // Default: the presented controller's view.
    virtual std::shared_ptr<UIView> presentedView() const;

    virtual void presentationTransitionWillBegin() {}
    virtual void presentationTransitionDidEnd(bool /*completed*/) {}
    virtual void dismissalTransitionWillBegin() {}
    virtual void dismissalTransitionDidEnd(bool /*completed*/) {}
    // Around every layout pass of the container view.
    virtual void containerViewWillLayoutSubviews() {}
    virtual void containerViewDidLayoutSubviews() {}
    // Default: the container's bounds.
    virtual CGRect frameOfPresentedViewInContainerView() const;
    virtual CGSize sizeForChildContentContainer(const std::shared_ptr<UIViewController>&,
                                                CGSize parentSize) const {
        return parentSize;
    }
    // Whether the presenting controller's view leaves the screen (full-screen styles).
    virtual bool shouldRemovePresentersView() const { return false; }

  private:
    friend class UIViewController;
    std::weak_ptr<UIViewController> presented_;
    std::weak_ptr<UIViewController> presenting_;
    std::shared_ptr<UIView> container_;
};

// The window-wide view a presentation puts its views in; its layout passes call the presentation
// controller's container hooks.
class UITransitionView : public UIView {
  public:
    explicit UITransitionView(const CGRect& frame) : UIView(frame) {}
    void layoutSubviews() override;
    std::weak_ptr<UIPresentationController> presentationController;
};

}  // namespace UIKit
