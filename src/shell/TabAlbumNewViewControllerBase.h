#pragma once
// The new-albums page of the main pager: it takes the home entity and the album-page entity. An empty factory
// slot gives this plain page, which shows nothing.

#include "shell/OnloadDataFinishProtocol.h"
#include "uikit/UIViewController.h"

namespace lvt {

class TabAlbumNewViewControllerBase : public UIKit::UIViewController, public OnloadDataFinishProtocol {
  public:
    using UIViewController::UIViewController;
    std::string className() const override { return "TabAlbumNewViewControllerBase"; }

    void onloadDataFinish(const std::any&) override {}
    void endRefreshing() override {}
};

}  // namespace lvt
