#pragma once
// The layer that would show a player's video. Nothing is drawn here: it keeps its player and how the
// picture would fill it.

#include <memory>
#include <string>

#include "avfoundation/AVPlayer.h"

namespace AVFoundation {

using AVLayerVideoGravity = std::string;
extern const AVLayerVideoGravity AVLayerVideoGravityResizeAspect;
extern const AVLayerVideoGravity AVLayerVideoGravityResizeAspectFill;
extern const AVLayerVideoGravity AVLayerVideoGravityResize;

class AVPlayerLayer {
  public:
    AVPlayerLayer() = default;
    explicit AVPlayerLayer(std::shared_ptr<AVPlayer> player) : player_(std::move(player)) {}
    virtual ~AVPlayerLayer() = default;

    const std::shared_ptr<AVPlayer>& player() const { return player_; }
    void setPlayer(std::shared_ptr<AVPlayer> player) { player_ = std::move(player); }
    const AVLayerVideoGravity& videoGravity() const { return videoGravity_; }
    void setVideoGravity(AVLayerVideoGravity gravity) { videoGravity_ = std::move(gravity); }

  private:
    std::shared_ptr<AVPlayer> player_;
    AVLayerVideoGravity videoGravity_ = AVLayerVideoGravityResizeAspect;
};

}  // namespace AVFoundation
