/*
 * Turns the tags of an audio file into a map under media-item property keys, and lists the songs
 * of the device's library. Text tags go through a fixed table from common keys to property keys,
 * artwork is decoded to an image, and lyrics come from the asset itself, apart from the items.
 */
#include "database/LibsMedia.h"

#include <sstream>

#include "avfoundation/AVURLAsset.h"
#include "foundation/Log.h"
#include "mediaplayer/MPNowPlayingInfoCenter.h"
#include "uikit/UIImage.h"

namespace lvt {

SongMetadata LibsMedia::readFileMetadata(const Foundation::URL& url) {
    const AVFoundation::AVURLAsset asset(url);
    const AVFoundation::AVMetadataItems items = asset.metadata();
    const std::optional<std::string> lyrics = asset.lyrics();
    SongMetadata metadata;
    // Only this return gives an empty map: past it the lyrics key is set in every case, to empty
    // text when there are none.
    if (items.empty() && !lyrics)
        return metadata;
    static const std::map<std::string, std::string> textKeys{
        {AVFoundation::AVMetadataCommonKeyTitle, MediaPlayer::MPMediaItemPropertyTitle},
        {AVFoundation::AVMetadataCommonKeyType, MediaPlayer::MPMediaItemPropertyGenre},
        {AVFoundation::AVMetadataCommonKeyAlbumName, MediaPlayer::MPMediaItemPropertyAlbumTitle},
        {AVFoundation::AVMetadataCommonKeyArtist, MediaPlayer::MPMediaItemPropertyArtist},
    };
    for (const auto& item : items) {
        if (!item || !item->commonKey() || !item->hasValue())
            continue;
        const std::string& commonKey = *item->commonKey();
        if (auto key = textKeys.find(commonKey); key != textKeys.end()) {
            // The last item of a key decides: a later text replaces an earlier one, and a later
            // item whose value is not text removes it.
            if (std::optional<std::string> text = item->stringValue()) {
                Foundation::Log::info("database", *text);
                metadata[key->second] = *text;
            } else {
                metadata.erase(key->second);
            }
        } else if (commonKey == AVFoundation::AVMetadataCommonKeyArtwork) {
            // Unlike text, a picture that cannot be decoded leaves an earlier one in place.
            const std::optional<std::vector<std::uint8_t>> data = item->dataValue();
            std::shared_ptr<UIKit::UIImage> image = data ? UIKit::UIImage::fromData(*data) : nullptr;
            if (image) {
                std::ostringstream text;
                text << "<UIImage: " << image->size().width << " x " << image->size().height << ">";
                Foundation::Log::info("database", text.str());
                metadata[MediaPlayer::MPMediaItemPropertyArtwork] = image;
            }
        }
    }
    metadata[MediaPlayer::MPMediaItemPropertyLyrics] = lyrics.value_or("");
    return metadata;
}

MediaPlayer::MPMediaItems LibsMedia::deviceSongs() {
    return MediaPlayer::MPMediaQuery::songs().items().value_or(MediaPlayer::MPMediaItems{});
}

}  // namespace lvt
