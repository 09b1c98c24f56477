#pragma once
// Covers stored on the device. The shell's song presentation helpers derive from this holder.

#include <memory>
#include <optional>
#include <string>

#include "coregraphics/CGGeometry.h"

namespace UIKit {
class UIImage;
}

namespace lvt {

class SongEntity;

struct ServiceImages {
    // The cover of a local record as its `localCover` says, read when a view draws it: decoded at most at
    // `pixels` (whole without) through the image loader's memory cache, so that a row shown again costs no
    // decoding and the covers of every list share one limit in bytes. The default artwork itself for a
    // stored cover that cannot be read; none for a record without a local cover, or whose artwork (device
    // library's or media file's) is missing.
    static std::shared_ptr<UIKit::UIImage> cover(const SongEntity& song,
                                                 std::optional<CoreGraphics::CGSize> pixels);
};

}  // namespace lvt
