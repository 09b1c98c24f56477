#pragma once
// The video screen's page of the suggestions of the listen reply; a tap plays the row and leaves the related
// lists.

#include "players/TabVideoListViewController.h"

namespace lvt {

class TabTogetherKindVideoViewController : public TabVideoListViewController {
  public:
    TabTogetherKindVideoViewController(const std::shared_ptr<BaseViewController>& parent,
                                       std::shared_ptr<TabEntity> tabEntity);
};

}  // namespace lvt
