#include "uikit/UIWindow.h"

#include <algorithm>
#include <cmath>

#include "uikit/UIApplication.h"
#include "uikit/UIScreen.h"
#include "uikit/UIViewController.h"

namespace UIKit {

namespace {

// The window's top layer: passes a touch on itself to what lies under it, and hides while empty.
class UIWindowTopLayer : public UIView {
  public:
    using UIView::UIView;

    std::shared_ptr<UIView> hitTest(CGPoint point, const UIEvent* event) override {
        auto hit = UIView::hitTest(point, event);
        return hit.get() == this ? nullptr : hit;
    }
    void didAddSubview(const std::shared_ptr<UIView>& subview) override {
        UIView::didAddSubview(subview);
        setHidden(false);
    }
    void willRemoveSubview(const std::shared_ptr<UIView>& subview) override {
        UIView::willRemoveSubview(subview);
        if (subviews().size() <= 1)
            setHidden(true);
    }
};

}  // namespace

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

void UIWindow::didAddSubview(const std::shared_ptr<UIView>& subview) {
    UIView::didAddSubview(subview);
    if (topLayer_ && subview != topLayer_)
        bringSubviewToFront(topLayer_);
}

void UIWindow::addAboveEverything(const std::shared_ptr<UIView>& host, const std::shared_ptr<UIView>& view) {
    if (!host || !view)
        return;
    auto window = host->window();
    if (!window) {
        host->addSubview(view);
        return;
    }
    if (!window->topLayer_) {
        window->topLayer_ = make<UIWindowTopLayer>(window->bounds());
        window->topLayer_->setAutoresizingMask(UIViewAutoresizingFlexibleWidth |
                                               UIViewAutoresizingFlexibleHeight);
        window->topLayer_->setHidden(true);
    }
    auto& layer = window->topLayer_;
    if (layer->superview() != window) {
        layer->setFrame(window->bounds());
        window->addSubview(layer);
    }
    CGRect frame = host->convertRectTo(view->frame(), nullptr);
    // To be read, it lies on the screen: a place partly outside the window (a screen slid aside by the
    // menu) moves in, as far as the view's size lets it.
    const CGRect screen = window->bounds();
    frame.origin.x =
        std::clamp(frame.origin.x, screen.minX(), std::max(screen.minX(), screen.maxX() - frame.size.width));
    frame.origin.y =
        std::clamp(frame.origin.y, screen.minY(), std::max(screen.minY(), screen.maxY() - frame.size.height));
    layer->addSubview(view);
    view->setFrame(layer->convertRectFrom(frame, nullptr));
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
