#include "uikit/UIWindow.h"

#include <cmath>

#include "uikit/UIApplication.h"
#include "uikit/UIScreen.h"
#include "uikit/UIViewController.h"

namespace UIKit {

UIWindow::UIWindow() : UIView(UIScreen::main().bounds()) {}

void UIWindow::setRootViewController(const std::shared_ptr<UIViewController>& vc) {
    if (vc == root_)
        return;
    if (root_ && root_->isViewLoaded() && root_->view()->superview().get() == this)
        root_->view()->removeFromSuperview();
    root_ = vc;
    if (!root_)
        return;
    auto view = root_->view();
    view->setFrame(bounds());
    view->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
    bool visible = isKeyWindow() && !isHidden();
    if (visible)
        root_->beginAppearanceTransition(true, false);
    insertSubview(view, 0);
    if (visible)
        root_->endAppearanceTransition();
}

void UIWindow::makeKey() {
    auto& app = UIApplication::shared();
    app.noteWindow(selfAs<UIWindow>());
    app.setKeyWindow(selfAs<UIWindow>());
}

void UIWindow::makeKeyAndVisible() {
    bool wasVisible = isKeyWindow() && !isHidden();
    makeKey();
    setHidden(false);
    if (!wasVisible && root_) {
        root_->beginAppearanceTransition(true, false);
        root_->endAppearanceTransition();
    }
    setNeedsLayout();
}

bool UIWindow::isKeyWindow() const {
    return UIApplication::shared().keyWindow().get() == this;
}

std::shared_ptr<UIResponder> UIWindow::nextResponder() const {
    auto& app = UIApplication::shared();
    return std::static_pointer_cast<UIResponder>(app.shared_from_this());
}

std::shared_ptr<UIViewController> UIWindow::topViewController() const {
    auto top = root_;
    while (top && top->presentedViewController())
        top = top->presentedViewController();
    return top;
}

void UIWindow::layoutSubviews() {
    if (root_ && root_->isViewLoaded() && root_->view()->superview().get() == this)
        root_->view()->setFrame(bounds());
}

std::shared_ptr<CoreGraphics::CGImage> UIWindow::snapshot(double scale) const {
    if (!std::isfinite(scale) || scale <= 0)
        return std::make_shared<CoreGraphics::CGImage>(0, 0, std::vector<std::uint8_t>{});
    CoreGraphics::CGContext context(bounds().size, scale);
    render(context);
    return context.makeImage();
}

void UIWindow::render(CoreGraphics::CGContext& context) const {
    if (layer())
        layer()->render(context);
}

}  // namespace UIKit
