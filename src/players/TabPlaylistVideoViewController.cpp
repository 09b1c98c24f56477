/*
 * Passes true as reloadsRelated to TabVideoListViewController, whose inherited didSelectRowAt
 * hands it on to playVideo.
 */
#include "players/TabPlaylistVideoViewController.h"

namespace lvt {

TabPlaylistVideoViewController::TabPlaylistVideoViewController(
    const std::shared_ptr<BaseViewController>& parent, std::shared_ptr<TabEntity> tabEntity)
    : TabVideoListViewController(parent, std::move(tabEntity), true) {}

}  // namespace lvt
