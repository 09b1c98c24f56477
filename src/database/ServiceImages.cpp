#include "database/ServiceImages.h"

#include "database/ConstantsImages.h"
#include "foundation/FileManager.h"
#include "service/StringUtils.h"
#include "uikit/UIImage.h"

namespace lvt {

std::shared_ptr<UIKit::UIImage> ServiceImages::localImage(const std::string& fileName) {
    if (StringUtils::isBlank(fileName))
        return ConstantsImages::defaultSongImage();
    const auto path = Foundation::FileManager::defaultManager().resolveInDocuments(fileName);
    if (!path)
        return ConstantsImages::defaultSongImage();
    std::shared_ptr<UIKit::UIImage> image = UIKit::UIImage::fromFile(*path);
    return image ? image : ConstantsImages::defaultSongImage();
}

std::shared_ptr<CoreGraphics::CGImage> ServiceImages::localBitmap(const std::string& fileName) {
    const std::shared_ptr<UIKit::UIImage> image = localImage(fileName);
    return image ? image->cgImage() : nullptr;
}

}  // namespace lvt
