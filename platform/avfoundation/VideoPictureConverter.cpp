/*
 * Scales a decoded frame to the requested size and converts it to RGBA in one libswscale pass. The
 * scaling context and the colour settings last given to it stay in the object, so a run of like
 * pictures pays for the set-up once.
 */
#include "avfoundation/VideoPictureConverter.h"

#include <vector>

extern "C" {
#include <libavutil/frame.h>
#include <libavutil/pixfmt.h>
#include <libswscale/swscale.h>
}

namespace AVFoundation {

VideoPictureConverter::~VideoPictureConverter() {
    sws_freeContext(context_);
}

std::shared_ptr<CoreGraphics::CGImage> VideoPictureConverter::convert(const VideoPicture& picture, int width,
                                                                      int height) {
    const AVFrame* frame = picture.frame.get();
    if (!frame || frame->width <= 0 || frame->height <= 0 || width <= 0 || height <= 0)
        return nullptr;
    // A context with the same parameters is handed back; otherwise the old one is freed and a new
    // one made. Until context_ is assigned below it may therefore point at freed memory and must
    // not be used.
    SwsContext* context =
        sws_getCachedContext(context_, frame->width, frame->height, static_cast<AVPixelFormat>(frame->format),
                             width, height, AV_PIX_FMT_RGBA, SWS_BILINEAR, nullptr, nullptr, nullptr);
    if (!context) {
        // The old context was freed by the failed call.
        context_ = nullptr;
        return nullptr;
    }
    const int colorspace = frame->colorspace == AVCOL_SPC_UNSPECIFIED ? SWS_CS_DEFAULT : frame->colorspace;
    // An unspecified range counts as limited range, like video levels.
    const int range = frame->color_range == AVCOL_RANGE_JPEG ? 1 : 0;
    if (context != context_ || colorspace != colorspace_ || range != range_) {
        // Formats without YUV colours refuse the details; their default is right.
        sws_setColorspaceDetails(context, sws_getCoefficients(colorspace), range,
                                 sws_getCoefficients(SWS_CS_DEFAULT), 1, 0, 1 << 16, 1 << 16);
        colorspace_ = colorspace;
        range_ = range;
    }
    context_ = context;
    std::vector<std::uint8_t> rgba(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4);
    std::uint8_t* planes[4] = {rgba.data(), nullptr, nullptr, nullptr};
    // Rows are packed without padding: a width of 640 gives 2560 bytes.
    const int strides[4] = {width * 4, 0, 0, 0};
    // The result is the number of rows written.
    if (sws_scale(context_, frame->data, frame->linesize, 0, frame->height, planes, strides) <= 0)
        return nullptr;
    return std::make_shared<CoreGraphics::CGImage>(width, height, std::move(rgba));
}

}  // namespace AVFoundation
