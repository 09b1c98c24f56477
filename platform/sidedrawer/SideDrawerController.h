#pragma once
// A container of a root controller and a left controller: showing the left view slides the root view
// right by leftViewWidth (0.3 s on the run loop's clock when animated). The left view loads at the
// container's first layout pass, or when it is first shown or dragged open, whichever comes first. The
// root view clips its content to its bounds, so nothing of it is drawn over the left view.
//
// Opening and closing: the calls below, a pan (panGesture, on the container's view at first; callers
// may move it to another view), and a tap on the slid-aside root view, which closes. The pan begins only
// for a drag mostly sideways towards where the drawer goes (right while it is closed, left while it is
// open), so that the lists and pagers under it keep the other drags; the controller is its delegate. While
// isLeftViewEnabled is false the left view does not open. The delegate hears will show and did show
// around each opening, and did hide after each closing; a drag that ends where it began tells nothing.

#include <memory>

#include "uikit/UIGestureRecognizer.h"
#include "uikit/UIViewController.h"

namespace SideDrawer {

class SideDrawerController;

class SideDrawerDelegate {
  public:
    virtual ~SideDrawerDelegate() = default;
    virtual void willShowLeftView(SideDrawerController&, UIKit::UIView& /*leftView*/) {}
    virtual void didShowLeftView(SideDrawerController&, UIKit::UIView& /*leftView*/) {}
    virtual void didHideLeftView(SideDrawerController&, UIKit::UIView& /*leftView*/) {}
};

class SideDrawerController : public UIKit::UIViewController, public UIKit::UIGestureRecognizerDelegate {
  public:
    enum class LeftViewState { hidden, showing, shown, hiding };
    static constexpr double kAnimationDuration = 0.3;

    // Only a left drawer is offered; a right controller is not supported and must be null.
    SideDrawerController(std::shared_ptr<UIKit::UIViewController> rootViewController,
                         std::shared_ptr<UIKit::UIViewController> leftViewController,
                         std::shared_ptr<UIKit::UIViewController> rightViewController = nullptr);

    const std::shared_ptr<UIKit::UIViewController>& rootViewController() const { return root_; }
    const std::shared_ptr<UIKit::UIViewController>& leftViewController() const { return left_; }
    // The view holding the left controller's view, once loaded.
    std::shared_ptr<UIKit::UIView> leftView() const { return leftContainer_; }

    UIKit::CGFloat leftViewWidth() const { return leftViewWidth_; }
    void setLeftViewWidth(UIKit::CGFloat width);
    // The look of the left view's presentation, as the caller numbers it; every style slides here.
    int leftViewPresentationStyle = 0;
    bool isLeftViewEnabled = true;
    std::shared_ptr<SideDrawerDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(const std::shared_ptr<SideDrawerDelegate>& d) { delegate_ = d; }
    const std::shared_ptr<UIKit::UIPanGestureRecognizer>& panGesture() const { return pan_; }

    LeftViewState leftViewState() const { return state_; }
    bool isLeftViewVisible() const {
        return state_ == LeftViewState::shown || state_ == LeftViewState::showing;
    }
    bool isLeftViewLoaded() const { return leftContainer_ != nullptr; }

    void showLeftView(bool animated);
    void hideLeftView(bool animated);
    void toggleLeftView(bool animated);

    void loadView() override;
    void viewWillLayoutSubviews() override;
    std::vector<std::shared_ptr<UIKit::UIViewController>> childrenForAppearance() const override;
    bool gestureRecognizerShouldBegin(UIKit::UIGestureRecognizer& gesture) override;

  protected:
    void didInit() override;

  private:
    void loadLeftView();
    void settle(bool open, bool animated);
    void placeRoot(UIKit::CGFloat x);
    void handlePan(UIKit::UIGestureRecognizer& gesture);

    std::shared_ptr<UIKit::UIViewController> root_;
    std::shared_ptr<UIKit::UIViewController> left_;
    std::shared_ptr<UIKit::UIView> leftContainer_;
    std::shared_ptr<UIKit::UIView> rootCover_;
    std::shared_ptr<UIKit::UIPanGestureRecognizer> pan_;
    std::weak_ptr<SideDrawerDelegate> delegate_;
    UIKit::CGFloat leftViewWidth_ = 250;
    LeftViewState state_ = LeftViewState::hidden;
    unsigned generation_ = 0;
    bool panning_ = false;
    bool panOpened_ = false;  // the drag told will show
};

// The drawer among `controller` and its ancestors, or null.
std::shared_ptr<SideDrawerController> sideMenuController(const UIKit::UIViewController& controller);

}  // namespace SideDrawer
