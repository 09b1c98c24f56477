#pragma once
// The video screen's page of videos of the same singer; a tap plays the row and leaves the related lists.

#include "players/TabVideoListViewController.h"

namespace lvt {

class TabTogetherSingerVideoViewController : public TabVideoListViewController {
  public:
    TabTogetherSingerVideoViewController(const std::shared_ptr<BaseViewController>& parent,
                                         std::shared_ptr<TabEntity> tabEntity);
};

}  // namespace lvt
