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

using Loader = ImageLoader::RemoteImageLoader;

// Where a record's cover comes from: the loader's key and the decoding, which holds only paths and
// pictures, so that it may run on the loader's work queue. Without a key the record has no local cover.
struct CoverSource {
    std::string key;
    Loader::LocalDecode decode;
    // A picture that cannot be read shows as the default artwork (a stored cover file).
    bool defaultWhenNone = false;
};

// The stored cover file `fileName` of the Documents folder, resolved now.
std::optional<std::filesystem::path> storedCoverPath(const std::string& fileName) {
    if (StringUtils::isBlank(fileName))
        return std::nullopt;
    return Foundation::FileManager::defaultManager().resolveInDocuments(fileName);
}

CoverSource storedCover(const std::string& fileName) {
    const auto path = storedCoverPath(fileName);
    if (!path)
        return {"file:", nullptr, true};
    return {"file:" + path->string(),
            [path = *path]() -> Loader::LocalPicture { return UIKit::UIImage::fromFile(path); }, true};
}

// The artwork of the device-library song whose asset URL is `localUrl`, at its own size (the device
// library's items are looked up on this thread; the artwork is in memory).
std::shared_ptr<UIKit::UIImage> deviceArtwork(const std::string& localUrl) {
    for (const auto& item : LibsMedia::deviceSongs()) {
        const std::string assetUrl = item->assetURL ? item->assetURL->absoluteString() : std::string();
        if (assetUrl == localUrl)
            return item->artwork ? item->artwork->image(item->artwork->bounds().size) : nullptr;
    }
    return nullptr;
}

// The artwork inside the media file `localUrl`; the stored cover when the file has no tags to read.
CoverSource mediaFileArtwork(const SongEntity& song) {
    const auto path = Foundation::FileManager::defaultManager().resolveInDocuments(song.localUrl);
    if (!path)
        return storedCover(song.localImg);
    const auto stored = storedCoverPath(song.localImg);
    return {"media:" + path->string(),
            [path = *path, stored]() -> Loader::LocalPicture {
                const SongMetadata metadata =
                    LibsMedia::readFileMetadata(Foundation::URL::fileURLWithPath(path.string()));
                if (metadata.empty())
                    return stored ? UIKit::UIImage::fromFile(*stored) : nullptr;
                const auto artwork = metadata.find(MediaPlayer::MPMediaItemPropertyArtwork);
                const auto* picture = artwork == metadata.end()
                                          ? nullptr
                                          : std::get_if<std::shared_ptr<UIKit::UIImage>>(&artwork->second);
                return {picture ? *picture : nullptr, true};
            },
            true};
}

CoverSource sourceOf(const SongEntity& song) {
    switch (song.localCover) {
        case LocalCover::none:
            break;
        case LocalCover::file:
            return storedCover(song.localImg);
        case LocalCover::deviceArtwork: {
            const std::string key = "device:" + song.localUrl;
            if (Loader::shared()->knownWithoutImage(key))
                return {key, nullptr, false};
            // Looked up now; only the scaling waits for the work queue.
            auto artwork = deviceArtwork(song.localUrl);
            return {key, [artwork]() -> Loader::LocalPicture { return {artwork, true}; }, false};
        }
        case LocalCover::mediaFile:
            return mediaFileArtwork(song);
    }
    return {};
}

// What a view shows of what the source gave: the default artwork for a stored cover that cannot be read
// (a media file without tags falls back to one), else the picture or none.
std::shared_ptr<UIKit::UIImage> shown(const CoverSource& source, std::shared_ptr<UIKit::UIImage> image) {
    if (image || !source.defaultWhenNone || Loader::shared()->knownWithoutImage(source.key))
        return image;
    return ConstantsImages::defaultSongImage();
}

// A reading of the record's cover for the loader: its key, its decoding, and what takes the loader's
// picture (`then` gets what a view shows of it).
struct Read {
    std::string key;
    Loader::LocalDecode decode;
    Loader::LocalCompletion finish;
};

// None for a record without a local cover: `then` has got none at once.
std::optional<Read> readOf(const SongEntity& song, ServiceImages::CoverCompletion then) {
    CoverSource source = sourceOf(song);
    if (source.key.empty()) {
        if (then)
            then(nullptr);
        return std::nullopt;
    }
    Read read{source.key, std::move(source.decode), nullptr};
    source.decode = nullptr;
    read.finish = [source = std::move(source),
                   then = std::move(then)](std::shared_ptr<UIKit::UIImage> image) {
        if (then)
            then(shown(source, std::move(image)));
    };
    return read;
}

}  // namespace

std::shared_ptr<UIKit::UIImage> ServiceImages::cover(const SongEntity& song,
                                                     std::optional<CoreGraphics::CGSize> pixels) {
    const CoverSource source = sourceOf(song);
    if (source.key.empty())
        return nullptr;
    return shown(source, Loader::shared()->localImage(source.key, pixels, source.decode));
}

void ServiceImages::loadLocalCover(const SongEntity& song, std::optional<CoreGraphics::CGSize> pixels,
                                   CoverCompletion completion) {
    if (auto read = readOf(song, std::move(completion)))
        Loader::shared()->loadLocalImage(read->key, pixels, std::move(read->decode), std::move(read->finish));
}

void ServiceImages::showCover(const SongEntity& song, std::optional<CoreGraphics::CGSize> pixels,
                              const std::shared_ptr<UIKit::UIImageView>& view,
                              std::shared_ptr<UIKit::UIImage> placeholder, CoverCompletion completion) {
    std::weak_ptr<UIKit::UIImageView> weakView = view;
    auto then = [weakView, completion = std::move(completion)](std::shared_ptr<UIKit::UIImage> picture) {
        if (auto v = weakView.lock(); v && picture)
            v->setImage(picture);
        if (completion)
            completion(std::move(picture));
    };
    if (auto read = readOf(song, std::move(then)))
        Loader::shared()->setLocalImage(view, read->key, pixels, std::move(read->decode),
                                        std::move(placeholder), std::move(read->finish));
}

}  // namespace lvt
