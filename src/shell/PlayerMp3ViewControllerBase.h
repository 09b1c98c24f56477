#pragma once
// The shell's view of the one full-screen audio player: what the base screen, the application delegate
// and the mini player's buttons call on it.

#include <memory>
#include <vector>

#include "service/model/SongEntity.h"
#include "shell/BaseViewController.h"

namespace lvt {

class PlayerMp3ViewControllerBase : public BaseViewController {
  public:
    using BaseViewController::BaseViewController;
    std::string className() const override { return "PlayerMp3ViewControllerBase"; }

    std::vector<std::shared_ptr<SongEntity>> track_list;
    int indexPlaying = 0;
    // The screen through which the player plays songs; given when it is made.
    std::shared_ptr<BaseViewController> parenViewController;
    // On screen from will-appear to will-disappear, and from did-appear to did-disappear.
    bool isShowPlayer = false;
    bool isShowPlayerMp3 = false;

    virtual void remotePause() = 0;
    virtual void remotePlay() = 0;
    virtual void togglePlayPause() = 0;
    virtual void playPrevious() = 0;
};

}  // namespace lvt
