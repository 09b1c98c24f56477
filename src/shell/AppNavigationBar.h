#pragma once
// The app's navigation bar: the taller bar with the app's look (CustomUINavigationBar) that, whatever
// size is proposed, fits the main screen's width at 50 points. Navigation controllers get it as their
// bar class:
//
//   make<UINavigationController>(UINavigationController::navigationBarClass<AppNavigationBar>(), root);
//
// The first one made also gives every search bar of the app its look (AppSearchBar).

#include "ui/CustomUINavigationBar.h"

namespace lvt {

class AppNavigationBar : public CustomUINavigationBar {
  public:
    using CustomUINavigationBar::CustomUINavigationBar;
    static constexpr double height = 50;

    UIKit::CGSize sizeThatFits(UIKit::CGSize size) const override;

  protected:
    void didInit() override;
};

}  // namespace lvt
