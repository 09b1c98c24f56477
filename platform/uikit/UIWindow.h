#pragma once
// A window: the root of a view tree, the hit-test root and the home of one first responder. Making it
// key and visible registers it with the application and installs its root controller's view.
//
// Its top layer holds what must be read above everything the window shows (toasts, notices): it stays
// above every other view of the window (the root's view, the containers of the controllers presented,
// also those presented after it), so it is drawn last and listed last. It fills the window, takes no
// touch itself (a touch goes to what lies under it unless one of its views takes it) and is hidden
// while it holds nothing. Each of its views stays only while the view it was put above (its host) is
// in the window, and takes a touch only where that host would have.

#include <functional>
#include <memory>
#include <vector>

#include "coregraphics/CGImage.h"
#include "uikit/UIView.h"

namespace UIKit {

class UIViewController;

class UIWindow : public UIView {
  public:
    UIWindow();
    explicit UIWindow(const CGRect& frame) : UIView(frame) {}

    std::shared_ptr<UIViewController> rootViewController() const { return root_; }
    // Replaces the root controller's view in the window (sized to the window's bounds).
    void setRootViewController(const std::shared_ptr<UIViewController>& vc);
    void makeKeyAndVisible();
    void makeKey();
    bool isKeyWindow() const;

    std::shared_ptr<UIResponder> firstResponder() const { return firstResponder_.lock(); }
    std::shared_ptr<UIResponder> nextResponder() const override;

    // The controller on top: the root, or the last controller presented over it.
    std::shared_ptr<UIViewController> topViewController() const;

    void layoutSubviews() override;
    void didAddSubview(const std::shared_ptr<UIView>& subview) override;

    // Adds `view` above everything `host`'s window shows, over the place of `host` it is framed at:
    // `view`'s frame, given in `host`'s coordinates, is moved into the window's top layer, and into the
    // window's bounds where it lies partly outside them (a host slid aside by the menu). While `host` is
    // in no window, `view` goes into `host` as it is.
    //
    // `view` never outlives `host` there: once `host` leaves the window (taken out, released, or its
    // screen popped or dismissed, as soon as that starts), `view` is taken out of the layer at once and
    // `whenHostGoes` is called. A
    // touch on `view` reaches it only where it would have reached `host`: on a screen presented over
    // `host` it goes to that screen, as if `view` lay in `host`.
    static void addAboveEverything(const std::shared_ptr<UIView>& host, const std::shared_ptr<UIView>& view,
                                   std::function<void()> whenHostGoes = {});
    // The views put above everything that the top layer holds now, in the order they are drawn.
    std::vector<std::shared_ptr<UIView>> viewsAboveEverything() const;
    // Takes out of the top layer, at once, the views put above `leaving` or a view within it (telling
    // their owners), as if their hosts had left the window already: a screen popped or dismissed takes
    // its views with it as it starts to leave, not once its transition has ended.
    void dropViewsAbove(const UIView& leaving);

    // The window's picture as it stands: its bounds at `scale` pixels per point (RGBA, not
    // premultiplied). A scale that is not positive and finite, or a window too large for a bitmap,
    // gives an image without pixels.
    std::shared_ptr<CoreGraphics::CGImage> snapshot(double scale) const;
    // Draws the window's views into `context` (of the window's size, at the context's scale).
    void render(CoreGraphics::CGContext& context) const;

  private:
    friend class UIResponder;
    friend class UIView;
    // Takes out of the top layer the views whose hosts are no longer in this window (telling their
    // owners) and forgets those taken out by others. UIView calls it whenever views leave the window.
    void dropViewsOfHostsGone();
    // Takes out the views whose hosts `stays` does not keep, and those taken out by others.
    void dropGuests(const std::function<bool(const UIView& host)>& stays);
    // Only UIResponder changes it (become/resign).
    void setFirstResponder(const std::shared_ptr<UIResponder>& r) { firstResponder_ = r; }

    std::shared_ptr<UIViewController> root_;
    std::weak_ptr<UIResponder> firstResponder_;
    // Made on first use.
    std::shared_ptr<UIView> topLayer_;
};

}  // namespace UIKit
