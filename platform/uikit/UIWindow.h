#pragma once
// A window: the root of a view tree, the hit-test root and the home of one first responder. Making it
// key and visible registers it with the application and installs its root controller's view.

#include <memory>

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

    // The window's picture as it stands: its bounds at `scale` pixels per point (RGBA, not
    // premultiplied). A scale that is not positive and finite, or a window too large for a bitmap,
    // gives an image without pixels.
    std::shared_ptr<CoreGraphics::CGImage> snapshot(double scale) const;
    // Draws the window's views into `context` (of the window's size, at the context's scale).
    void render(CoreGraphics::CGContext& context) const;

  private:
    friend class UIResponder;
    // Only UIResponder changes it (become/resign).
    void setFirstResponder(const std::shared_ptr<UIResponder>& r) { firstResponder_ = r; }

    std::shared_ptr<UIViewController> root_;
    std::weak_ptr<UIResponder> firstResponder_;
};

}  // namespace UIKit
