#pragma once
// A progress HUD: a view covering its host with a bezel in the middle (moved by `offset`) that holds a
// spinner or a custom view, and a label under it. The bezel is the content plus `margin` on every side.
//
//   auto hud = HUD::HUDView::forView(host);
//   host->addSubview(hud);
//   hud->label()->setText("Đang tải");
//   hud->show(true);
//   hud->hide(true, 2.0);
//
// States: hidden -> visible (show) -> hiding (an animated hide: 0.3 s fade on the run loop's clock) ->
// hidden. An unanimated hide ends at once. At the end of a hide the HUD leaves its host when
// removeFromSuperViewOnHide is set, and the delegate hears hudWasHidden exactly once. Hiding a HUD that
// is hidden or already hiding does nothing, so a delayed hide that comes late does nothing either; a
// show cancels a pending delayed hide. While it takes touches (the default) the HUD swallows every
// touch on its host; with user interaction off, touches reach the views under it.

#include <memory>
#include <optional>

#include "foundation/Timer.h"
#include "uikit/UIActivityIndicatorView.h"
#include "uikit/UILabel.h"
#include "uikit/UIView.h"

namespace HUD {

class HUDView;

enum class HUDMode { indeterminate, customView };
enum class HUDBackgroundStyle { solidColor, blur };

class HUDDelegate {
  public:
    virtual ~HUDDelegate() = default;
    virtual void hudWasHidden(HUDView& hud) = 0;
};

// The rounded box behind the content.
class HUDBezelView : public UIKit::UIView {
  public:
    using UIView::UIView;
    HUDBackgroundStyle style = HUDBackgroundStyle::blur;
    // The bezel's colour (its background).
    std::optional<UIKit::UIColor> color() const { return backgroundColor(); }
    void setColor(std::optional<UIKit::UIColor> c) { setBackgroundColor(c); }
};

class HUDView : public UIKit::UIView {
  public:
    enum class State { hidden, visible, hiding };
    static constexpr double kAnimationDuration = 0.3;

    using UIView::UIView;
    // A HUD the size of `host`'s bounds (not yet added to it).
    static std::shared_ptr<HUDView> forView(const std::shared_ptr<UIKit::UIView>& host);
    ~HUDView() override;

    State state() const { return state_; }
    HUDMode mode() const { return mode_; }
    void setMode(HUDMode m);
    std::shared_ptr<UIKit::UIView> customView() const { return customView_; }
    void setCustomView(std::shared_ptr<UIKit::UIView> view);
    const std::shared_ptr<HUDBezelView>& bezelView() const { return bezel_; }
    const std::shared_ptr<UIKit::UILabel>& label() const { return label_; }
    const std::shared_ptr<UIKit::UIActivityIndicatorView>& activityIndicator() const { return spinner_; }
    std::optional<UIKit::UIColor> activityIndicatorColor() const { return spinner_->color; }
    void setActivityIndicatorColor(std::optional<UIKit::UIColor> c) { spinner_->color = c; }
    // Space between the bezel's edge and its content.
    UIKit::CGFloat margin = 20;
    // The bezel's centre relative to the HUD's centre.
    UIKit::CGPoint offset;
    bool removeFromSuperViewOnHide = false;
    std::shared_ptr<HUDDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(const std::shared_ptr<HUDDelegate>& d) { delegate_ = d; }

    void show(bool animated);
    void hide(bool animated);
    // Hides after `delay` seconds of the run loop's clock (if it is still visible then).
    void hide(bool animated, double afterDelay);
    bool hasScheduledHide() const { return delayedHide_ != nullptr; }

    void layoutSubviews() override;

  protected:
    void didInit() override;

  private:
    UIKit::CGSize contentSize() const;
    void finishHiding();
    void cancelDelayedHide();

    State state_ = State::hidden;
    HUDMode mode_ = HUDMode::indeterminate;
    std::shared_ptr<HUDBezelView> bezel_;
    std::shared_ptr<UIKit::UILabel> label_;
    std::shared_ptr<UIKit::UIActivityIndicatorView> spinner_;
    std::shared_ptr<UIKit::UIView> customView_;
    std::weak_ptr<HUDDelegate> delegate_;
    std::shared_ptr<Foundation::Timer> delayedHide_;
    unsigned generation_ = 0;
};

}  // namespace HUD
