// The audio item: URL choice by quality, cover image through the artwork, metadata filling and the
// observable metadata properties.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/AudioItem.h"
#include "support/TestSupport.h"

namespace lvt {
namespace {

using AVFoundation::AVMetadataItem;
using AVFoundation::AVMetadataItems;
using AVFoundation::AVMetadataValue;
using Foundation::URL;
using Q = AudioQuality;

// Builds audio items from up to three URLs and checks what they give back: the URL chosen for a
// preferred quality, the cover image, and metadata filled from a stream's items. Setters and
// fillEmptyMetadata change the same properties, so a value set earlier decides whether filling may
// touch it, and both routes notify observers. This helper turns literals into URLs and
// dereferences the result unchecked, so its text must parse.
URL url(const std::string& text) {
    return *URL::fromString(text);
}

// The three names differ so that a returned URL shows which quality it came from.
const URL kHigh = url("https://media.test/song-320.mp3");
const URL kMedium = url("https://media.test/song-128.mp3");
const URL kLow = url("https://media.test/song-32.m4a");

TEST(AudioQuality, OnlyRawValuesZeroToTwoMakeAQuality) {
    EXPECT_EQ(audioQualityFromRawValue(0), Q::low);
    EXPECT_EQ(audioQualityFromRawValue(1), Q::medium);
    EXPECT_EQ(audioQualityFromRawValue(2), Q::high);
    // Covers the values just outside the range on both sides and one far beyond it.
    for (long raw : {3L, -1L, 100L})
        EXPECT_EQ(audioQualityFromRawValue(raw), std::nullopt) << raw;
}

TEST(AudioItem, ChoosesTheFirstPresentQualityInEachPreferenceOrder) {
    struct Case {
        const char* name;
        std::optional<URL> high, medium, low;
        // The quality expected from each of the three preference calls, given the URLs in the same
        // row.
        Q preferringHigh, preferringMedium, preferringLow;
    };
    // Preferring medium falls back to low before high, which the "high and low" row pins down: it
    // expects low. Preferring low tries medium before high, as "high and medium" shows.
    const std::vector<Case> cases{
        {"all three", kHigh, kMedium, kLow, Q::high, Q::medium, Q::low},
        {"medium only", {}, kMedium, {}, Q::medium, Q::medium, Q::medium},
        {"low only", {}, {}, kLow, Q::low, Q::low, Q::low},
        {"high only", kHigh, {}, {}, Q::high, Q::high, Q::high},
        {"high and low", kHigh, {}, kLow, Q::high, Q::low, Q::low},
        {"high and medium", kHigh, kMedium, {}, Q::high, Q::medium, Q::medium},
        {"medium and low", {}, kMedium, kLow, Q::medium, Q::medium, Q::low},
    };
    // Derives the expected URL from the expected quality, so each check covers both halves of the
    // returned pair.
    auto urlOf = [](Q q) { return q == Q::high ? kHigh : q == Q::medium ? kMedium : kLow; };
    for (const auto& c : cases) {
        auto item = AudioItem::make(c.high, c.medium, c.low);
        // Asserted rather than expected, because the checks below dereference the item.
        ASSERT_NE(item, nullptr) << c.name;
        EXPECT_EQ(item->urlPreferringHigh(), (AudioItemURL{c.preferringHigh, urlOf(c.preferringHigh)}))
            << c.name;
        EXPECT_EQ(item->urlPreferringMedium(), (AudioItemURL{c.preferringMedium, urlOf(c.preferringMedium)}))
            << c.name;
        EXPECT_EQ(item->urlPreferringLow(), (AudioItemURL{c.preferringLow, urlOf(c.preferringLow)}))
            << c.name;
    }
}

TEST(AudioItem, KeepsEachURLUnderItsOwnQualityOnly) {
    auto item = AudioItem::make(std::nullopt, kMedium, std::nullopt);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->soundURLs().size(), 1u);
    EXPECT_EQ(item->soundURLs().count(Q::high), 0u);
    EXPECT_EQ(item->soundURLs().count(Q::low), 0u);
    EXPECT_EQ(item->soundURLs().at(Q::medium), kMedium);
}

TEST(AudioItem, IsNotMadeWithoutAnyURL) {
    EXPECT_EQ(AudioItem::make(std::nullopt, std::nullopt, std::nullopt), nullptr);
    // The overload taking a ready-made map follows the same rule: an empty map yields null, not an
    // item without sound.
    EXPECT_EQ(AudioItem::make(AudioItem::SoundURLs{}), nullptr);
    EXPECT_EQ(AudioItemURL::make(Q::high, std::nullopt), std::nullopt);
}

TEST(AudioItem, CoverImageGoesThroughTheArtworkAtTheLastImagesSize) {
    auto item = AudioItem::make(std::nullopt, kMedium, std::nullopt);
    EXPECT_EQ(item->coverImage(), nullptr);

    auto image = std::make_shared<UIKit::UIImage>(UIKit::CGSize{300, 300}, 1.0);
    item->setCoverImage(image);
    // Setting an image wraps it in artwork with the image's size as bounds and remembers that size
    // for later requests.
    ASSERT_NE(item->artwork(), nullptr);
    EXPECT_EQ(item->artwork()->bounds().size, (UIKit::CGSize{300, 300}));
    EXPECT_EQ(item->imageSize(), (UIKit::CGSize{300, 300}));
    EXPECT_EQ(item->coverImage(), image);

    // Artwork set directly, without an image size, is asked for 512 by 512.
    std::vector<UIKit::CGSize> asked;
    // Clearing the cover also forgets the 300 by 300 size, which the next part relies on to reach
    // the default.
    item->setCoverImage(nullptr);
    EXPECT_EQ(item->artwork(), nullptr);
    EXPECT_EQ(item->imageSize(), std::nullopt);
    item->setArtwork(
        std::make_shared<MediaPlayer::MPMediaItemArtwork>(UIKit::CGSize{64, 64}, [&](UIKit::CGSize s) {
            asked.push_back(s);
            return image;
        }));
    EXPECT_EQ(item->coverImage(), image);
    // Exactly one request, at the default size and not at the artwork's own 64 by 64 bounds;
    // setting the artwork asks for no image by itself.
    EXPECT_EQ(asked, (std::vector<UIKit::CGSize>{{512, 512}}));
}

std::shared_ptr<AVMetadataItem> meta(std::optional<std::string> commonKey, AVMetadataValue value) {
    // The key is copied before commonKey is moved from on the next line, so these two steps cannot
    // be swapped. Items without a common key get "raw" as their key.
    const std::string key = commonKey.value_or("raw");
    return AVMetadataItem::make(std::move(commonKey), key, std::move(value));
}

TEST(AudioItem, FillsOnlyEmptyMetadataWithTheFirstUsableItemOfEachKind) {
    using namespace AVFoundation;
    auto item = AudioItem::make(std::nullopt, kMedium, std::nullopt);
    item->setTitle("Chọn bởi màn hình");
    item->fillEmptyMetadata({
        meta(std::nullopt, std::string("no common key")),
        meta(AVMetadataCommonKeyTitle, std::string("Tựa từ luồng")),
        meta(AVMetadataCommonKeyArtist, 42.0),  // not text: assigned none, the next one fills it
        meta(AVMetadataCommonKeyArtist, std::string("Ca sĩ")),
        meta(AVMetadataCommonKeyArtist, std::string("Ca sĩ khác")),
        meta(AVMetadataCommonKeyAlbumName, std::string("Album")),
        meta(AVMetadataID3MetadataKeyTrackNumber, std::string("7")),  // not a number
        meta(AVMetadataID3MetadataKeyTrackNumber, 7.0),
        meta(AVMetadataCommonKeyType, std::string("Pop")),
    });
    // The title was set before filling, so the stream's title must not replace it.
    EXPECT_EQ(item->title(), "Chọn bởi màn hình");
    // The number leaves the artist empty, so the next text fills it; after that the third artist
    // comes too late.
    EXPECT_EQ(item->artist(), "Ca sĩ");
    EXPECT_EQ(item->album(), "Album");
    // Text "7" is not converted: the value comes from the numeric 7.0 that follows it.
    EXPECT_EQ(item->trackNumber(), 7);
    // The list holds no track count, so the field stays empty.
    EXPECT_EQ(item->trackCount(), std::nullopt);
    EXPECT_EQ(item->artwork(), nullptr);
}

TEST(AudioItem, TakesArtworkFromImageBytesOnly) {
    using namespace AVFoundation;
    const std::string png = testing::readFixture("engine/cover-40x30.png");
    // Copied into unsigned bytes because the metadata value tells binary data from text by its
    // type.
    const std::vector<std::uint8_t> bytes(png.begin(), png.end());

    auto item = AudioItem::make(std::nullopt, kMedium, std::nullopt);
    // Bytes that are no image and a plain string come first, so both have to leave the artwork
    // empty for the real picture to be taken.
    item->fillEmptyMetadata({meta(AVMetadataCommonKeyArtwork, std::vector<std::uint8_t>{1, 2, 3}),
                             meta(AVMetadataCommonKeyArtwork, std::string("not data")),
                             meta(AVMetadataCommonKeyArtwork, bytes)});
    ASSERT_NE(item->artwork(), nullptr);
    // The size comes from the decoded picture and serves as the size requested by coverImage
    // below.
    EXPECT_EQ(item->imageSize(), (UIKit::CGSize{40, 30}));
    ASSERT_NE(item->coverImage(), nullptr);
    EXPECT_EQ(item->coverImage()->size(), (UIKit::CGSize{40, 30}));
}

TEST(AudioItem, EveryMetadataAssignmentNotifiesItsObservers) {
    using namespace AVFoundation;
    auto item = AudioItem::make(std::nullopt, kMedium, std::nullopt);
    std::vector<std::string> changes;
    // Keeps the observations for the whole test. Declared after changes, they are destroyed before
    // it, so no callback can outlive the vector it writes to.
    std::vector<KeyValueObservation> observations;
    for (auto path : {"artist", "title", "album", "trackCount", "trackNumber", "artwork"}) {
        // The path is captured by value because the loop variable changes with each round.
        observations.push_back(
            item->observe(path, NSKeyValueObservingOptionNew,
                          [&changes, path](const KeyValueChange&) { changes.push_back(path); }));
    }
    item->setTitle("A");
    item->setTitle("A");
    item->setArtist(std::nullopt);
    item->setAlbum("B");
    item->setTrackCount(3);
    item->setTrackNumber(1);
    // Reported once, under "artwork"; the cover image has no entry of its own in the expected
    // list.
    item->setCoverImage(nullptr);
    // Filling from metadata notifies too, also when it assigns none.
    item->fillEmptyMetadata({meta(AVMetadataCommonKeyArtist, 1.0)});
    // The second "title" comes from assigning an equal value. The last "artist" comes from the
    // fill: the artist was empty and 1.0 is not text, so none is assigned, and that still
    // notifies.
    EXPECT_EQ(changes, (std::vector<std::string>{"title", "title", "artist", "album", "trackCount",
                                                 "trackNumber", "artwork", "artist"}));
}

}  // namespace
}  // namespace lvt
