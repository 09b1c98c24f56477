#pragma once
// View controllers: lazy view loading (loadView, then viewDidLoad, once), the appearance callbacks in the
// platform's order, containment, and modal presentation.
//
// Appearance: beginAppearanceTransition/endAppearanceTransition drive viewWill/DidAppear and
// viewWill/DidDisappear; a call that would repeat the current state is ignored. Children get the same
// calls (a navigation controller forwards to its top controller only).
//
// Presentation: present() presents from the top of this controller's containment chain (the parent
// chain's root). Full-screen styles send the presenter disappear/appear callbacks; the custom style keeps
// the presenting screen's view and sends it nothing. Views go into a window-wide container view put on top
// of the window. Unanimated transitions complete synchronously; animated ones complete when the animator
// calls completeTransition (default animators: 0.3 s on the run loop's clock). Touches are ignored while a
// transition runs. Presenting an already-presented controller, presenting from a controller that presents,
// and dismissing mid-transition do nothing but print a warning.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "uikit/UINavigationItem.h"
#include "uikit/UIResponder.h"
#include "uikit/UIView.h"
#include "uikit/UIViewControllerTransitioning.h"

namespace UIKit {

class UINavigationController;
class UIPresentationController;

enum class UIModalPresentationStyle {
    fullScreen,
    pageSheet,
    formSheet,
    currentContext,
    custom,
    overFullScreen,
    overCurrentContext,
    popover,
    none,
    automatic
};
enum class UIModalTransitionStyle { coverVertical, flipHorizontal, crossDissolve, partialCurl };
enum class UIUserInterfaceStyle { unspecified, light, dark };
enum class UIStatusBarStyle { defaultStyle, lightContent, darkContent };
enum UIRectEdge : unsigned {
    UIRectEdgeNone = 0,
    UIRectEdgeTop = 1,
    UIRectEdgeLeft = 2,
    UIRectEdgeBottom = 4,
    UIRectEdgeRight = 8,
    UIRectEdgeAll = 15
};

class UIViewController : public UIResponder {
  public:
    enum class AppearanceState { disappeared, appearing, appeared, disappearing };

    UIViewController() = default;
    // The interface file to build the view from; none means the class name.
    explicit UIViewController(std::optional<std::string> nibName) : nibName_(std::move(nibName)) {}
    explicit UIViewController(const NSCoder&) {}
    ~UIViewController() override;

    // --- View ---------------------------------------------------------------------------------------
    // Loads the view on first use.
    std::shared_ptr<UIView> view();
    std::shared_ptr<UIView> viewIfLoaded() const { return view_; }
    bool isViewLoaded() const { return view_ != nullptr; }
    void loadViewIfNeeded() { view(); }
    // Installs a view (loadView overrides and interface-file builders use it).
    void setView(const std::shared_ptr<UIView>& view);
    std::string nibName() const { return nibName_ ? *nibName_ : className(); }
    // Default: the interface file registered under nibName() when there is one (its builder sets the
    // view), else a plain view the size of the screen.
    virtual void loadView();
    virtual void viewDidLoad() {}
    virtual void viewWillAppear(bool) {}
    virtual void viewDidAppear(bool) {}
    virtual void viewWillDisappear(bool) {}
    virtual void viewDidDisappear(bool) {}
    virtual void viewWillLayoutSubviews() {}
    virtual void viewDidLayoutSubviews() {}
    virtual void didReceiveMemoryWarning() {}
    virtual void viewWillTransitionToSize(CGSize, UITransitionCoordinator*) {}

    void beginAppearanceTransition(bool isAppearing, bool animated);
    void endAppearanceTransition();
    AppearanceState appearanceState() const { return appearance_; }
    bool isViewVisible() const { return appearance_ == AppearanceState::appeared; }
    // The children that receive this controller's appearance callbacks.
    virtual std::vector<std::shared_ptr<UIViewController>> childrenForAppearance() const;

    // --- Containment --------------------------------------------------------------------------------
    std::shared_ptr<UIViewController> parent() const { return parent_.lock(); }
    const std::vector<std::shared_ptr<UIViewController>>& children() const { return children_; }
    // Calls willMove(toParent: this) on the child.
    void addChild(const std::shared_ptr<UIViewController>& child);
    // Calls didMove(toParent: nil).
    void removeFromParent();
    virtual void willMoveToParent(const std::shared_ptr<UIViewController>&) {}
    virtual void didMoveToParent(const std::shared_ptr<UIViewController>&) {}
    // The nearest navigation controller among this controller and its ancestors.
    std::shared_ptr<UINavigationController> navigationController() const;
    UINavigationItem& navigationItem();
    std::string title() const { return title_; }
    void setTitle(std::string t) { title_ = std::move(t); }

    // --- Presentation -------------------------------------------------------------------------------
    void present(const std::shared_ptr<UIViewController>& vc, bool animated,
                 std::function<void()> completion = nullptr);
    void dismiss(bool animated, std::function<void()> completion = nullptr);
    // The controller this one (or its containment root) presents, or null.
    std::shared_ptr<UIViewController> presentedViewController() const;
    // The controller that presented this one (or its containment root), or null.
    std::shared_ptr<UIViewController> presentingViewController() const;
    UIModalPresentationStyle modalPresentationStyle() const { return modalStyle_; }
    void setModalPresentationStyle(UIModalPresentationStyle s) { modalStyle_ = s; }
    UIModalTransitionStyle modalTransitionStyle() const { return transitionStyle_; }
    void setModalTransitionStyle(UIModalTransitionStyle s) { transitionStyle_ = s; }
    // Held strongly from when it is set until a dismissal ends, weakly after that.
    std::shared_ptr<UIViewControllerTransitioningDelegate> transitioningDelegate() const {
        return transitioningDelegate_.lock();
    }
    void setTransitioningDelegate(const std::shared_ptr<UIViewControllerTransitioningDelegate>& d) {
        transitioningDelegate_ = d;
        retainedDelegate_ = d;
    }
    // The presentation controller of a presented controller (owned by it), or null.
    std::shared_ptr<UIPresentationController> presentationController() const {
        return presentationController_;
    }
    // The coordinator of the transition running for this controller, or null.
    UITransitionCoordinator* transitionCoordinator() const;
    bool isBeingPresented() const { return beingPresented_; }
    bool isBeingDismissed() const { return beingDismissed_; }

    // --- Flags (recorded) ---------------------------------------------------------------------------
    virtual bool prefersStatusBarHidden() const { return false; }
    virtual UIStatusBarStyle preferredStatusBarStyle() const { return UIStatusBarStyle::defaultStyle; }
    void setNeedsStatusBarAppearanceUpdate() { ++statusBarUpdates_; }
    int statusBarAppearanceUpdates() const { return statusBarUpdates_; }
    bool modalPresentationCapturesStatusBarAppearance = false;
    UIUserInterfaceStyle overrideUserInterfaceStyle = UIUserInterfaceStyle::unspecified;
    unsigned edgesForExtendedLayout = UIRectEdgeAll;
    bool extendedLayoutIncludesOpaqueBars = false;
    bool automaticallyAdjustsScrollViewInsets = true;
    bool hidesBottomBarWhenPushed = false;
    bool definesPresentationContext = false;
    CGSize preferredContentSize;
    virtual unsigned supportedInterfaceOrientations() const { return 2; }
    virtual bool shouldAutorotate() const { return true; }

    std::shared_ptr<UIResponder> nextResponder() const override;
    std::shared_ptr<UIWindow> responderWindow() const override;

    // The view of the controller's dump, with a header line naming the controller.
    std::string dump();

  protected:
    // The navigation controller uses these to give a pushed controller its parent.
    void setParent(const std::shared_ptr<UIViewController>& p) { parent_ = p; }

  private:
    friend class UINavigationController;
    std::shared_ptr<UIViewController> containmentRoot();
    void performDismiss(bool animated, std::function<void()> completion);
    // Creates this controller's transition context; at its end `body` runs, then the common clean-up,
    // the coordinator's blocks and `completion` (when the transition completed).
    std::shared_ptr<UITransitionContext> startTransition(
        UITransitionContext::Setup setup, const std::shared_ptr<UIPresentationController>& pc,
        const std::shared_ptr<UIViewControllerAnimatedTransitioning>& animator,
        std::function<void(bool)> body, std::function<void()> completion);

    std::optional<std::string> nibName_;
    std::shared_ptr<UIView> view_;
    bool loadingView_ = false;
    AppearanceState appearance_ = AppearanceState::disappeared;
    bool appearanceAnimated_ = false;
    std::weak_ptr<UIViewController> parent_;
    std::vector<std::shared_ptr<UIViewController>> children_;
    std::unique_ptr<UINavigationItem> navigationItem_;
    std::string title_;

    UIModalPresentationStyle modalStyle_ = UIModalPresentationStyle::fullScreen;
    UIModalTransitionStyle transitionStyle_ = UIModalTransitionStyle::coverVertical;
    std::weak_ptr<UIViewControllerTransitioningDelegate> transitioningDelegate_;
    std::shared_ptr<UIViewControllerTransitioningDelegate> retainedDelegate_;
    bool presentedFullScreen_ = false;
    std::shared_ptr<UIPresentationController> presentationController_;
    // The presenter holds what it presents; the presented one points back weakly.
    std::shared_ptr<UIViewController> presented_;
    std::weak_ptr<UIViewController> presenting_;
    std::shared_ptr<UITransitionContext> transition_;
    bool beingPresented_ = false;
    bool beingDismissed_ = false;
    int statusBarUpdates_ = 0;
};

}  // namespace UIKit
