#pragma once
// The shell's view of the playlists screen: online or offline as the left menu asks (the menu makes it
// through ShellFactory and pushes it), or in its chooser mode for a song pop-up (the kind of playlists it
// lists, the handler given the chosen playlist, and its own presentation setting).

#include <functional>
#include <memory>

#include "service/model/PlaylistEntity.h"
#include "shell/BaseViewController.h"
#include "shell/PlaylistType.h"
#include "ui/Presenter.h"

namespace lvt {

class PlaylistOfflineViewControllerBase : public BaseViewController {
  public:
    using BaseViewController::BaseViewController;

    PlaylistType playlistType = PlaylistType::offline;
    bool isAddToPlaylistMode = false;
    std::function<void(const std::shared_ptr<PlaylistEntity>&)> onChoosePlaylistHandler;
    // The chooser's own presentation; without one it is presented plainly.
    std::shared_ptr<Presenter> presenterPlaylist;
};

}  // namespace lvt
