// Image bytes from the network or the disk cache (covers, banners, animated GIFs) decoded. Never a
// crash; a decoded image has pixels for its whole size.

#include <cstddef>
#include <cstdint>

#include "FuzzSupport.h"
#include "gifview/GIFImage.h"
#include "uikit/UIImage.h"

namespace {

void checkPixels(const UIKit::UIImage& image) {
    const auto cg = image.cgImage();
    if (!cg)
        return;
    const auto expected = static_cast<std::size_t>(cg->width()) * static_cast<std::size_t>(cg->height()) * 4;
    if (cg->width() <= 0 || cg->height() <= 0 || cg->rgba().size() != expected)
        lvt::fuzz::broken("decoded image without pixels for its size");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto bytes = lvt::fuzz::text(data, size);
    if (auto image = UIKit::UIImage::fromData(bytes))
        checkPixels(*image);
    if (auto gif = GIFView::GIFImage::fromData(bytes)) {
        if (gif->frames().empty() || gif->frames().size() != gif->delays().size())
            lvt::fuzz::broken("GIF without frames or delays for each");
        for (const auto& frame : gif->frames())
            checkPixels(*frame);
        (void)gif->totalDuration();
    }
    return 0;
}
