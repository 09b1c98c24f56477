// The lock-screen dictionary of an item and the playback figures, and the offline-URL test.

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "engine/NowPlayingInfo.h"

namespace lvt {
namespace {

using namespace MediaPlayer;

// Publishes an item's metadata and playback figures to the now-playing centre and reads them back
// by key, then checks which URLs count as offline. The centre is a shared object, so each update
// has to replace the earlier dictionary instead of merging into it. This helper collects the keys
// so that absent entries can be checked as well; it dereferences the dictionary and so needs an
// update to have run first.
std::set<std::string> keysOf(const MPNowPlayingInfoCenter& center) {
    std::set<std::string> keys;
    for (const auto& [key, value] : *center.nowPlayingInfo())
        keys.insert(key);
    return keys;
}

TEST(NowPlayingInfo, HoldsWhatTheItemAndTheFiguresHaveAndReplacesTheWholeDictionary) {
    auto& center = MPNowPlayingInfoCenter::defaultCenter();
    auto item = AudioItem::make(std::nullopt, Foundation::URL::fileURLWithPath("/music/a.mp3"), std::nullopt);

    item->setTitle("Em của ngày hôm qua");
    // Missing duration and elapsed time add no key, whereas the rate is present even at 0.
    updateNowPlayingInfo(center, *item, std::nullopt, std::nullopt, 0);
    EXPECT_EQ(keysOf(center),
              (std::set<std::string>{MPMediaItemPropertyTitle, MPNowPlayingInfoPropertyPlaybackRate}));
    EXPECT_EQ(*center.value<std::string>(MPMediaItemPropertyTitle), "Em của ngày hôm qua");
    // Values are read back by their exact type: the rate is a float, while the duration and
    // elapsed time below are doubles.
    EXPECT_EQ(*center.value<float>(MPNowPlayingInfoPropertyPlaybackRate), 0.0f);

    item->setArtist("Sơn Tùng M-TP");
    item->setAlbum("m-tp M-TP");
    item->setTrackCount(12);
    item->setTrackNumber(3);
    item->setCoverImage(std::make_shared<UIKit::UIImage>(UIKit::CGSize{100, 100}, 1.0));
    updateNowPlayingInfo(center, *item, 215.5, 12.25, 1);
    // Six metadata entries (title, artist, album, track count, track number and artwork) plus
    // duration, elapsed time and rate make nine.
    EXPECT_EQ(keysOf(center).size(), 9u);
    EXPECT_EQ(*center.value<std::string>(MPMediaItemPropertyArtist), "Sơn Tùng M-TP");
    EXPECT_EQ(*center.value<std::string>(MPMediaItemPropertyAlbumTitle), "m-tp M-TP");
    EXPECT_EQ(*center.value<std::int64_t>(MPMediaItemPropertyAlbumTrackCount), 12);
    EXPECT_EQ(*center.value<std::int64_t>(MPMediaItemPropertyAlbumTrackNumber), 3);
    // Compares pointers: the dictionary holds the item's own artwork object, not a new one made
    // from the image.
    EXPECT_EQ(*center.value<std::shared_ptr<MPMediaItemArtwork>>(MPMediaItemPropertyArtwork),
              item->artwork());
    EXPECT_EQ(*center.value<double>(MPMediaItemPropertyPlaybackDuration), 215.5);
    EXPECT_EQ(*center.value<double>(MPNowPlayingInfoPropertyElapsedPlaybackTime), 12.25);
    EXPECT_EQ(*center.value<float>(MPNowPlayingInfoPropertyPlaybackRate), 1.0f);

    // A later refresh without some values removes their keys.
    item->setCoverImage(nullptr);
    item->setAlbum(std::nullopt);
    // Artwork, album and elapsed time are now absent, so the nine keys shrink to the six listed
    // below. Merging would have kept the old ones.
    updateNowPlayingInfo(center, *item, 215.5, std::nullopt, 0);
    EXPECT_EQ(
        keysOf(center),
        (std::set<std::string>{MPMediaItemPropertyTitle, MPMediaItemPropertyArtist,
                               MPMediaItemPropertyAlbumTrackCount, MPMediaItemPropertyAlbumTrackNumber,
                               MPMediaItemPropertyPlaybackDuration, MPNowPlayingInfoPropertyPlaybackRate}));
}

TEST(OfflineURL, FilesTheDeviceLibraryAndTheLocalHostAreOffline) {
    struct Case {
        std::string url;
        bool offline;
    };
    // The port plays no part, but the host and scheme are compared exactly: upper-case spellings
    // don't match, and neither does 127.0.0.2. A relative path has no scheme or host to match, so
    // it is not offline even though it looks like a file.
    for (const auto& c : {
             Case{"file:///var/mobile/Documents/mp3/a.mp3", true},
             Case{"ipod-library://item/item.mp3?id=1001", true},
             Case{"http://localhost/stream.mp3", true},
             Case{"http://localhost:8080/stream.mp3", true},
             Case{"https://127.0.0.1:4443/a.m4a", true},
             Case{"http://LOCALHOST/stream.mp3", false},
             Case{"IPOD-LIBRARY://item/item.mp3?id=1", false},
             Case{"https://media.test/a.mp3", false},
             Case{"http://127.0.0.2/a.mp3", false},
             Case{"mp3/a.mp3", false},
         }) {
        auto url = Foundation::URL::fromString(c.url);
        // Stops before the dereference below if the text doesn't parse, which also shows that the
        // relative path is accepted as a URL.
        ASSERT_TRUE(url) << c.url;
        EXPECT_EQ(isOfflineURL(*url), c.offline) << c.url;
    }
}

}  // namespace
}  // namespace lvt
