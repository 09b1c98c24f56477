/*
 * Passes false as reloadsRelated; loading, filtering, rows and taps all come from
 * TabVideoListViewController.
 */
#include "players/TabTogetherSingerVideoViewController.h"

namespace lvt {

TabTogetherSingerVideoViewController::TabTogetherSingerVideoViewController(
    const std::shared_ptr<BaseViewController>& parent, std::shared_ptr<TabEntity> tabEntity)
    : TabVideoListViewController(parent, std::move(tabEntity), false) {}

}  // namespace lvt
