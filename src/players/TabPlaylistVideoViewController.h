#pragma once
// The video screen's page of the screen's track list; a tap plays the row and refreshes the related lists.

#include "players/TabVideoListViewController.h"

namespace lvt {

class TabPlaylistVideoViewController : public TabVideoListViewController {
  public:
    TabPlaylistVideoViewController(const std::shared_ptr<BaseViewController>& parent,
                                   std::shared_ptr<TabEntity> tabEntity);
};

}  // namespace lvt
