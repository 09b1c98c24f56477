#pragma once
// The topics page of the main pager: it takes the topic list. An empty factory slot gives
// this plain page, which shows nothing.

#include "shell/OnloadDataFinishProtocol.h"
#include "uikit/UIViewController.h"

namespace lvt {

class TabTopicViewControllerBase : public UIKit::UIViewController, public OnloadDataFinishProtocol {
  public:
    using UIViewController::UIViewController;
    std::string className() const override { return "TabTopicViewControllerBase"; }

    void onloadDataFinish(const std::any&) override {}
    void endRefreshing() override {}
};

}  // namespace lvt
