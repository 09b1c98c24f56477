#include "database/ServiceImages.h"

#include "database/ConstantsImages.h"
#include "database/LibsMedia.h"
#include "foundation/FileManager.h"
#include "imageloader/RemoteImageLoader.h"
#include "mediaplayer/MPNowPlayingInfoCenter.h"
#include "service/StringUtils.h"
#include "service/model/SongEntity.h"
#include "uikit/UIImage.h"

namespace lvt {

namespace {

// The stored cover file of the record, through the cache; the default artwork when it cannot be read.
std::shared_ptr<UIKit::UIImage> storedCover(const std::string& fileName,
                                            std::optional<CoreGraphics::CGSize> pixels) {
    const auto path = StringUtils::isBlank(fileName)
                          ? std::nullopt
                          : Foundation::FileManager::defaultManager().resolveInDocuments(fileName);
    if (!path)
        return ConstantsImages::defaultSongImage();
    auto image = ImageLoader::RemoteImageLoader::shared()->localImage(
        "file:" + path->string(), pixels, [&] { return UIKit::UIImage::fromFile(*path); });
    return image ? image : ConstantsImages::defaultSongImage();
}

// The artwork of the device-library song whose asset URL is `localUrl`, at its own size.
std::shared_ptr<UIKit::UIImage> deviceArtwork(const std::string& localUrl) {
    for (const auto& item : LibsMedia::deviceSongs()) {
        const std::string assetUrl = item->assetURL ? item->assetURL->absoluteString() : std::string();
        if (assetUrl == localUrl)
            return item->artwork ? item->artwork->image(item->artwork->bounds().size) : nullptr;
    }
    return nullptr;
}

// The artwork inside the media file `localUrl`; the stored cover when the file has no tags to read.
std::shared_ptr<UIKit::UIImage> mediaFileArtwork(const SongEntity& song,
                                                 std::optional<CoreGraphics::CGSize> pixels) {
    const auto path = Foundation::FileManager::defaultManager().resolveInDocuments(song.localUrl);
    if (!path)
        return storedCover(song.localImg, pixels);
    bool tagged = false;
    auto image = ImageLoader::RemoteImageLoader::shared()->localImage(
        "media:" + path->string(), pixels, [&]() -> std::shared_ptr<UIKit::UIImage> {
            const SongMetadata metadata =
                LibsMedia::readFileMetadata(Foundation::URL::fileURLWithPath(path->string()));
            tagged = !metadata.empty();
            const auto artwork = metadata.find(MediaPlayer::MPMediaItemPropertyArtwork);
            if (artwork == metadata.end())
                return nullptr;
            const auto* picture = std::get_if<std::shared_ptr<UIKit::UIImage>>(&artwork->second);
            return picture ? *picture : nullptr;
        });
    if (image || tagged)
        return image;
    return storedCover(song.localImg, pixels);
}

}  // namespace

std::shared_ptr<UIKit::UIImage> ServiceImages::cover(const SongEntity& song,
                                                     std::optional<CoreGraphics::CGSize> pixels) {
    switch (song.localCover) {
        case LocalCover::none:
            return nullptr;
        case LocalCover::file:
            return storedCover(song.localImg, pixels);
        case LocalCover::deviceArtwork:
            return ImageLoader::RemoteImageLoader::shared()->localImage(
                "device:" + song.localUrl, pixels, [&] { return deviceArtwork(song.localUrl); });
        case LocalCover::mediaFile:
            return mediaFileArtwork(song, pixels);
    }
    return nullptr;
}

}  // namespace lvt
