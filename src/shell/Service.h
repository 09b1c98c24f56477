#pragma once
// How every list and player view shows a song: the cover URL, the texts and colours of bitrate, video
// quality, duration and view count, and binders that fill labels and image views. Covers go through
// the image loader with the default artwork as placeholder; a blank cover loads nothing.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "database/ServiceImages.h"
#include "service/model/SongEntity.h"
#include "uikit/UIColor.h"

namespace UIKit {
class UIImageView;
class UILabel;
}  // namespace UIKit

namespace lvt {

struct Service : ServiceImages {
    using Label = std::shared_ptr<UIKit::UILabel>;
    using ImageView = std::shared_ptr<UIKit::UIImageView>;

    // The first non-blank cover field, as written; empty when all are blank.
    static std::string songImageUrl(const SongEntity& song);
    static std::string videoImageUrl(const SongEntity& song);

    // "Lossless", "320kbps", ...; empty for blank text.
    static std::string bitrateText(const std::string& bitrate);
    static UIKit::UIColor bitrateColor(const std::string& bitrate);
    // "720p", ...; empty for blank text.
    static std::string videoQualityText(const std::string& quality);
    static UIKit::UIColor videoQualityColor(const std::string& quality);
    // "mm:ss", or "hh:mm:ss" from an hour on.
    static std::string durationText(int64_t seconds);
    static std::string videoTitle(const SongEntity& song);
    // The first non-blank singer field, else "Unknown".
    static std::string videoArtist(const SongEntity& song);

    // Shows `url` (chosen cover text) in the view, or the placeholder when it is blank or not a URL.
    static void loadCover(const ImageView& imageView, const std::string& url);
    // The size in pixels the view draws a cover at: its bounds at the screen's scale (none, for the whole
    // picture, for a view not yet sized).
    static std::optional<CoreGraphics::CGSize> coverPixels(const ImageView& imageView);
    // Shows the record's local cover in the view as it is decoded (`ServiceImages::showCover`, the default
    // artwork meanwhile), else loads its cover URL.
    static void bindCover(const SongEntity& song, const ImageView& imageView);

    static void bindSongHeader(const SongEntity& song, const Label& titleLabel, const Label& artistLabel,
                               const ImageView& imageView);
    static void bindSongHeaderWithBackground(const SongEntity& song, const Label& titleLabel,
                                             const Label& artistLabel, const ImageView& backgroundImageView,
                                             const ImageView& imageView);
    // A local song shows its own cover; otherwise the cover is loaded.
    static void bindMiniPlayerSong(const SongEntity& song, const Label& titleLabel, const Label& artistLabel,
                                   const ImageView& imageView);
    static void bindSongWithLocalImage(const SongEntity& song, const Label& titleLabel,
                                       const Label& artistLabel, const ImageView& imageView);
    static void bindSongWithLocalImageAndBackground(const SongEntity& song, const Label& titleLabel,
                                                    const Label& artistLabel,
                                                    const ImageView& backgroundImageView,
                                                    const ImageView& imageView);
    // A song row (isSong) or an album tile; the bitrate label and the image view may be null.
    static void bindSong(const SongEntity& song, const Label& titleLabel, const Label& artistLabel,
                         const Label& bitrateLabel, const ImageView& imageView, bool isSong);
    static void bindVideoItem(const SongEntity& song, const Label& titleLabel, const Label& artistLabel,
                              const Label& viewCountLabel, const Label& durationLabel,
                              const ImageView& imageView);
    // As bindVideoItem, with the title in the accent colour while the entry plays.
    static void bindPlayingVideoItem(const SongEntity& song, const Label& titleLabel,
                                     const Label& artistLabel, const Label& viewCountLabel,
                                     const Label& durationLabel, const ImageView& imageView);
    // A downloaded video: its own image or the placeholder, nothing loaded.
    static void bindOfflineVideoItem(const SongEntity& song, const Label& titleLabel,
                                     const Label& artistLabel, const Label& viewCountLabel,
                                     const Label& durationLabel, const ImageView& imageView);
};

}  // namespace lvt
