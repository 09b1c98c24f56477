#pragma once
// A view that can let touches fall through it to chosen views behind it: when a touch would land on the
// view itself and passing through is on, the listed views are tried in order, and with none hit the
// touch goes on to whatever lies behind.

#include <memory>
#include <vector>

#include "uikit/UIView.h"

namespace lvt {

class PassthroughView : public UIKit::UIView {
  public:
    using UIKit::UIView::UIView;

    bool shouldPassthrough = true;
    std::vector<std::shared_ptr<UIKit::UIView>> passthroughViews;

    std::shared_ptr<UIKit::UIView> hitTest(UIKit::CGPoint point, const UIKit::UIEvent* event) override;
};

}  // namespace lvt
