#pragma once
// A stack of controllers with a navigation bar. Only the top controller's view is in the navigation
// view (under the bar), and only it gets appearance callbacks. Push and pop send the callbacks in the
// platform's order (will disappear of the old top, will appear of the new, then did disappear, did
// appear, then the delegate's didShow). Animated transitions last 0.35 s on the run loop's clock and
// ignore touches meanwhile; a push or pop during one first completes it at once. While the navigation
// controller is not on screen the stack changes without callbacks. Its bar is a plain UINavigationBar
// unless the controller is made with a bar class, whose bars are made as an interface file makes them;
// the bar is as high as it says it fits. A screen that does not extend under the top bar lies below the
// place the bar is laid out at, whatever transform the bar gives itself.

#include <functional>
#include <memory>
#include <vector>

#include "uikit/UIGestureRecognizer.h"
#include "uikit/UINavigationBar.h"
#include "uikit/UIViewController.h"

namespace UIKit {

class UINavigationController;

class UINavigationControllerDelegate {
  public:
    virtual ~UINavigationControllerDelegate() = default;
    virtual void willShow(UINavigationController&, const std::shared_ptr<UIViewController>&,
                          bool /*animated*/) {}
    virtual void didShow(UINavigationController&, const std::shared_ptr<UIViewController>&,
                         bool /*animated*/) {}
};

class UINavigationController : public UIViewController {
  public:
    static constexpr double transitionDuration = 0.35;

    explicit UINavigationController(std::shared_ptr<UIViewController> root = nullptr)
        : pendingRoot_(std::move(root)) {}
    explicit UINavigationController(std::optional<std::string> nibName)
        : UIViewController(std::move(nibName)) {}
    // The bar class: what makes the controller's bar.
    using NavigationBarClass = std::function<std::shared_ptr<UINavigationBar>()>;
    template <class Bar>
    static NavigationBarClass navigationBarClass() {
        return [] { return make<Bar>(NSCoder{}); };
    }
    explicit UINavigationController(NavigationBarClass barClass,
                                    std::shared_ptr<UIViewController> root = nullptr)
        : pendingRoot_(std::move(root)), barClass_(std::move(barClass)) {}

    std::vector<std::shared_ptr<UIViewController>> viewControllers() const { return children(); }
    void setViewControllers(const std::vector<std::shared_ptr<UIViewController>>& stack, bool animated);
    std::shared_ptr<UIViewController> topViewController() const;
    // The top controller, or what is presented over the navigation controller.
    std::shared_ptr<UIViewController> visibleViewController() const;

    virtual void pushViewController(const std::shared_ptr<UIViewController>& vc, bool animated);
    // The popped controller; null at the root.
    virtual std::shared_ptr<UIViewController> popViewController(bool animated);
    std::vector<std::shared_ptr<UIViewController>> popToRootViewController(bool animated);
    std::vector<std::shared_ptr<UIViewController>> popToViewController(
        const std::shared_ptr<UIViewController>& vc, bool animated);
    bool isTransitioning() const { return static_cast<bool>(pendingFinish_); }

    const std::shared_ptr<UINavigationBar>& navigationBar();
    bool isNavigationBarHidden() const { return barHidden_; }
    // The top screen is fitted to the bar shown or hidden at the next layout pass.
    void setNavigationBarHidden(bool hidden, bool animated);

    std::shared_ptr<UINavigationControllerDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(const std::shared_ptr<UINavigationControllerDelegate>& d) { delegate_ = d; }
    // An edge pan on the navigation view that pops when it ends past a third of the width. Without a
    // delegate of its own it only begins when there is something to pop.
    const std::shared_ptr<UIScreenEdgePanGestureRecognizer>& interactivePopGestureRecognizer();

    std::vector<std::shared_ptr<UIViewController>> childrenForAppearance() const override;
    void loadView() override;
    void viewWillLayoutSubviews() override;

  protected:
    void didInit() override;

  private:
    void changeStack(std::vector<std::shared_ptr<UIViewController>> stack, bool animated, bool push);
    void finishPendingTransition();
    void installTopView(const std::shared_ptr<UIViewController>& top);
    CGRect barFrame() const;
    // Puts the bar at barFrame() by its centre and bounds, so that a bar with a transform of its own keeps
    // it.
    void placeBar();

    std::shared_ptr<UIViewController> pendingRoot_;
    NavigationBarClass barClass_;
    std::shared_ptr<UINavigationBar> bar_;
    bool barHidden_ = false;
    std::weak_ptr<UINavigationControllerDelegate> delegate_;
    std::shared_ptr<UIScreenEdgePanGestureRecognizer> popGesture_;
    std::shared_ptr<UIGestureRecognizerDelegate> popGestureGate_;
    std::function<void()> pendingFinish_;
    std::uint64_t transitionGeneration_ = 0;
};

}  // namespace UIKit
