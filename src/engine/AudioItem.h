#pragma once
// One playable track as the audio player sees it: the URLs of the same track at up to three quality
// levels, and optional descriptive metadata that the player publishes on the lock screen.
//
// The six metadata properties are observable under their own names ("artist", "title", "album",
// "trackCount", "trackNumber", "artwork"): every assignment notifies, also of the same value. Items are
// equal only when they are the same object.

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "avfoundation/AVMetadataItem.h"
#include "avfoundation/KeyValueObservable.h"
#include "engine/AudioQuality.h"
#include "mediaplayer/MPMediaItemArtwork.h"
#include "uikit/UIImage.h"

namespace lvt {

class AudioItem : public AVFoundation::KeyValueObservable {
  public:
    using SoundURLs = std::map<AudioQuality, Foundation::URL>;

    static constexpr const char* artistKeyPath = "artist";
    static constexpr const char* titleKeyPath = "title";
    static constexpr const char* albumKeyPath = "album";
    static constexpr const char* trackCountKeyPath = "trackCount";
    static constexpr const char* trackNumberKeyPath = "trackNumber";
    static constexpr const char* artworkKeyPath = "artwork";
    // The size in pixels the lock screen shows a cover at: what the player gives it, and the size asked
    // of an artwork without a size of its own.
    static constexpr UIKit::CGSize coverPixels{512, 512};

    // None for an empty table.
    static std::shared_ptr<AudioItem> make(SoundURLs soundURLs);
    // Enters each present URL under its quality; none when all three are absent.
    static std::shared_ptr<AudioItem> make(std::optional<Foundation::URL> highURL,
                                           std::optional<Foundation::URL> mediumURL,
                                           std::optional<Foundation::URL> lowURL);

    // Never empty, never changes.
    const SoundURLs& soundURLs() const { return soundURLs_; }

    // The first URL present among the three qualities, in the given order, with its quality.
    AudioItemURL urlPreferring(AudioQuality first, AudioQuality second, AudioQuality third) const;
    // high, medium, low.
    AudioItemURL urlPreferringHigh() const;
    // medium, low, high.
    AudioItemURL urlPreferringMedium() const;
    // low, medium, high.
    AudioItemURL urlPreferringLow() const;

    const std::optional<std::string>& artist() const { return artist_; }
    void setArtist(std::optional<std::string> artist);
    const std::optional<std::string>& title() const { return title_; }
    void setTitle(std::optional<std::string> title);
    const std::optional<std::string>& album() const { return album_; }
    void setAlbum(std::optional<std::string> album);
    const std::optional<std::int64_t>& trackCount() const { return trackCount_; }
    void setTrackCount(std::optional<std::int64_t> trackCount);
    const std::optional<std::int64_t>& trackNumber() const { return trackNumber_; }
    void setTrackNumber(std::optional<std::int64_t> trackNumber);
    const std::shared_ptr<MediaPlayer::MPMediaItemArtwork>& artwork() const { return artwork_; }
    void setArtwork(std::shared_ptr<MediaPlayer::MPMediaItemArtwork> artwork);

    // The size of the last image set through setCoverImage.
    const std::optional<UIKit::CGSize>& imageSize() const { return imageSize_; }

    // The artwork's image at imageSize (512 by 512 without one); none without artwork.
    std::shared_ptr<UIKit::UIImage> coverImage() const;
    // Records the image's size and makes it the artwork (none for none).
    void setCoverImage(std::shared_ptr<UIKit::UIImage> image);

    // Fills the metadata that is still empty from stream metadata, the first usable item of each kind
    // winning: title, artist, album (texts), track number (a number) and artwork (image bytes). Metadata
    // already set is never replaced; the track count is never filled.
    void fillEmptyMetadata(const AVFoundation::AVMetadataItems& metadata);

  private:
    explicit AudioItem(SoundURLs soundURLs) : soundURLs_(std::move(soundURLs)) {}
    template <class T>
    void assign(T& field, T value, const char* keyPath);

    SoundURLs soundURLs_;
    std::optional<std::string> artist_;
    std::optional<std::string> title_;
    std::optional<std::string> album_;
    std::optional<std::int64_t> trackCount_;
    std::optional<std::int64_t> trackNumber_;
    std::shared_ptr<MediaPlayer::MPMediaItemArtwork> artwork_;
    std::optional<UIKit::CGSize> imageSize_;
};

}  // namespace lvt
