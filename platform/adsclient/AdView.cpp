/*
 * Draws a running ad through a player layer, with a countdown badge and a progress bar on top.
 * Each time report becomes the badge's text and the bar's fraction; layout then sizes the badge to
 * its text.
 */
#include "adsclient/AdView.h"

#include <algorithm>
#include <cmath>

#include "avfoundation/AVPlayerLayer.h"

namespace AdsClient {

using UIKit::CGFloat;
using UIKit::UIColor;

std::shared_ptr<QuartzCore::CALayer> AdView::makeLayer() const {
    return AVFoundation::AVPlayerLayer::playerLayer();
}

void AdView::didInit() {
    UIView::didInit();
    setBackgroundColor(UIColor::black());
    setAutoresizingMask(UIKit::UIViewAutoresizingFlexibleWidth | UIKit::UIViewAutoresizingFlexibleHeight);

    badge_ = UIKit::make<UIKit::UILabel>();
    badge_->setFont(UIKit::UIFont::boldSystemFont(13));
    badge_->setTextColor(UIColor::white());
    badge_->setTextAlignment(UIKit::NSTextAlignment::center);
    badge_->setBackgroundColor(UIColor::black().withAlphaComponent(0.6));
    badge_->layer()->setCornerRadius(4);
    badge_->layer()->setMasksToBounds(true);
    addSubview(badge_);

    progressBar_ = UIKit::make<UIKit::UIProgressView>(UIKit::UIProgressViewStyle::bar);
    progressBar_->progressTintColor = UIColor::fromRGB(0xFFCC00);
    progressBar_->trackTintColor = UIColor::white(1, 0.3);
    addSubview(progressBar_);
    // Gives the badge its text before any time is known; both subviews must exist by now.
    setTime(0, 0);
}

void AdView::setPlayer(std::shared_ptr<AVFoundation::AVPlayer> player) {
    if (auto playerLayer = std::dynamic_pointer_cast<AVFoundation::AVPlayerLayer>(layer()))
        playerLayer->setPlayer(std::move(player));
    setNeedsDisplay();
}

std::string AdView::badgeText(double played, double length) {
    std::string text = "Quảng cáo";
    if (length > 0 && std::isfinite(length)) {
        // With 3.2 of 15 seconds played, 11.8 are left and show as 0:12. The tiny subtraction
        // keeps a rounding error just above a whole second from adding one more.
        const auto left = static_cast<long>(std::ceil(std::clamp(length - played, 0.0, length) - 1e-6));
        text +=
            " · " + std::to_string(left / 60) + ":" + (left % 60 < 10 ? "0" : "") + std::to_string(left % 60);
    }
    return text;
}

void AdView::setTime(double played, double length) {
    const std::string text = badgeText(played, length);
    // Times come more often than the text changes, and only new text can change the badge's size.
    if (badge_->text() != text) {
        badge_->setText(text);
        setNeedsLayout();
    }
    // An unknown length gives 0 and is never divided by.
    const double fraction = length > 0 && std::isfinite(length) ? std::clamp(played / length, 0.0, 1.0) : 0.0;
    progressBar_->setProgress(static_cast<float>(fraction));
}

void AdView::layoutSubviews() {
    UIView::layoutSubviews();
    const auto b = bounds();
    progressBar_->setFrame({0, b.size.height - kBarHeight, b.size.width, kBarHeight});
    const auto fit = badge_->sizeThatFits({b.size.width, UIKit::CGFloatGreatestFiniteMagnitude});
    // The padding is a full margin on each side, but half a margin above and below.
    const CGFloat width = std::ceil(fit.width) + 2 * kMargin, height = std::ceil(fit.height) + kMargin;
    badge_->setFrame({kMargin, b.size.height - kBarHeight - kMargin - height, width, height});
}

}  // namespace AdsClient
