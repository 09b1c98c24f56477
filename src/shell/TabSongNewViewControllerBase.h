#pragma once
// The new-songs page of the main pager: it takes the home entity. An empty factory slot gives
// this plain page, which shows nothing.

#include "shell/OnloadDataFinishProtocol.h"
#include "uikit/UIViewController.h"

namespace lvt {

class TabSongNewViewControllerBase : public UIKit::UIViewController, public OnloadDataFinishProtocol {
  public:
    using UIViewController::UIViewController;
    std::string className() const override { return "TabSongNewViewControllerBase"; }

    void onloadDataFinish(const std::any&) override {}
    void endRefreshing() override {}
};

}  // namespace lvt
