#pragma once
// Toasts on any view: one toast shown at a time per view, later ones queued in order; each stays for
// its duration on the run loop's clock, fades out and lets the next one in. Apart from the toasts, a
// view may show one toast activity indicator (a spinner in a dark square). A toast is placed on its view's
// part of the window, in the window's top layer (above whatever is presented over the view), and goes
// with its view: once the view leaves the window (its screen popped or dismissed, the view released),
// its toasts are taken away at once and those queued for it dropped. A toast takes no touch; the
// activity indicator stays in the view. Main thread only.
//
//   HUD::makeToast(navigationView, "Kiểm tra kết nối internet", 3, HUD::ToastPosition::center, "Thông báo");
//   HUD::makeToastActivity(navigationView, HUD::ToastPosition::center);
//   HUD::hideToastActivity(navigationView);

#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "foundation/Timer.h"
#include "hud/ToastStyle.h"
#include "hud/ToastView.h"
#include "uikit/UIView.h"

namespace HUD {

class ToastManager {
  public:
    // Dropped by the process reset.
    static ToastManager& shared();

    // Shows a toast, or queues it while another is shown on the view.
    void makeToast(const std::shared_ptr<UIKit::UIView>& view, const std::string& message,
                   double duration = 3, ToastPosition position = ToastPosition::center,
                   std::optional<std::string> title = std::nullopt, ToastStyle style = ToastStyle{});
    // Shows the activity indicator unless the view shows one already.
    void makeToastActivity(const std::shared_ptr<UIKit::UIView>& view, ToastPosition position);
    void hideToastActivity(const std::shared_ptr<UIKit::UIView>& view);
    // Hides the toasts shown (and the activity indicator when asked); clearing the queue first means
    // nothing follows them.
    void hideAllToasts(const std::shared_ptr<UIKit::UIView>& view, bool includeActivity = false,
                       bool clearQueue = true);

    // What the view shows and holds.
    std::vector<std::shared_ptr<ToastView>> activeToasts(const std::shared_ptr<UIKit::UIView>& view) const;
    std::vector<std::shared_ptr<ToastView>> queuedToasts(const std::shared_ptr<UIKit::UIView>& view) const;
    std::shared_ptr<UIKit::UIView> toastActivity(const std::shared_ptr<UIKit::UIView>& view) const;

  private:
    struct Shown {
        std::shared_ptr<ToastView> toast;
        std::shared_ptr<Foundation::Timer> timer;
    };
    struct ViewState {
        std::vector<Shown> active;
        std::deque<std::shared_ptr<ToastView>> queue;
        std::shared_ptr<UIKit::UIView> activity;
    };
    using Key = std::weak_ptr<UIKit::UIView>;

    ViewState& stateOf(const std::shared_ptr<UIKit::UIView>& view);
    const ViewState* findState(const std::shared_ptr<UIKit::UIView>& view) const;
    void show(const std::shared_ptr<UIKit::UIView>& view, const std::shared_ptr<ToastView>& toast);
    void hide(const std::shared_ptr<UIKit::UIView>& view, const std::shared_ptr<ToastView>& toast);
    // The view has left the window: its toasts, shown and queued, are forgotten.
    void forgetToasts(const std::shared_ptr<UIKit::UIView>& view);
    static UIKit::CGPoint centerFor(const UIKit::UIView& host, UIKit::CGSize size, ToastPosition position,
                                    UIKit::CGFloat padding);

    std::map<Key, ViewState, std::owner_less<>> states_;
};

// The shared manager's operations.
void makeToast(const std::shared_ptr<UIKit::UIView>& view, const std::string& message, double duration = 3,
               ToastPosition position = ToastPosition::center,
               std::optional<std::string> title = std::nullopt, ToastStyle style = ToastStyle{});
void makeToastActivity(const std::shared_ptr<UIKit::UIView>& view,
                       ToastPosition position = ToastPosition::center);
void hideToastActivity(const std::shared_ptr<UIKit::UIView>& view);
void hideAllToasts(const std::shared_ptr<UIKit::UIView>& view, bool includeActivity = false,
                   bool clearQueue = true);

}  // namespace HUD
