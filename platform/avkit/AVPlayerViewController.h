#pragma once
// A view controller that holds a player. Headless, it draws nothing: its view is a plain view, and the
// player is neither started nor stopped by it.

#include <memory>
#include <string>

#include "avfoundation/AVPlayer.h"
#include "uikit/UIViewController.h"

namespace AVKit {

class AVPlayerViewController : public UIKit::UIViewController {
  public:
    const std::shared_ptr<AVFoundation::AVPlayer>& player() const { return player_; }
    void setPlayer(std::shared_ptr<AVFoundation::AVPlayer> player) { player_ = std::move(player); }

    // A plain view.
    void loadView() override;

  private:
    std::shared_ptr<AVFoundation::AVPlayer> player_;
};

}  // namespace AVKit
