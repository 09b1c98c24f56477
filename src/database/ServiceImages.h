#pragma once
// Covers stored on the device. The shell's song presentation helpers derive from this holder.

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "coregraphics/CGGeometry.h"

namespace UIKit {
class UIImage;
class UIImageView;
}  // namespace UIKit

namespace lvt {

class SongEntity;

struct ServiceImages {
    using CoverCompletion = std::function<void(std::shared_ptr<UIKit::UIImage>)>;

    // The cover of a local record as its `localCover` says, read now: decoded at most at `pixels`
    // (whole without) through the image loader's memory cache, so that a row shown again costs no
    // decoding and the covers of every list share one limit in bytes. The default artwork itself for a
    // stored cover that cannot be read; none for a record without a local cover, or whose artwork (device
    // library's or media file's) is missing (a media file with tags but no artwork is not read again).
    static std::shared_ptr<UIKit::UIImage> cover(const SongEntity& song,
                                                 std::optional<CoreGraphics::CGSize> pixels);
    // The same cover read and decoded on the image loader's work queue, given to `completion` on the main
    // thread (before the call returns when it is in memory, or known to be none).
    static void loadLocalCover(const SongEntity& song, std::optional<CoreGraphics::CGSize> pixels,
                               CoverCompletion completion);
    // The same cover shown in `view` as it comes, `placeholder` meanwhile; `completion` as the loader's
    // setLocalImage runs it (with none: the view keeps the placeholder).
    static void showCover(const SongEntity& song, std::optional<CoreGraphics::CGSize> pixels,
                          const std::shared_ptr<UIKit::UIImageView>& view,
                          std::shared_ptr<UIKit::UIImage> placeholder, CoverCompletion completion);
};

}  // namespace lvt
