#pragma once
// The home page of the main pager: it takes the home entity, the topic list for its topic row, and the
// pager container it sits in. An empty factory slot gives this plain page, which shows nothing.

#include <memory>
#include <vector>

#include "service/model/TopicEntity.h"
#include "shell/OnloadDataFinishProtocol.h"
#include "uikit/UIViewController.h"

namespace lvt {

class ParentTabViewController;

class TabHomeViewControllerBase : public UIKit::UIViewController, public OnloadDataFinishProtocol {
  public:
    using UIViewController::UIViewController;
    std::string className() const override { return "TabHomeViewControllerBase"; }

    // The main pager's container; it owns this page.
    std::weak_ptr<ParentTabViewController> parentTabViewController;

    void onloadDataFinish(const std::any&) override {}
    void endRefreshing() override {}
    virtual void setTopics(const std::vector<std::shared_ptr<TopicEntity>>&) {}
};

}  // namespace lvt
