#pragma once
// Artwork of a media item: a bounds size and a handler that gives an image for a requested size.

#include <functional>
#include <memory>

#include "uikit/UIGeometry.h"
#include "uikit/UIImage.h"

namespace MediaPlayer {

using UIKit::CGRect;
using UIKit::CGSize;

class MPMediaItemArtwork {
  public:
    using RequestHandler = std::function<std::shared_ptr<UIKit::UIImage>(CGSize)>;

    MPMediaItemArtwork(CGSize boundsSize, RequestHandler requestHandler)
        : bounds_(0, 0, boundsSize.width, boundsSize.height), requestHandler_(std::move(requestHandler)) {}

    // The artwork's own size, at the origin.
    CGRect bounds() const { return bounds_; }
    // The handler's image for `size`; none without a handler.
    std::shared_ptr<UIKit::UIImage> image(CGSize size) const {
        return requestHandler_ ? requestHandler_(size) : nullptr;
    }

  private:
    CGRect bounds_;
    RequestHandler requestHandler_;
};

}  // namespace MediaPlayer
