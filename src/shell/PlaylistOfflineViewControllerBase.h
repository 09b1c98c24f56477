#pragma once
// The shell's view of the playlists screen, online or offline as the menu asks: the left menu makes it
// through ShellFactory and pushes it.

#include "shell/BaseViewController.h"
#include "shell/PlaylistType.h"

namespace lvt {

class PlaylistOfflineViewControllerBase : public BaseViewController {
  public:
    using BaseViewController::BaseViewController;
    std::string className() const override { return "PlaylistOfflineViewControllerBase"; }
    PlaylistType playlistType = PlaylistType::offline;
};

}  // namespace lvt
