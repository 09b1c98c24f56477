#pragma once
// Covers stored on the device. The shell's song presentation helpers derive from this holder.

#include <memory>
#include <string>

namespace CoreGraphics {
class CGImage;
}
namespace UIKit {
class UIImage;
}

namespace lvt {

struct ServiceImages {
    // The image file `fileName` (a path relative to the Documents folder). The default artwork when the
    // name is blank, the path leaves the Documents folder, or the file is missing or not an image.
    static std::shared_ptr<UIKit::UIImage> localImage(const std::string& fileName);
    // The bitmap of that image, as the local library's records hold it (none for an image without one).
    static std::shared_ptr<CoreGraphics::CGImage> localBitmap(const std::string& fileName);
};

}  // namespace lvt
