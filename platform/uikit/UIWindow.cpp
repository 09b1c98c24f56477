/*
 * Keeps a root controller's view at the bottom of the window and, on demand, a full-size layer in
 * front for views that must not be covered. addAboveEverything makes that layer on first use,
 * moves a view into it at the place it had in its host, and records the pair as a guest. Hit
 * testing then lets a guest be touched just where its host could be. The records are weak and
 * watch nothing themselves, so one of the drop methods has to run for a guest to go when its host
 * leaves.
 */
#include "uikit/UIWindow.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "uikit/UIApplication.h"
#include "uikit/UIScreen.h"
#include "uikit/UIViewController.h"

namespace UIKit {

namespace {

// The window's top layer: passes a touch on itself to what lies under it, and a touch on one of its
// views that its host would not have had; hides while empty.
// What a touch at `point` (in the window) reaches under the window's top layer `layer`.
std::shared_ptr<UIView> hitTestUnder(const std::shared_ptr<UIWindow>& window, const UIView& layer,
                                     CGPoint point, const UIEvent* event) {
    // Repeats the window's hit test from front to back without the layer, which would otherwise be
    // asked again from inside its own hitTest and recurse.
    if (!window->acceptsHits() || !window->pointInside(point, event))
        return nullptr;
    const auto views = window->subviews();
    for (auto it = views.rbegin(); it != views.rend(); ++it) {
        if (it->get() == &layer)
            continue;
        if (auto hit = (*it)->hitTest((*it)->convertPointFrom(point, nullptr), event))
            return hit;
    }
    return window;
}

class UIWindowTopLayer : public UIView {
  public:
    using UIView::UIView;

    // A view put above everything, with the view it was put above.
    struct Guest {
        std::weak_ptr<UIView> host;
        std::weak_ptr<UIView> view;
        std::function<void()> whenHostGoes;
    };
    std::vector<Guest> guests;

    std::shared_ptr<UIView> hitTest(CGPoint point, const UIEvent* event) override {
        auto hit = UIView::hitTest(point, event);
        if (!hit || hit.get() == this)
            return nullptr;
        auto window = this->window();
        for (const auto& guest : guests) {
            auto view = guest.view.lock();
            if (!view || !hit->isDescendant(view.get()))
                continue;
            auto host = guest.host.lock();
            auto under =
                window ? hitTestUnder(window, *this, convertPointTo(point, nullptr), event) : nullptr;
            // The guest gets the touch when the view under it is the host or lies inside it. Where
            // another view covers the host, or the point falls outside it, null lets the search go
            // on below the layer.
            return host && under && under->isDescendant(host.get()) ? hit : nullptr;
        }
        return hit;
    }
    void didAddSubview(const std::shared_ptr<UIView>& subview) override {
        UIView::didAddSubview(subview);
        setHidden(false);
    }
    void willRemoveSubview(const std::shared_ptr<UIView>& subview) override {
        UIView::willRemoveSubview(subview);
        // The leaving view is still counted here, so 1 means the layer is about to be empty.
        if (subviews().size() <= 1)
            setHidden(true);
    }
};

}  // namespace

UIWindow::UIWindow() : UIView(UIScreen::main().bounds()) {}

void UIWindow::setRootViewController(const std::shared_ptr<UIViewController>& vc) {
    if (vc == root_)
        return;
    // isViewLoaded comes first, as view() would load the old controller's view just to remove it.
    if (root_ && root_->isViewLoaded() && root_->view()->superview().get() == this)
        root_->view()->removeFromSuperview();
    root_ = vc;
    if (!root_)
        return;
    auto view = root_->view();
    view->setFrame(bounds());
    view->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
    bool visible = isKeyWindow() && !isHidden();
    // Begin and end bracket the insertion while the window is on show; otherwise makeKeyAndVisible
    // sends them later.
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
    // Read before the two calls below change it, so a repeated call on a visible key window sends
    // no second round of appearance calls.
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
    // addAboveEverything sets topLayer_ before adding it, so the layer's own arrival also comes
    // through here and needs no reordering.
    if (topLayer_ && subview != topLayer_)
        bringSubviewToFront(topLayer_);
}

void UIWindow::addAboveEverything(const std::shared_ptr<UIView>& host, const std::shared_ptr<UIView>& view,
                                  std::function<void()> whenHostGoes) {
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
    // The view's frame is in its host's coordinates; a null target means the window's.
    CGRect frame = host->convertRectTo(view->frame(), nullptr);
    // To be read, it lies on the screen: a place partly outside the window (a screen slid aside by the
    // menu) moves in, as far as the view's size lets it.
    const CGRect screen = window->bounds();
    // In a window 320 wide, a view 100 wide at x 280 moves to 220. For one 400 wide the upper
    // limit would be -80; max raises it to 0, since std::clamp needs its limits in order.
    frame.origin.x =
        std::clamp(frame.origin.x, screen.minX(), std::max(screen.minX(), screen.maxX() - frame.size.width));
    frame.origin.y =
        std::clamp(frame.origin.y, screen.minY(), std::max(screen.minY(), screen.maxY() - frame.size.height));
    layer->addSubview(view);
    view->setFrame(layer->convertRectFrom(frame, nullptr));
    auto& guests = std::static_pointer_cast<UIWindowTopLayer>(layer)->guests;
    // Keeps one record per view: adding it again replaces host and callback, and the old callback
    // is not run.
    std::erase_if(guests, [&view](const auto& guest) { return guest.view.lock() == view; });
    guests.push_back({host, view, std::move(whenHostGoes)});
}

std::vector<std::shared_ptr<UIView>> UIWindow::viewsAboveEverything() const {
    if (!topLayer_ || topLayer_->superview().get() != this)
        return {};
    return topLayer_->subviews();
}

void UIWindow::dropViewsOfHostsGone() {
    dropGuests([this](const UIView& host) { return host.window().get() == this; });
}

void UIWindow::dropViewsAbove(const UIView& leaving) {
    dropGuests([this, &leaving](const UIView& host) {
        // A host inside the leaving view may still be in the window at this point, so ancestry has
        // to rule it out.
        return host.window().get() == this && !host.isDescendant(&leaving);
    });
}

void UIWindow::dropGuests(const std::function<bool(const UIView& host)>& stays) {
    if (!topLayer_)
        return;
    auto layer = std::static_pointer_cast<UIWindowTopLayer>(topLayer_);
    std::vector<UIWindowTopLayer::Guest> gone;
    std::erase_if(layer->guests, [&](UIWindowTopLayer::Guest& guest) {
        auto view = guest.view.lock();
        // The view is gone or was already taken out of the layer; its record goes without a call
        // to whenHostGoes.
        if (!view || view->superview() != layer)
            return true;
        auto host = guest.host.lock();
        if (host && stays(*host))
            return false;
        gone.push_back(std::move(guest));
        return true;
    });
    // Views are removed and callbacks run once the list is settled, since a callback may add or
    // drop guests and would disturb the pass above.
    for (auto& guest : gone) {
        if (auto view = guest.view.lock())
            view->removeFromSuperview();
        if (guest.whenHostGoes)
            guest.whenHostGoes();
    }
}

std::shared_ptr<CoreGraphics::CGImage> UIWindow::snapshot(double scale) const {
    // A NaN, infinite, zero or negative scale gives an empty 0 by 0 image, before a context is
    // sized with it.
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
