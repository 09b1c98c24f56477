/*
 * Turns the touches a control receives into state changes, tracking hooks and actions. Each touch
 * handler updates touchInside_ and the highlight, calls the hook a subclass may override, then
 * sends the matching events to the entries whose mask overlaps them. Only the first touch of a set
 * is looked at. The handlers hold a strong reference to the control, since a hook or action may
 * drop the last outside one.
 */
#include "uikit/UIControl.h"

namespace UIKit {

void UIControl::addAction(Action action, unsigned events) {
    if (action && events)
        actions_.push_back({std::move(action), events});
}

void UIControl::removeAllActions(unsigned events) {
    // Clears only the given bits, so an entry for touch down and touch up inside (0x41) that loses
    // 0x40 stays for touch down. Entries left with no bits are erased.
    for (auto& e : actions_)
        e.events &= ~events;
    std::erase_if(actions_, [](const Entry& e) { return e.events == 0; });
}

unsigned UIControl::allControlEvents() const {
    unsigned all = 0;
    for (const auto& e : actions_)
        all |= e.events;
    return all;
}

std::size_t UIControl::actionCount(unsigned events) const {
    std::size_t n = 0;
    for (const auto& e : actions_)
        if (e.events & events)
            ++n;
    return n;
}

void UIControl::sendActions(unsigned events, const UIEvent* event) {
    auto keep = selfAs<UIControl>();
    // Iterates over a copy so that an action may add or remove actions. One removed during the
    // pass still runs, and one added waits for the next send.
    auto entries = actions_;
    for (const auto& e : entries)
        if (e.events & events)
            e.action(*this, event);
}

void UIControl::setEnabled(bool e) {
    if (e != enabled_)
        setNeedsDisplay();
    // Stored before dimWhileDisabled, which reads it.
    enabled_ = e;
    dimWhileDisabled();
    if (!e && tracking_)
        cancelTracking(nullptr);
}

void UIControl::setAlpha(CGFloat alpha) {
    UIView::setAlpha(alpha);
    dimWhileDisabled();
}

void UIControl::dimWhileDisabled() {
    // Only the layer is dimmed and alpha() keeps the caller's value: an alpha of 0.5 is drawn at
    // 0.2 while disabled.
    if (layer())
        layer()->setOpacity(static_cast<float>(alpha() * (enabled_ ? 1 : kDisabledOpacity)));
}

void UIControl::setSelected(bool s) {
    if (s != selected_)
        setNeedsDisplay();
    selected_ = s;
}
void UIControl::setHighlighted(bool h) {
    if (h != highlighted_)
        setNeedsDisplay();
    highlighted_ = h;
}

// The bits combine, so a control both disabled and selected gives 2 | 4 = 6.
unsigned UIControl::state() const {
    unsigned s = UIControlStateNormal;
    if (highlighted_)
        s |= UIControlStateHighlighted;
    if (!enabled_)
        s |= UIControlStateDisabled;
    if (selected_)
        s |= UIControlStateSelected;
    return s;
}

bool UIControl::beginTracking(const UITouch&, const UIEvent*) {
    return true;
}
bool UIControl::continueTracking(const UITouch&, const UIEvent*) {
    return true;
}
void UIControl::endTracking(const UITouch*, const UIEvent*) {}
void UIControl::cancelTracking(const UIEvent*) {}

void UIControl::touchesBegan(const UITouchSet& touches, const UIEvent& event) {
    if (!enabled_ || touches.empty())
        return;
    auto keep = selfAs<UIControl>();
    const auto& touch = *touches.front();
    touchInside_ = true;
    // Returning false only turns off the later tracking hooks; the highlight and the events go on
    // as usual.
    tracking_ = beginTracking(touch, &event);
    setHighlighted(true);
    sendActions(UIControlEventTouchDown, &event);
}

void UIControl::touchesMoved(const UITouchSet& touches, const UIEvent& event) {
    if (!enabled_ || touches.empty())
        return;
    auto keep = selfAs<UIControl>();
    const auto& touch = *touches.front();
    // Read before the update, as enter and exit are sent only when the two values differ.
    bool wasInside = touchInside_;
    touchInside_ = bounds().contains(touch.location(keep));
    setHighlighted(touchInside_);
    if (tracking_)
        tracking_ = continueTracking(touch, &event);
    if (touchInside_ && !wasInside)
        sendActions(UIControlEventTouchDragEnter, &event);
    if (!touchInside_ && wasInside)
        sendActions(UIControlEventTouchDragExit, &event);
    sendActions(touchInside_ ? UIControlEventTouchDragInside : UIControlEventTouchDragOutside, &event);
}

void UIControl::touchesEnded(const UITouchSet& touches, const UIEvent& event) {
    if (!enabled_ || touches.empty())
        return;
    auto keep = selfAs<UIControl>();
    const auto& touch = *touches.front();
    touchInside_ = bounds().contains(touch.location(keep));
    setHighlighted(false);
    if (tracking_)
        endTracking(&touch, &event);
    tracking_ = false;
    sendActions(touchInside_ ? UIControlEventTouchUpInside : UIControlEventTouchUpOutside, &event);
    // Reset after the actions have run, so they can still read isTouchInside().
    touchInside_ = false;
}

void UIControl::touchesCancelled(const UITouchSet&, const UIEvent& event) {
    auto keep = selfAs<UIControl>();
    // A control disabled while tracking still passes this test, so its highlight and flags get
    // reset.
    if (!enabled_ && !tracking_)
        return;  // a touch it never took
    setHighlighted(false);
    if (tracking_)
        cancelTracking(&event);
    tracking_ = false;
    touchInside_ = false;
    sendActions(UIControlEventTouchCancel, &event);
}

}  // namespace UIKit
