/*
 * Builds tracks from a table of URLs by quality, picks a URL from it in a wished order, and keeps
 * metadata whose assignments are announced to observers. Both factories end in the one that takes
 * a table, so no item comes to be without a URL, which the choice of a URL relies on. Setters, and
 * the filling from stream metadata that calls them, all reach one assignment step that stores the
 * value and then notifies. A cover given as an image passes there too, wrapped as artwork.
 */
#include "engine/AudioItem.h"

#include <cmath>

namespace lvt {

namespace {

// Whole numbers only; anything else (fractions, infinities, NaN) is not a track number.
std::optional<std::int64_t> wholeNumber(std::optional<double> value) {
    // The limit lies just under 2^53, so the cast below cannot overflow and the double still holds
    // each whole number exactly. 7.0 gives 7, while 7.5 gives none.
    if (!value || !std::isfinite(*value) || std::trunc(*value) != *value || std::fabs(*value) > 9.0e15)
        return std::nullopt;
    return static_cast<std::int64_t>(*value);
}

}  // namespace

std::shared_ptr<AudioItem> AudioItem::make(SoundURLs soundURLs) {
    if (soundURLs.empty())
        return nullptr;
    // The constructor is private, out of reach of std::make_shared, hence the plain new.
    return std::shared_ptr<AudioItem>(new AudioItem(std::move(soundURLs)));
}

std::shared_ptr<AudioItem> AudioItem::make(std::optional<Foundation::URL> highURL,
                                           std::optional<Foundation::URL> mediumURL,
                                           std::optional<Foundation::URL> lowURL) {
    SoundURLs urls;
    if (highURL)
        urls.emplace(AudioQuality::high, std::move(*highURL));
    if (mediumURL)
        urls.emplace(AudioQuality::medium, std::move(*mediumURL));
    if (lowURL)
        urls.emplace(AudioQuality::low, std::move(*lowURL));
    return make(std::move(urls));
}

AudioItemURL AudioItem::urlPreferring(AudioQuality first, AudioQuality second, AudioQuality third) const {
    for (auto quality : {first, second, third})
        if (auto it = soundURLs_.find(quality); it != soundURLs_.end())
            return {quality, it->second};
    // An item is never empty and holds only the three qualities, so one of them is always found.
    const auto& any = *soundURLs_.begin();
    return {any.first, any.second};
}

AudioItemURL AudioItem::urlPreferringHigh() const {
    return urlPreferring(AudioQuality::high, AudioQuality::medium, AudioQuality::low);
}

AudioItemURL AudioItem::urlPreferringMedium() const {
    // With only low and high present this gives low: the lower quality is tried before the higher
    // one.
    return urlPreferring(AudioQuality::medium, AudioQuality::low, AudioQuality::high);
}

AudioItemURL AudioItem::urlPreferringLow() const {
    return urlPreferring(AudioQuality::low, AudioQuality::medium, AudioQuality::high);
}

template <class T>
void AudioItem::assign(T& field, T value, const char* keyPath) {
    T old = std::move(field);
    // The field holds its new value before observers are told, so one that reads the getter during
    // the notification sees the new value.
    field = std::move(value);
    didChangeValue(keyPath, old, field);
}

void AudioItem::setArtist(std::optional<std::string> artist) {
    assign(artist_, std::move(artist), artistKeyPath);
}
void AudioItem::setTitle(std::optional<std::string> title) {
    assign(title_, std::move(title), titleKeyPath);
}
void AudioItem::setAlbum(std::optional<std::string> album) {
    assign(album_, std::move(album), albumKeyPath);
}
void AudioItem::setTrackCount(std::optional<std::int64_t> trackCount) {
    assign(trackCount_, trackCount, trackCountKeyPath);
}
void AudioItem::setTrackNumber(std::optional<std::int64_t> trackNumber) {
    assign(trackNumber_, trackNumber, trackNumberKeyPath);
}
void AudioItem::setArtwork(std::shared_ptr<MediaPlayer::MPMediaItemArtwork> artwork) {
    assign(artwork_, std::move(artwork), artworkKeyPath);
}

std::shared_ptr<UIKit::UIImage> AudioItem::coverImage() const {
    if (!artwork_)
        return nullptr;
    return artwork_->image(imageSize_.value_or(coverPixels));
}

void AudioItem::setCoverImage(std::shared_ptr<UIKit::UIImage> image) {
    if (!image) {
        imageSize_.reset();
        setArtwork(nullptr);
        return;
    }
    // Set before the artwork, because setArtwork notifies at once and an observer may call
    // coverImage, which asks for this size.
    imageSize_ = image->size();
    // The handler shares ownership of the image and returns it whatever size is asked for.
    setArtwork(std::make_shared<MediaPlayer::MPMediaItemArtwork>(image->size(),
                                                                 [image](UIKit::CGSize) { return image; }));
}

void AudioItem::fillEmptyMetadata(const AVFoundation::AVMetadataItems& metadata) {
    using namespace AVFoundation;
    for (const auto& item : metadata) {
        if (!item || !item->commonKey())
            continue;
        const auto& key = *item->commonKey();
        if (key == AVMetadataCommonKeyTitle && !title_) {
            // An item without a text leaves the title empty though it still notifies, so a later
            // title item can fill it. The other kinds work the same way.
            setTitle(item->stringValue());
        } else if (key == AVMetadataCommonKeyArtist && !artist_) {
            setArtist(item->stringValue());
        } else if (key == AVMetadataCommonKeyAlbumName && !album_) {
            setAlbum(item->stringValue());
        } else if (key == AVMetadataID3MetadataKeyTrackNumber && !trackNumber_) {
            setTrackNumber(wholeNumber(item->numberValue()));
        } else if (key == AVMetadataCommonKeyArtwork && !artwork_) {
            // Held in a local because the span below only views these bytes while the image is
            // made.
            auto bytes = item->dataValue();
            setCoverImage(bytes ? UIKit::UIImage::fromData(std::span<const std::uint8_t>(*bytes)) : nullptr);
        }
    }
}

}  // namespace lvt
