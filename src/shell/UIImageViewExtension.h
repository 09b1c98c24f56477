#pragma once
// Loading an image view's picture from the network: a fresh session per call (15-second request and
// resource time-outs, no local cache), http and https addresses only. The view shows no picture from the
// call on until a 2xx reply that is an image arrives, which sets it and fades the view up to alpha 1; a
// blank or other address, a failure or a reply that is not an image leaves it without one. Only the
// view's latest call sets its picture: a reply for an earlier address never lands.

#include <memory>
#include <string>

#include "uikit/UIImageView.h"

namespace lvt {

struct UIImageViewExtension {
    static constexpr double kTimeout = 15;
    static constexpr double kFadeDuration = 0.3;

    static void loadImage(const std::shared_ptr<UIKit::UIImageView>& imageView, const std::string& urlString);
};

}  // namespace lvt
