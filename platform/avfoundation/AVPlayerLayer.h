#pragma once
// The layer that would show a player's video. Nothing is drawn here: it keeps its player and how the
// picture would fill it. A view shows a player by making this its layer (UIView::makeLayer).

#include <memory>
#include <string>

#include "avfoundation/AVPlayer.h"
#include "quartzcore/CALayer.h"

namespace AVFoundation {

using AVLayerVideoGravity = std::string;
extern const AVLayerVideoGravity AVLayerVideoGravityResizeAspect;
extern const AVLayerVideoGravity AVLayerVideoGravityResizeAspectFill;
extern const AVLayerVideoGravity AVLayerVideoGravityResize;

class AVPlayerLayer : public QuartzCore::CALayer {
  public:
    AVPlayerLayer() = default;
    explicit AVPlayerLayer(std::shared_ptr<AVPlayer> player) : player_(std::move(player)) {}
    static std::shared_ptr<AVPlayerLayer> playerLayer(std::shared_ptr<AVPlayer> player = nullptr) {
        return std::make_shared<AVPlayerLayer>(std::move(player));
    }
    std::string className() const override { return "AVPlayerLayer"; }

    const std::shared_ptr<AVPlayer>& player() const { return player_; }
    void setPlayer(std::shared_ptr<AVPlayer> player) { player_ = std::move(player); }
    // AVLayerVideoGravityResizeAspect unless set.
    const AVLayerVideoGravity& videoGravity() const { return videoGravity_; }
    void setVideoGravity(AVLayerVideoGravity gravity) { videoGravity_ = std::move(gravity); }

  private:
    std::shared_ptr<AVPlayer> player_;
    AVLayerVideoGravity videoGravity_ = "AVLayerVideoGravityResizeAspect";
};

}  // namespace AVFoundation
