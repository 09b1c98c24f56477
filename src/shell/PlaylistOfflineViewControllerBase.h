#pragma once
// The shell's view of the playlist list screen in its chooser mode: the kind of playlists it lists,
// the handler given the chosen playlist, and its own presentation setting.

#include <functional>
#include <memory>

#include "service/model/PlaylistEntity.h"
#include "ui/Presenter.h"
#include "uikit/UIViewController.h"

namespace lvt {

enum class PlaylistType { online = 0, offline = 1, topic = 2 };

class PlaylistOfflineViewControllerBase : public UIKit::UIViewController {
  public:
    using UIViewController::UIViewController;
    std::string className() const override { return "PlaylistOfflineViewControllerBase"; }

    bool isAddToPlaylistMode = false;
    PlaylistType playlistType = PlaylistType::offline;
    std::function<void(const std::shared_ptr<PlaylistEntity>&)> onChoosePlaylistHandler;
    // The chooser's own presentation; without one it is presented plainly.
    std::shared_ptr<Presenter> presenterPlaylist;
};

}  // namespace lvt
