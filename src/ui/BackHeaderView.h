#pragma once
// The title view of pushed screens: a back area, a home control and a search button, reported to the
// delegate (the screen). Taps with no delegate are ignored. Its interface file connects btnBack and
// btnSearch, a tap recogniser on the home control calling btnHomeTapGestureRecognizer, and the search
// button's touch-up calling btnSearchTouchInside.

#include <memory>

#include "ui/TitleAreaView.h"
#include "uikit/UIButton.h"
#include "uikit/UIGestureRecognizer.h"

namespace lvt {

class BackHeaderProtocol {
  public:
    virtual ~BackHeaderProtocol() = default;
    virtual void onBackTapped() = 0;
    virtual void onHomeTapped() = 0;
    virtual void onSearchTapped() = 0;
};

class BackHeaderView : public TitleAreaView {
  public:
    using TitleAreaView::TitleAreaView;

    std::weak_ptr<BackHeaderProtocol> delegate;
    std::weak_ptr<UIKit::UIView> btnBack;
    std::weak_ptr<UIKit::UIButton> btnSearch;

    void loadView() override;

    void actionRemoveController(UIKit::UIGestureRecognizer& sender);
    void btnHomeTapGestureRecognizer(UIKit::UIGestureRecognizer& sender);
    void btnSearchTouchInside(UIKit::UIButton& sender);
};

}  // namespace lvt
