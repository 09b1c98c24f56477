/*
 * Ties a layer to a player and places the player's picture within the layer's bounds. setPlayer
 * and the destructor keep the player's registrations in step with player_. The picture and its
 * time are read from the player at each call, so nothing cached here can go stale, and drawContent
 * draws into the rectangle videoRect works out.
 */
#include "avfoundation/AVPlayerLayer.h"

#include <algorithm>
#include <cstdio>

namespace AVFoundation {

const AVLayerVideoGravity AVLayerVideoGravityResizeAspect = "AVLayerVideoGravityResizeAspect";
const AVLayerVideoGravity AVLayerVideoGravityResizeAspectFill = "AVLayerVideoGravityResizeAspectFill";
const AVLayerVideoGravity AVLayerVideoGravityResize = "AVLayerVideoGravityResize";

AVPlayerLayer::~AVPlayerLayer() {
    if (player_)
        player_->removeLayer(this);
}

std::shared_ptr<AVPlayerLayer> AVPlayerLayer::playerLayer(std::shared_ptr<AVPlayer> player) {
    auto layer = std::make_shared<AVPlayerLayer>();
    // Set only once make_shared is done, because weak_from_this gives nothing until a shared
    // pointer owns the layer.
    layer->setPlayer(std::move(player));
    return layer;
}

void AVPlayerLayer::setPlayer(std::shared_ptr<AVPlayer> player) {
    if (player == player_)
        return;
    if (player_)
        player_->removeLayer(this);
    player_ = std::move(player);
    // A layer not held by a shared pointer shows nothing.
    auto self = std::static_pointer_cast<AVPlayerLayer>(weak_from_this().lock());
    if (player_ && self)
        player_->addLayer(self);
}

std::shared_ptr<CoreGraphics::CGImage> AVPlayerLayer::currentFrame() const {
    return player_ ? player_->picture_ : nullptr;
}

CoreMedia::CMTime AVPlayerLayer::currentFrameTime() const {
    return player_ && player_->picture_ ? player_->pictureTime_ : CoreMedia::kCMTimeInvalid;
}

QuartzCore::CGRect AVPlayerLayer::videoRect() const {
    const auto frame = currentFrame();
    const QuartzCore::CGRect b = bounds();
    // Also keeps the divisions below away from a zero width or height.
    if (!frame || frame->width() <= 0 || frame->height() <= 0 || b.width() <= 0 || b.height() <= 0)
        return {};
    if (videoGravity_ == AVLayerVideoGravityResize)
        return b;
    const double sx = b.width() / frame->width();
    const double sy = b.height() / frame->height();
    // A 200x100 picture in 100x100 bounds has ratios 0.5 and 1: fit takes 0.5 and gives 100x50, 25
    // down from the top edge, while fill takes 1 and gives 200x100, starting 50 left of the
    // bounds.
    const double scale =
        videoGravity_ == AVLayerVideoGravityResizeAspectFill ? std::max(sx, sy) : std::min(sx, sy);
    const double w = frame->width() * scale;
    const double h = frame->height() * scale;
    return {{b.minX() + (b.width() - w) / 2, b.minY() + (b.height() - h) / 2}, {w, h}};
}

std::optional<std::string> AVPlayerLayer::dumpText() const {
    if (!player_)
        return std::nullopt;
    const auto frame = currentFrame();
    if (!frame)
        return "video not ready";
    char text[64];
    std::snprintf(text, sizeof text, "video %dx%d at %.3f", frame->width(), frame->height(),
                  CoreMedia::CMTimeGetSeconds(currentFrameTime()));
    return text;
}

void AVPlayerLayer::drawContent(CoreGraphics::CGContext& context, const QuartzCore::CGRect& rect) const {
    CALayer::drawContent(context, rect);
    const auto frame = currentFrame();
    if (!frame)
        return;
    // Aspect fill can reach outside the bounds, hence the clip; restoring the state keeps that
    // clip off later drawing.
    context.saveGState();
    context.clip(rect);
    context.draw(frame, videoRect());
    context.restoreGState();
}

}  // namespace AVFoundation
