#pragma once
// Loading an image view's picture from the network: a fresh session per call (15-second request and
// resource time-outs, no local cache), http and https addresses only. A reply that fails, is not 2xx or
// is not an image leaves the view as it was; a good one sets the image and fades the view up to alpha 1.
// A later call does not cancel an earlier one: the load that ends last decides.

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
