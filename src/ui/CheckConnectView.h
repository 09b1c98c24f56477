#pragma once
// The no-connection view with a reload button; its receiver (the screen showing it) loads again. The
// interface file centres a message and the button, whose touch-up calls btnReloadData.

#include <memory>

#include "ui/BaseView.h"
#include "uikit/UIButton.h"

namespace lvt {

class OnReloadDataProtocol {
  public:
    virtual ~OnReloadDataProtocol() = default;
    virtual void onReloadData() = 0;
};

class CheckConnectView : public BaseView {
  public:
    using BaseView::BaseView;

    // Held weakly: the receiver is the screen that holds this view.
    std::weak_ptr<OnReloadDataProtocol> onReloadDataProtocol;

    void loadView() override;
    void btnReloadData(UIKit::UIButton& sender);
};

}  // namespace lvt
