/*
 * Runs toasts and activity indicators from a per-view record of what is shown, what waits and
 * which timer is running. A toast goes through makeToast to show, or into the queue; its timer
 * calls hide, and the end of the fade-out shows the next one. Records are keyed by weak pointers,
 * so they do not keep views alive. Deferred callbacks hold weak views and look at the shared slot
 * directly, so they do nothing once the view or the manager is gone. The free functions forward to
 * the shared manager.
 */
#include "hud/ToastManager.h"

#include <algorithm>

#include "foundation/ProcessReset.h"
#include "uikit/UIActivityIndicatorView.h"
#include "uikit/UIWindow.h"

namespace HUD {

using UIKit::CGFloat;
using UIKit::CGPoint;
using UIKit::CGSize;
using UIKit::UIView;

namespace {
// Callbacks test this slot instead of calling shared(), which would create a new manager after a
// reset just to handle a toast it never knew.
std::unique_ptr<ToastManager>& sharedSlot() {
    static std::unique_ptr<ToastManager> slot;
    return slot;
}
}  // namespace

ToastManager& ToastManager::shared() {
    auto& slot = sharedSlot();
    if (!slot) {
        slot = std::make_unique<ToastManager>();
        Foundation::ProcessReset::add("HUD.ToastManager", [] { sharedSlot().reset(); });
    }
    return *slot;
}

// Drops the records of released views on the way, then finds or creates this view's. References to
// other records stay valid, because erasing from a std::map does not move its elements. Keys
// compare by ownership, so a new view at a released view's address does not inherit its record.
ToastManager::ViewState& ToastManager::stateOf(const std::shared_ptr<UIView>& view) {
    for (auto it = states_.begin(); it != states_.end();)
        if (it->first.expired())
            it = states_.erase(it);
        else
            ++it;
    return states_[view];
}

// Lookup for the const queries: unlike stateOf it adds no record, and a view without one gives
// null.
const ToastManager::ViewState* ToastManager::findState(const std::shared_ptr<UIView>& view) const {
    auto it = states_.find(view);
    return it == states_.end() ? nullptr : &it->second;
}

// Works in the host's own coordinates. For a host 800 high with a bottom inset of 34, padding 10
// and a toast 40 high, the bottom position gives y = 800 - 34 - 10 - 20 = 736. The centre position
// ignores insets and padding.
CGPoint ToastManager::centerFor(const UIView& host, CGSize size, ToastPosition position, CGFloat padding) {
    const auto b = host.bounds();
    const auto insets = host.safeAreaInsets();
    switch (position) {
        case ToastPosition::top:
            return {b.size.width / 2, insets.top + padding + size.height / 2};
        case ToastPosition::bottom:
            return {b.size.width / 2, b.size.height - insets.bottom - padding - size.height / 2};
        case ToastPosition::center:
            break;
    }
    return {b.size.width / 2, b.size.height / 2};
}

void ToastManager::makeToast(const std::shared_ptr<UIView>& view, const std::string& message, double duration,
                             ToastPosition position, std::optional<std::string> title, ToastStyle style) {
    if (!view)
        return;
    // Built before it is known whether it must wait, so a queued toast keeps the size computed
    // from the view's width at this moment.
    auto toast = UIKit::make<ToastView>(message, std::move(title), std::move(style), duration, position,
                                        view->bounds().size.width);
    auto& state = stateOf(view);
    if (!state.active.empty()) {
        state.queue.push_back(toast);
        return;
    }
    show(view, toast);
}

void ToastManager::show(const std::shared_ptr<UIView>& view, const std::shared_ptr<ToastView>& toast) {
    // The centre is worked out here and not in makeToast, so a toast that has waited uses the
    // view's bounds and insets as they are when it appears.
    toast->setCenter(
        centerFor(*view, toast->bounds().size, toast->position(), toast->style().verticalPadding));
    UIView::performWithoutAnimation([&] { toast->setAlpha(0); });
    std::weak_ptr<UIView> weakView = view;
    // Read above whatever is presented over the view, for as long as the view is in the window.
    UIKit::UIWindow::addAboveEverything(
        view, toast,
        [weakView] {
            if (auto v = weakView.lock(); v && sharedSlot())
                sharedSlot()->forgetToasts(v);
        });
    UIView::animate(toast->style().fadeDuration, 0, UIKit::UIViewAnimationOptionCurveEaseOut,
                    [&] { toast->setAlpha(1); });
    std::weak_ptr<ToastView> weakToast = toast;
    // The time runs from the start of the fade-in: with a duration of 3 and a fade of 0.2, the
    // toast is fully opaque for about 2.8 seconds and then begins to fade out.
    auto timer = Foundation::Timer::scheduledTimer(toast->duration(), false,
                                                   [weakView, weakToast](Foundation::Timer&) {
                                                       auto v = weakView.lock();
                                                       auto t = weakToast.lock();
                                                       if (v && t && sharedSlot())
                                                           sharedSlot()->hide(v, t);
                                                   });
    stateOf(view).active.push_back(Shown{toast, timer});
}

void ToastManager::hide(const std::shared_ptr<UIView>& view, const std::shared_ptr<ToastView>& toast) {
    auto& state = stateOf(view);
    auto it = std::find_if(state.active.begin(), state.active.end(),
                           [&](const Shown& s) { return s.toast == toast; });
    // The toast may already have been hidden or forgotten; a second call must not start another
    // fade.
    if (it == state.active.end())
        return;
    if (it->timer)
        it->timer->invalidate();
    // Removed from the active list before the fade, so the view counts as free while the toast is
    // still fading out.
    state.active.erase(it);
    std::weak_ptr<UIView> weakView = view;
    UIView::animate(
        toast->style().fadeDuration, 0, UIKit::UIViewAnimationOptionCurveEaseIn, [&] { toast->setAlpha(0); },
        [toast, weakView](bool) {
            toast->removeFromSuperview();
            auto v = weakView.lock();
            if (!v || !sharedSlot())
                return;
            auto& manager = *sharedSlot();
            auto& st = manager.stateOf(v);
            // Checked at the end of the fade, not at its start: another toast may have been shown
            // meanwhile, or the queue cleared. In the first case the queue waits for that toast's
            // own hide.
            if (st.active.empty() && !st.queue.empty()) {
                auto next = st.queue.front();
                st.queue.pop_front();
                manager.show(v, next);
            }
        });
}

// Takes toasts away without a fade and starts no successor. Clearing the queue also matters for a
// fade already under way, whose completion would otherwise show the next toast on a view that has
// left the window. The activity indicator is left alone.
void ToastManager::forgetToasts(const std::shared_ptr<UIView>& view) {
    auto it = states_.find(view);
    if (it == states_.end())
        return;
    for (const auto& shown : it->second.active) {
        if (shown.timer)
            shown.timer->invalidate();
        shown.toast->removeFromSuperview();
    }
    it->second.active.clear();
    it->second.queue.clear();
}

void ToastManager::makeToastActivity(const std::shared_ptr<UIView>& view, ToastPosition position) {
    if (!view)
        return;
    auto& state = stateOf(view);
    // A second request leaves the existing indicator as it is, even if it asks for another
    // position.
    if (state.activity)
        return;
    ToastStyle style;
    auto box = UIKit::make<UIView>(UIKit::CGRect{0, 0, style.activitySize, style.activitySize});
    box->setBackgroundColor(style.backgroundColor);
    box->layer()->setCornerRadius(style.cornerRadius);
    auto spinner =
        UIKit::make<UIKit::UIActivityIndicatorView>(UIKit::UIActivityIndicatorViewStyle::whiteLarge);
    spinner->setCenter({style.activitySize / 2, style.activitySize / 2});
    spinner->startAnimating();
    box->addSubview(spinner);
    box->setCenter(centerFor(*view, box->bounds().size, position, style.verticalPadding));
    UIView::performWithoutAnimation([&] { box->setAlpha(0); });
    view->addSubview(box);
    UIView::animate(style.fadeDuration, 0, UIKit::UIViewAnimationOptionCurveEaseOut,
                    [&] { box->setAlpha(1); });
    state.activity = box;
}

void ToastManager::hideToastActivity(const std::shared_ptr<UIView>& view) {
    if (!view)
        return;
    auto& state = stateOf(view);
    // The record is emptied before the fade, so a new indicator can be requested while the old one
    // is still disappearing.
    auto box = std::move(state.activity);
    state.activity.reset();
    if (!box)
        return;
    UIView::animate(
        ToastStyle{}.fadeDuration, 0, UIKit::UIViewAnimationOptionCurveEaseIn, [&] { box->setAlpha(0); },
        [box](bool) { box->removeFromSuperview(); });
}

void ToastManager::hideAllToasts(const std::shared_ptr<UIView>& view, bool includeActivity, bool clearQueue) {
    if (!view)
        return;
    auto& state = stateOf(view);
    if (clearQueue)
        state.queue.clear();
    // Works on a copy because hide erases from state.active, which would invalidate an iterator
    // over it. If the queue was kept, its next toast follows when the fade ends.
    std::vector<std::shared_ptr<ToastView>> shown;
    for (const auto& s : state.active)
        shown.push_back(s.toast);
    for (const auto& t : shown)
        hide(view, t);
    if (includeActivity)
        hideToastActivity(view);
}

std::vector<std::shared_ptr<ToastView>> ToastManager::activeToasts(
    const std::shared_ptr<UIView>& view) const {
    std::vector<std::shared_ptr<ToastView>> out;
    if (const auto* st = findState(view))
        for (const auto& s : st->active)
            out.push_back(s.toast);
    return out;
}

std::vector<std::shared_ptr<ToastView>> ToastManager::queuedToasts(
    const std::shared_ptr<UIView>& view) const {
    const auto* st = findState(view);
    return st ? std::vector<std::shared_ptr<ToastView>>(st->queue.begin(), st->queue.end())
              : std::vector<std::shared_ptr<ToastView>>{};
}

std::shared_ptr<UIView> ToastManager::toastActivity(const std::shared_ptr<UIView>& view) const {
    const auto* st = findState(view);
    return st ? st->activity : nullptr;
}

void makeToast(const std::shared_ptr<UIView>& view, const std::string& message, double duration,
               ToastPosition position, std::optional<std::string> title, ToastStyle style) {
    ToastManager::shared().makeToast(view, message, duration, position, std::move(title), std::move(style));
}
void makeToastActivity(const std::shared_ptr<UIView>& view, ToastPosition position) {
    ToastManager::shared().makeToastActivity(view, position);
}
void hideToastActivity(const std::shared_ptr<UIView>& view) {
    ToastManager::shared().hideToastActivity(view);
}
void hideAllToasts(const std::shared_ptr<UIView>& view, bool includeActivity, bool clearQueue) {
    ToastManager::shared().hideAllToasts(view, includeActivity, clearQueue);
}

}  // namespace HUD
