#pragma once
// The default artwork of songs, albums and videos: the placeholder of every cover, and the image that
// the local library gives to stored songs without a cover of their own. The shell's constants derive
// from this holder.

#include <memory>

namespace UIKit {
class UIImage;
}

namespace lvt {

struct ConstantsImages {
    static constexpr const char* defaultSongImageName = "img_default_song_album";

    // The image of that name from the application's resources, loaded on first use and shared; none
    // when the resource is missing.
    static std::shared_ptr<UIKit::UIImage> defaultSongImage();
};

}  // namespace lvt
