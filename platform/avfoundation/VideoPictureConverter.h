#pragma once
// Turns decoded pictures into RGBA bitmaps with libswscale, scaled to a given size, in the colours the
// picture declares (BT.601 when it does not say). The conversion set-up is kept between pictures of the
// same format. Used on one thread at a time.

#include <memory>

#include "avfoundation/MediaReader.h"
#include "coregraphics/CGImage.h"

struct SwsContext;

namespace AVFoundation {

class VideoPictureConverter {
  public:
    VideoPictureConverter() = default;
    ~VideoPictureConverter();
    VideoPictureConverter(const VideoPictureConverter&) = delete;
    VideoPictureConverter& operator=(const VideoPictureConverter&) = delete;

    // An opaque bitmap of width x height pixels; none when the picture cannot be converted.
    std::shared_ptr<CoreGraphics::CGImage> convert(const VideoPicture& picture, int width, int height);

  private:
    SwsContext* context_ = nullptr;
    // The colours the context was set up for.
    int colorspace_ = -1;
    int range_ = -1;
};

}  // namespace AVFoundation
