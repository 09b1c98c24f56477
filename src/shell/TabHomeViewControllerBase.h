#pragma once
// The home page of the main pager: it takes the home entity, the topic list for its topic row, and the
// pager container it sits in. A page is a view controller beside this base (the pager shows it); an
// empty factory slot gives a plain page, which shows nothing.

#include <memory>
#include <vector>

#include "service/model/TopicEntity.h"
#include "shell/OnloadDataFinishProtocol.h"

namespace lvt {

class ParentTabViewController;

class TabHomeViewControllerBase : public virtual OnloadDataFinishProtocol {
  public:
    // The main pager's container; it owns this page.
    std::weak_ptr<ParentTabViewController> parentTabViewController;

    virtual void setTopics(const std::vector<std::shared_ptr<TopicEntity>>&) {}
};

}  // namespace lvt
