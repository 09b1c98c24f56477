#pragma once
// The root of a full screen over the mini-player slot: its content fills it down to the slot, and the slot
// is as high as its height constraint says (the mini player's height while one shows, none while it does
// not), so that the content's last rows reach the screen's bottom when no mini player is there and every
// view the content draws lies within the root, where touches reach it.

#include <memory>
#include <string>

#include "uikit/UIView.h"

namespace lvt {

class MiniPlayerSlotView : public UIKit::UIView {
  public:
    using UIView::UIView;

    // Puts `content` over `slot`, whose height constraint is named `heightConstraint`.
    void stack(const std::shared_ptr<UIKit::UIView>& content, const std::shared_ptr<UIKit::UIView>& slot,
               std::string heightConstraint);
    void layoutSubviews() override;

  private:
    std::weak_ptr<UIKit::UIView> content_;
    std::weak_ptr<UIKit::UIView> slot_;
    std::string heightConstraint_;
};

}  // namespace lvt
