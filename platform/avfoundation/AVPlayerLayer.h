#pragma once
// The layer that shows a player's video. While it holds a player, the player's current item converts its
// pictures as they come due, and the layer draws the latest one in its bounds by its video gravity
// (aspect fit unless set). A view shows a player by making this its layer (UIView::makeLayer).

#include <memory>
#include <optional>
#include <string>

#include "avfoundation/AVPlayer.h"
#include "coregraphics/CGImage.h"
#include "coremedia/CMTime.h"
#include "quartzcore/CALayer.h"

namespace AVFoundation {

using AVLayerVideoGravity = std::string;
extern const AVLayerVideoGravity AVLayerVideoGravityResizeAspect;
extern const AVLayerVideoGravity AVLayerVideoGravityResizeAspectFill;
extern const AVLayerVideoGravity AVLayerVideoGravityResize;

class AVPlayerLayer : public QuartzCore::CALayer {
  public:
    AVPlayerLayer() = default;
    ~AVPlayerLayer() override;
    static std::shared_ptr<AVPlayerLayer> playerLayer(std::shared_ptr<AVPlayer> player = nullptr);

    const std::shared_ptr<AVPlayer>& player() const { return player_; }
    void setPlayer(std::shared_ptr<AVPlayer> player);
    // AVLayerVideoGravityResizeAspect unless set.
    const AVLayerVideoGravity& videoGravity() const { return videoGravity_; }
    void setVideoGravity(AVLayerVideoGravity gravity) { videoGravity_ = std::move(gravity); }

    // Whether a picture of the player's current item is there to show.
    bool isReadyForDisplay() const { return currentFrame() != nullptr; }
    // The picture on show (RGBA, the item's presentation size) and its media time; none and invalid
    // until ready.
    std::shared_ptr<CoreGraphics::CGImage> currentFrame() const;
    CoreMedia::CMTime currentFrameTime() const;
    // Pictures the player was handed while a layer showed it (to tell that late ones were passed over).
    int framesShown() const { return player_ ? player_->picturesShown_ : 0; }
    // Where the picture is drawn in the bounds, by the gravity; empty until ready.
    QuartzCore::CGRect videoRect() const;

    // "video <width>x<height> at <seconds>", or "video not ready"; none without a player.
    std::optional<std::string> dumpText() const override;

  protected:
    void drawContent(CoreGraphics::CGContext& context, const QuartzCore::CGRect& rect) const override;

  private:
    std::shared_ptr<AVPlayer> player_;
    AVLayerVideoGravity videoGravity_ = "AVLayerVideoGravityResizeAspect";
};

}  // namespace AVFoundation
