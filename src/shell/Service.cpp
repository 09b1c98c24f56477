/*
 * Turns a SongEntity into what labels and image views show. The binders write the texts straight
 * away and then send the picture down one of two routes. loadCover takes a cover URL to the image
 * loader, while showCover, inherited from ServiceImages, tries the record's local picture and
 * reports through a callback, where a null image selects the fallback. Null labels and views are
 * skipped, so a screen passes only the parts it has. No state is kept here between calls; the
 * callbacks hold their views weakly and copy the URL they may need.
 */
#include "shell/Service.h"

#include <cctype>
#include <cstdlib>
#include <initializer_list>
#include <nlohmann/json.hpp>

#include "foundation/Log.h"
#include "imageloader/RemoteImageLoader.h"
#include "service/LibsBase.h"
#include "service/StringUtils.h"
#include "shell/Constants.h"
#include "shell/ConstantsColor.h"
#include "uikit/UIImageView.h"
#include "uikit/UILabel.h"
#include "uikit/UIScreen.h"

namespace lvt {

namespace {

using FieldList = std::initializer_list<const std::string*>;

// Order in the list is priority. The list holds pointers to the record's own fields, so nothing is
// copied until one is chosen, and the record only has to outlive the call. The result is a copy.
std::string firstNonBlank(FieldList fields) {
    for (const std::string* field : fields)
        if (!LibsBase::isEmpty(*field))
            return *field;
    return {};
}

// Empty text is written too, which clears whatever a reused label showed before.
void setText(const Service::Label& label, const std::string& text) {
    if (label)
        label->setText(text);
}

void setImage(const Service::ImageView& view, const std::shared_ptr<UIKit::UIImage>& image) {
    if (view) {
        // Forget any cover the view was loading, so that it cannot replace this image later.
        ImageLoader::setImage(view, std::optional<Foundation::URL>(), image);
    }
}

// The view count of a text that reads wholly as a finite floating-point number; empty otherwise
// ("NaN" and "1e400" read wholly, but as no count).
std::string viewCountText(const std::string& listens) {
    // The emptiness check comes first because front() needs a character. strtod skips leading
    // white space, so " 12" would otherwise pass as a whole number. The cast keeps isspace defined
    // for bytes above 127, which a signed char holds as negatives.
    if (LibsBase::isEmpty(listens) || std::isspace(static_cast<unsigned char>(listens.front())))
        return {};
    char* end = nullptr;
    const double count = std::strtod(listens.c_str(), &end);
    // strtod stops at the first character it can't use, so "1500" ends at the end of the text and
    // is formatted, while "12 views" stops after "12" and gives an empty text.
    if (end != listens.c_str() + listens.size())
        return {};
    return LibsBase::formatCount(count);
}

void bindVideoCounts(const SongEntity& song, const Service::Label& viewCountLabel,
                     const Service::Label& durationLabel) {
    // A length that doesn't parse shows as "00:00", whereas an unreadable view count leaves its
    // label empty.
    const std::optional<int64_t> length = StringUtils::parseInt64(song.musicLength);
    setText(durationLabel, length ? Service::durationText(*length) : "00:00");
    setText(viewCountLabel, viewCountText(song.musicListen));
}

// Takes the two music fields as they are, without the fallbacks of videoTitle and videoArtist, so
// a blank artist stays blank.
void bindTitleAndArtist(const SongEntity& song, const Service::Label& titleLabel,
                        const Service::Label& artistLabel) {
    setText(titleLabel, song.musicTitle);
    setText(artistLabel, song.musicArtist);
}

}  // namespace

std::string Service::songImageUrl(const SongEntity& song) {
    return firstNonBlank({&song.coverImg, &song.musicImg, &song.coverUrl, &song.coverThumb, &song.coverHtml,
                          &song.albumCover, &song.musicCover, &song.coverImage});
}

// Preview and thumbnail fields come before the general cover fields, so a record holding both
// previewUrl and coverImg shows previewUrl here but coverImg through songImageUrl.
std::string Service::videoImageUrl(const SongEntity& song) {
    return firstNonBlank({&song.previewUrl, &song.previewImg, &song.thumbnailUrl, &song.thumbnail,
                          &song.videoPreview, &song.videoThumbnail, &song.coverHtml, &song.coverImg,
                          &song.coverUrl, &song.videoCover});
}

std::string Service::bitrateText(const std::string& bitrate) {
    if (LibsBase::isEmpty(bitrate))
        return {};
    // Compared as text, so only exactly "1000" gets the word; "320" becomes "320kbps".
    if (bitrate == "1000")
        return "Lossless";
    return bitrate + "kbps";
}

UIKit::UIColor Service::bitrateColor(const std::string& bitrate) {
    if (LibsBase::isEmpty(bitrate))
        return ConstantsColor::bitrateDefault();
    // The colour goes by number, unlike the text above. The two ranges meet without a gap, so 192
    // is low and 193 is high, while values outside the listed cases, such as 96 or 400, take the
    // default colour.
    const int value = LibsBase::anyToInt(Json(bitrate));
    if (value >= 128 && value <= 192)
        return ConstantsColor::bitrateLow();
    if (value >= 193 && value <= 320)
        return ConstantsColor::bitrateHigh();
    if (value == 500)
        return ConstantsColor::bitrate500();
    if (value == 1000)
        return ConstantsColor::bitrateLossless();
    return ConstantsColor::bitrateDefault();
}

std::string Service::videoQualityText(const std::string& quality) {
    return LibsBase::isEmpty(quality) ? std::string() : quality + "p";
}

// Matches the bare number text, so pass the raw quality: "720" finds its colour, but "720p" as
// made by videoQualityText falls to the default.
UIKit::UIColor Service::videoQualityColor(const std::string& quality) {
    if (quality == "360")
        return ConstantsColor::video360();
    if (quality == "480")
        return ConstantsColor::video480();
    if (quality == "720")
        return ConstantsColor::video720();
    if (quality == "1080")
        return ConstantsColor::video1080();
    return ConstantsColor::videoQualityDefault();
}

std::string Service::durationText(int64_t seconds) {
    // Splits the time once for all parts: 3725 seconds leave a remainder of 125 past the hour and
    // a rest of 5 past the minute, giving "01:02:05".
    const int64_t remainder = seconds % 3600;
    const int64_t rest = remainder % 60;
    Foundation::Log::debug("shell", std::to_string(seconds / 3600) + " Hours, " +
                                        std::to_string(remainder / 60) + " Minutes, " + std::to_string(rest) +
                                        " Seconds");
    std::string hours;
    // Below one hour the hours part stays empty, so 600 gives "10:00". The leading zero is dropped
    // from 36000 seconds, where the hours reach two digits and the text becomes "10:00:00".
    if (seconds >= 3600)
        hours = (seconds < 36000 ? "0" : "") + std::to_string(seconds / 3600) + ":";
    // The default stands when less than a minute is left past the hour, so 59 gives "00:59" and
    // 3600 gives "01:00:00".
    std::string minutes = "00:";
    if (remainder >= 60)
        minutes = (remainder < 600 ? "0" : "") + std::to_string(remainder / 60) + ":";
    std::string secs;
    if (rest < 1)
        secs = "00";
    else if (rest < 10)
        secs = "0" + std::to_string(rest);
    else
        secs = std::to_string(rest);
    return hours + minutes + secs;
}

std::string Service::videoTitle(const SongEntity& song) {
    return firstNonBlank({&song.musicTitle, &song.videoTitle});
}

std::string Service::videoArtist(const SongEntity& song) {
    const std::string artist = firstNonBlank({&song.musicArtist, &song.videoArtist, &song.albumArtist});
    return artist.empty() ? "Unknown" : artist;
}

void Service::loadCover(const ImageView& imageView, const std::string& url) {
    if (!imageView)
        return;
    // The loader is called even without a URL, so that a reused view changes to the default
    // artwork instead of keeping the previous record's cover.
    std::optional<Foundation::URL> parsed;
    if (!LibsBase::isEmpty(url))
        parsed = Foundation::URL::fromString(url);
    ImageLoader::setImage(imageView, parsed, Constants::defaultSongImage());
}

std::optional<CoreGraphics::CGSize> Service::coverPixels(const ImageView& imageView) {
    if (!imageView)
        return std::nullopt;
    const CoreGraphics::CGSize points = imageView->bounds().size;
    const CoreGraphics::CGFloat scale = UIKit::UIScreen::main().scale();
    // A view that has not been laid out has no area, and a size of zero would be no use as a
    // decoding target. Otherwise 100 by 60 points at scale 3 give 300 by 180 pixels.
    if (points.width <= 0 || points.height <= 0)
        return std::nullopt;
    return CoreGraphics::CGSize{points.width * scale, points.height * scale};
}

void Service::bindCover(const SongEntity& song, const ImageView& imageView) {
    if (!imageView)
        return;
    // The callback may outlive the view, so it holds it weakly; if the view is gone, lock() gives
    // null and loadCover returns. The URL is worked out now and copied in, because the callback
    // must not refer to the caller's song.
    std::weak_ptr<UIKit::UIImageView> weakView = imageView;
    showCover(song, coverPixels(imageView), imageView, Constants::defaultSongImage(),
              [weakView, url = songImageUrl(song)](const std::shared_ptr<UIKit::UIImage>& image) {
                  // With an image there is nothing left to do, as showCover has already put it in
                  // the view.
                  if (!image)
                      loadCover(weakView.lock(), url);
              });
}

void Service::bindSongHeader(const SongEntity& song, const Label& titleLabel, const Label& artistLabel,
                             const ImageView& imageView) {
    bindTitleAndArtist(song, titleLabel, artistLabel);
    loadCover(imageView, songImageUrl(song));
}

void Service::bindSongHeaderWithBackground(const SongEntity& song, const Label& titleLabel,
                                           const Label& artistLabel, const ImageView& backgroundImageView,
                                           const ImageView& imageView) {
    bindTitleAndArtist(song, titleLabel, artistLabel);
    // Chosen once and used for both views, so background and cover can't show different pictures.
    const std::string url = songImageUrl(song);
    loadCover(backgroundImageView, url);
    loadCover(imageView, url);
}

void Service::bindMiniPlayerSong(const SongEntity& song, const Label& titleLabel, const Label& artistLabel,
                                 const ImageView& imageView) {
    // The flag alone decides the route: an online song goes straight to its URL, any other tries
    // its local picture first and uses the URL only if that fails.
    if (song.isOnline)
        bindSongHeader(song, titleLabel, artistLabel, imageView);
    else
        bindSongWithLocalImage(song, titleLabel, artistLabel, imageView);
}

void Service::bindSongWithLocalImage(const SongEntity& song, const Label& titleLabel,
                                     const Label& artistLabel, const ImageView& imageView) {
    bindTitleAndArtist(song, titleLabel, artistLabel);
    bindCover(song, imageView);
}

void Service::bindSongWithLocalImageAndBackground(const SongEntity& song, const Label& titleLabel,
                                                  const Label& artistLabel,
                                                  const ImageView& backgroundImageView,
                                                  const ImageView& imageView) {
    bindTitleAndArtist(song, titleLabel, artistLabel);
    // The background shows the cover as the cover's view draws it, the placeholder meanwhile.
    const ImageView& shownIn = imageView ? imageView : backgroundImageView;
    // With neither view there is nowhere to draw, so the texts are all that is bound.
    if (!shownIn)
        return;
    // The background is a follower only when there is a cover view to follow. If it is the only
    // view, showCover draws into it directly and this pointer stays null, so the two setImage
    // calls for the follower do nothing.
    const ImageView background = imageView ? backgroundImageView : nullptr;
    setImage(background, Constants::defaultSongImage());
    std::weak_ptr<UIKit::UIImageView> weakView = imageView;
    // Kept apart from weakShown, because the URL fallback must reach the background even when it
    // is the view showCover draws in.
    std::weak_ptr<UIKit::UIImageView> weakBackground = backgroundImageView;
    std::weak_ptr<UIKit::UIImageView> weakShown = background;
    showCover(song, coverPixels(shownIn), shownIn, Constants::defaultSongImage(),
              [weakView, weakBackground, weakShown,
               url = songImageUrl(song)](const std::shared_ptr<UIKit::UIImage>& image) {
                  if (image) {
                      // Copies the finished picture to the follower. It was decoded at the cover
                      // view's size, so no second decode is made for the background.
                      setImage(weakShown.lock(), image);
                      return;
                  }
                  // No local picture came, so both views load the URL; a view that was null or has
                  // since gone is skipped by loadCover.
                  loadCover(weakBackground.lock(), url);
                  loadCover(weakView.lock(), url);
              });
}

void Service::bindSong(const SongEntity& song, const Label& titleLabel, const Label& artistLabel,
                       const Label& bitrateLabel, const ImageView& imageView, bool isSong) {
    // An album tile puts the album name where a song row has the song's title.
    setText(titleLabel, isSong ? song.musicTitle : song.musicAlbum);
    setText(artistLabel, song.musicArtist);
    if (bitrateLabel) {
        // Text and colour are set together for each record, so a blank bitrate both empties a
        // reused label and puts back the default colour.
        bitrateLabel->setText(bitrateText(song.musicBitrate));
        bitrateLabel->setTextColor(bitrateColor(song.musicBitrate));
    }
    loadCover(imageView, songImageUrl(song));
}

void Service::bindVideoItem(const SongEntity& song, const Label& titleLabel, const Label& artistLabel,
                            const Label& viewCountLabel, const Label& durationLabel,
                            const ImageView& imageView) {
    bindVideoCounts(song, viewCountLabel, durationLabel);
    // Online entries may fill either the music or the video fields, so title and artist go through
    // the fallbacks.
    setText(titleLabel, videoTitle(song));
    setText(artistLabel, videoArtist(song));
    loadCover(imageView, videoImageUrl(song));
}

void Service::bindPlayingVideoItem(const SongEntity& song, const Label& titleLabel, const Label& artistLabel,
                                   const Label& viewCountLabel, const Label& durationLabel,
                                   const ImageView& imageView) {
    // Both colours are set explicitly, so a reused row goes back to black when its new entry isn't
    // playing.
    if (titleLabel)
        titleLabel->setTextColor(song.isPlay ? ConstantsColor::primary() : UIKit::UIColor::black());
    bindVideoItem(song, titleLabel, artistLabel, viewCountLabel, durationLabel, imageView);
}

void Service::bindOfflineVideoItem(const SongEntity& song, const Label& titleLabel, const Label& artistLabel,
                                   const Label& viewCountLabel, const Label& durationLabel,
                                   const ImageView& imageView) {
    bindVideoCounts(song, viewCountLabel, durationLabel);
    // Uses the music fields directly, so unlike bindVideoItem it never shows "Unknown".
    bindTitleAndArtist(song, titleLabel, artistLabel);
    if (!imageView)
        return;
    std::weak_ptr<UIKit::UIImageView> weakView = imageView;
    showCover(song, coverPixels(imageView), imageView, Constants::defaultSongImage(),
              [weakView](const std::shared_ptr<UIKit::UIImage>& image) {
                  // A failed local picture ends at the default artwork. setImage also drops any
                  // load still pending on the view, and no request for a URL is made from here.
                  if (!image)
                      setImage(weakView.lock(), Constants::defaultSongImage());
              });
}

}  // namespace lvt
