#pragma once
// The app's navigation bar: whatever size is proposed, it fits the main screen's width at 50 points.

#include "uikit/UINavigationBar.h"

namespace lvt {

class AppNavigationBar : public UIKit::UINavigationBar {
  public:
    using UIKit::UINavigationBar::UINavigationBar;
    static constexpr double height = 50;

    UIKit::CGSize sizeThatFits(UIKit::CGSize size) const override;
};

}  // namespace lvt
