/*
 * Loads the default artwork once and then hands out the same pointer.
 */
#include "database/ConstantsImages.h"

#include <optional>

#include "foundation/ProcessReset.h"
#include "uikit/UIImage.h"

namespace lvt {

std::shared_ptr<UIKit::UIImage> ConstantsImages::defaultSongImage() {
    // An empty optional means not loaded yet; a null pointer inside means the image was missing,
    // and is not looked up again.
    static std::optional<std::shared_ptr<UIKit::UIImage>> image;
    if (!image) {
        Foundation::ProcessReset::add("lvt.ConstantsImages.defaultSongImage", [] { image.reset(); });
        image = UIKit::UIImage::named(defaultSongImageName);
    }
    return *image;
}

}  // namespace lvt
