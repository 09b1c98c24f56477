#pragma once
// The title view of the main pager: a menu button and a search button, reported to the delegate (the
// screen) with the button tapped. Taps with no delegate are ignored. Its interface file (registered on
// first use) connects the menu button's touch-up to btnMenuTouchUpInside and the search button's to
// btnSearchTouchUpInside.

#include <memory>

#include "ui/TitleAreaView.h"
#include "uikit/UIButton.h"

namespace lvt {

class MenuHeaderProtocol {
  public:
    virtual ~MenuHeaderProtocol() = default;
    virtual void menuTapped(UIKit::UIButton& sender) = 0;
    virtual void searchTapped(UIKit::UIButton& sender) = 0;
};

class HomeHeaderView : public TitleAreaView {
  public:
    using TitleAreaView::TitleAreaView;

    std::weak_ptr<MenuHeaderProtocol> delegate;
    std::weak_ptr<UIKit::UIView> viewMainBackground;
    std::weak_ptr<UIKit::UIButton> btnMenu;
    std::weak_ptr<UIKit::UIButton> btnSearch;

    void loadView() override;

    void btnMenuTouchUpInside(UIKit::UIButton& sender);
    void btnSearchTouchUpInside(UIKit::UIButton& sender);
};

}  // namespace lvt
