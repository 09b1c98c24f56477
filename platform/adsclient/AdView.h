#pragma once
// The view an ad plays in, over its display container: the ad's pictures fill it by aspect fit on black
// (its layer is a player layer), and along its foot a badge tells that an ad plays and how long it has
// left, over a bar of the ad's own progress. Like any ad's view, it takes the touches that land on it.

#include <memory>
#include <string>

#include "avfoundation/AVPlayer.h"
#include "uikit/UILabel.h"
#include "uikit/UIProgressView.h"
#include "uikit/UIView.h"

namespace AdsClient {

class AdView : public UIKit::UIView {
  public:
    static constexpr UIKit::CGFloat kBarHeight = 4;
    static constexpr UIKit::CGFloat kMargin = 8;

    std::shared_ptr<QuartzCore::CALayer> makeLayer() const override;

    // The player whose pictures show (none: black).
    void setPlayer(std::shared_ptr<AVFoundation::AVPlayer> player);
    // The ad's time played and its whole length, in seconds (a length not known yet: 0).
    void setTime(double played, double length);
    // "Quảng cáo", then " · " and the whole seconds left (rounded up) once the length is known.
    static std::string badgeText(double played, double length);

    const std::shared_ptr<UIKit::UILabel>& badge() const { return badge_; }
    const std::shared_ptr<UIKit::UIProgressView>& progressBar() const { return progressBar_; }

    void layoutSubviews() override;

  protected:
    void didInit() override;

  private:
    std::shared_ptr<UIKit::UILabel> badge_;
    std::shared_ptr<UIKit::UIProgressView> progressBar_;
};

}  // namespace AdsClient
