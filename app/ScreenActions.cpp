#include "ScreenActions.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "ScreenDump.h"
#include "sidedrawer/SideDrawerController.h"
#include "uikit/UIApplication.h"
#include "uikit/UINavigationController.h"
#include "uikit/UIScrollView.h"
#include "uikit/UISlider.h"
#include "uikit/UITextField.h"
#include "uikit/UITextView.h"
#include "uikit/UITouchInjection.h"
#include "uikit/UIViewController.h"
#include "uikit/UIWindow.h"

namespace lvt {

using UIKit::CGPoint;

ScreenActions::ScreenActions() = default;
ScreenActions::~ScreenActions() = default;

std::shared_ptr<UIKit::UIWindow> ScreenActions::window() {
    return UIKit::UIApplication::shared().keyWindow();
}

void ScreenActions::press(CGPoint point) {
    if (touch_)
        touch_->end();
    touch_.reset();
    auto w = window();
    if (!w)
        return;
    auto touch = std::make_unique<UIKit::TouchSequence>(point, w);
    // A press nothing takes (ignored interaction, nothing hit) has nothing to move or release.
    if (touch->isActive())
        touch_ = std::move(touch);
}

void ScreenActions::move(CGPoint point) {
    if (touch_)
        touch_->moveTo(point);
}

void ScreenActions::release(CGPoint point) {
    if (!touch_)
        return;
    // A release where the touch already is ends it without a move, which would begin a pan (such as
    // the side drawer's on the main pager) and take a click away from the row under it.
    const auto& touch = touch_->touch();
    if (!touch || touch->locationInWindow() != point)
        touch_->moveTo(point);
    touch_->end();
    touch_.reset();
}

void ScreenActions::cancelTouch() {
    if (touch_)
        touch_->cancel();
    touch_.reset();
}

bool ScreenActions::tap(CGPoint point) {
    auto w = window();
    return w && UIKit::TouchInjector::tap(point, w);
}

bool ScreenActions::tap(const std::shared_ptr<UIKit::UIView>& view) {
    return view && view->window() && UIKit::TouchInjector::tap(ScreenDump::touchPoint(*view), view->window());
}

bool ScreenActions::swipe(Direction direction) {
    auto w = window();
    if (!w)
        return false;
    // In the order of Direction: left, right, up, down.
    static constexpr CGPoint steps[] = {{-1, 0}, {1, 0}, {0, -1}, {0, 1}};
    const auto step = steps[static_cast<int>(direction)];
    std::vector<CGPoint> translations;
    for (int i = 1; i <= 6; ++i) {
        const double distance = 100.0 * i / 6;
        translations.push_back({step.x * distance, step.y * distance});
    }
    const auto b = w->bounds();
    return UIKit::TouchInjector::pan({b.size.width / 2, b.size.height / 2}, translations,
                                     UIKit::TouchEnd::ended, w);
}

bool ScreenActions::scroll(CGPoint point, CGPoint delta) {
    auto w = window();
    if (!w || (delta.x == 0 && delta.y == 0))
        return false;
    for (auto view = w->hitTest(point, nullptr); view; view = view->superview()) {
        auto scrollView = std::dynamic_pointer_cast<UIKit::UIScrollView>(view);
        if (!scrollView || !scrollView->isScrollEnabled())
            continue;
        const auto from = scrollView->contentOffset();
        const auto target = scrollView->clampedContentOffset({from.x + delta.x, from.y + delta.y});
        if (std::abs(target.x - from.x) < 0.5 && std::abs(target.y - from.y) < 0.5)
            continue;  // at its end along this delta: an outer scroll view may still move
        scrollView->simulateDrag({from.x - target.x, from.y - target.y});
        return true;
    }
    return false;
}

bool ScreenActions::slide(const std::shared_ptr<UIKit::UISlider>& slider, float value) {
    auto w = slider ? slider->window() : nullptr;
    const float range = slider ? slider->maximumValue() - slider->minimumValue() : 0;
    if (!w || range <= 0)
        return false;
    const auto bounds = slider->bounds();
    const auto track = slider->trackRect(bounds);
    const auto thumb = slider->thumbRect(bounds, track, slider->value());
    // On the thumb, within the slider (the thumb of a slider at either end reaches out of it).
    const CGPoint press{std::clamp(thumb.midX(), bounds.minX() + 1, bounds.maxX() - 1),
                        std::clamp(thumb.midY(), bounds.minY() + 1, bounds.maxY() - 1)};
    const double distance = (value - slider->value()) / range * track.size.width;
    UIKit::TouchSequence touch(slider->convertPointTo(press, nullptr), w);
    const auto hit = touch.hitView();
    if (!touch.isActive() || !hit || (hit != slider && !hit->isDescendant(slider.get()))) {
        touch.cancel();
        return false;
    }
    constexpr int steps = 5;
    for (int i = 1; i <= steps; ++i)
        touch.moveBy({distance * i / steps, 0});
    touch.end();
    return true;
}

namespace {

// Applies the edit to the focused field or text view; false when neither is focused.
template <class FieldEdit, class TextViewEdit>
bool editFocused(FieldEdit fieldEdit, TextViewEdit textViewEdit) {
    auto w = ScreenActions::window();
    auto responder = w ? w->firstResponder() : nullptr;
    if (auto field = std::dynamic_pointer_cast<UIKit::UITextField>(responder))
        return fieldEdit(*field);
    if (auto textView = std::dynamic_pointer_cast<UIKit::UITextView>(responder))
        return textViewEdit(*textView);
    return false;
}

}  // namespace

bool ScreenActions::type(const std::string& text) {
    return editFocused([&](UIKit::UITextField& f) { return f.simulateTyping(text); },
                       [&](UIKit::UITextView& t) { return t.simulateTyping(text); });
}

bool ScreenActions::deleteBackward() {
    return editFocused([](UIKit::UITextField& f) { return f.simulateDelete(); },
                       [](UIKit::UITextView& t) { return t.simulateDelete(); });
}

bool ScreenActions::submit() {
    return editFocused([](UIKit::UITextField& f) { return f.simulateReturn(); },
                       [](UIKit::UITextView& t) { return t.simulateTyping("\n"); });
}

namespace {

// The frontmost controller in the window's tree that owns a view there and that `accept` takes.
template <class Controller, class Accept>
std::shared_ptr<Controller> frontmost(const std::shared_ptr<UIKit::UIView>& view, const Accept& accept) {
    if (view->isHidden() || view->alpha() < 0.01)
        return nullptr;
    const auto& subviews = view->subviews();
    for (auto it = subviews.rbegin(); it != subviews.rend(); ++it)
        if (auto found = frontmost<Controller>(*it, accept))
            return found;
    auto controller = std::dynamic_pointer_cast<Controller>(view->owningViewController());
    return controller && accept(*controller) ? controller : nullptr;
}

}  // namespace

bool ScreenActions::goBack() {
    auto w = window();
    if (!w)
        return false;
    auto top = w->topViewController();
    if (top && top != w->rootViewController() && !top->isBeingPresented() && !top->isBeingDismissed()) {
        top->dismiss(true);
        return true;
    }
    // An open drawer lies over the screen it slid aside: it closes first.
    if (auto drawer = frontmost<SideDrawer::SideDrawerController>(
            w, [](const SideDrawer::SideDrawerController& d) { return d.isLeftViewVisible(); })) {
        drawer->hideLeftView(true);
        return true;
    }
    auto nav = frontmost<UIKit::UINavigationController>(
        w, [](const UIKit::UINavigationController& n) { return n.viewControllers().size() > 1; });
    if (!nav || nav->isTransitioning())
        return false;
    return nav->popViewController(true) != nullptr;
}

}  // namespace lvt
