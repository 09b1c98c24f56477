#pragma once
// The shell's view of the mini player bar: the one bar moves into the slot of each screen that comes
// into view, tells that screen about its buttons and mirrors the shared player.

#include <memory>

#include "shell/OnPlaybackAutoSmallProtocol.h"
#include "ui/BaseView.h"

namespace lvt {

class AudioSmallViewBase : public BaseView {
  public:
    using BaseView::BaseView;

    std::weak_ptr<OnPlaybackAutoSmallProtocol> onPlaybackAutoSmallProtocol;

    // Shows the shared player's current song.
    virtual void update() = 0;
    virtual void updatePlayPause(bool isPlaying) = 0;
};

}  // namespace lvt
