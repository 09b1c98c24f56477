#pragma once
// The content's position for the ads client, read from the content player.

#include <memory>

#include "avfoundation/AVPlayer.h"
#include "coremedia/CMTime.h"

namespace AdsClient {

class AVPlayerContentPlayhead {
  public:
    explicit AVPlayerContentPlayhead(std::shared_ptr<AVFoundation::AVPlayer> player)
        : player_(std::move(player)) {}

    const std::shared_ptr<AVFoundation::AVPlayer>& player() const { return player_; }
    // Seconds into the content.
    double currentTime() const { return player_ ? CoreMedia::CMTimeGetSeconds(player_->currentTime()) : 0; }

  private:
    std::shared_ptr<AVFoundation::AVPlayer> player_;
};

}  // namespace AdsClient
