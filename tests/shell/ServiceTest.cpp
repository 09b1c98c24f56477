/*
 * Checks how Service turns a SongEntity into texts, colours and pictures and puts them into labels
 * and image views. The plain tests call its functions directly; the fixture's tests bind songs to
 * real views, with a stub serving one cover. A picture comes from the web through the shared image
 * loader or from a file under the Documents folder, and the default artwork stands in until it is
 * there or when it cannot be had. Tests tell pictures apart by pointer or by pixel size, and read
 * the loader's list of requested URLs to see whether the network was used.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "foundation/FileManager.h"
#include "foundation/Log.h"
#include "imageloader/RemoteImageLoader.h"
#include "service-stub/ServiceStub.h"
#include "shell/Constants.h"
#include "shell/ConstantsColor.h"
#include "shell/Service.h"
#include "support/LocalImages.h"
#include "support/TestSupport.h"
#include "uikit/UIImageView.h"
#include "uikit/UILabel.h"

using lvt::ConstantsColor;
using lvt::Service;
using lvt::SongEntity;
using UIKit::UIColor;
using UIKit::UIImage;
using UIKit::UIImageView;
using UIKit::UILabel;

namespace {

// Row views, a registered default artwork, and a stub serving one cover.
class ServiceBindingTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The artwork is registered under the default name and kept here, so a test can recognise
        // it by pointer in any view.
        placeholder = UIImage::filled({4, 4}, UIColor::gray());
        UIImage::registerNamed(lvt::Constants::defaultSongImageName, placeholder);
        stub = std::make_unique<lvt::stub::ServiceStub>(lvt::stub::ServiceStub::Options{});
        ASSERT_TRUE(stub->start());
        lvt::stub::Route route;
        route.path = "/covers/a.png";
        route.body = lvt::testing::readFixture("uikit/pixels.png");
        route.contentType = "image/png";
        stub->addRoute(std::move(route));
    }
    void TearDown() override { stub->stop(); }

    // The base URL ends with a slash, so the path is joined without one and still meets the route
    // "/covers/a.png".
    std::string coverUrl() const { return stub->baseUrl() + "covers/a.png"; }
    const std::vector<std::string>& requested() const {
        return ImageLoader::RemoteImageLoader::shared()->requestedURLs();
    }

    std::shared_ptr<UIImage> placeholder;
    std::unique_ptr<lvt::stub::ServiceStub> stub;
    std::shared_ptr<UILabel> title = UIKit::make<UILabel>();
    std::shared_ptr<UILabel> artist = UIKit::make<UILabel>();
    std::shared_ptr<UILabel> extra = UIKit::make<UILabel>();
    std::shared_ptr<UILabel> duration = UIKit::make<UILabel>();
    std::shared_ptr<UIImageView> image = UIKit::make<UIImageView>();
    std::shared_ptr<UIImageView> background = UIKit::make<UIImageView>();
};

}  // namespace

// Lower-ranking fields are filled first and stay set, so each new value has to win by rank. For
// songs coverImg comes before musicImg, and musicImg before coverImage. For videos the order is
// previewUrl, coverHtml, coverImg, videoCover.
TEST(ServiceCovers, FirstNonBlankFieldInItsOrder) {
    SongEntity song;
    EXPECT_EQ(Service::songImageUrl(song), "");
    EXPECT_EQ(Service::videoImageUrl(song), "");
    song.coverImage = "h";
    song.coverImg = " \n";
    song.musicImg = "b";
    EXPECT_EQ(Service::songImageUrl(song), "b") << "white space counts as blank";
    song.coverImg = " a";
    EXPECT_EQ(Service::songImageUrl(song), " a") << "returned untrimmed";

    SongEntity video;
    video.videoCover = "j";
    EXPECT_EQ(Service::videoImageUrl(video), "j");
    video.coverImg = "h";
    EXPECT_EQ(Service::videoImageUrl(video), "h");
    video.coverHtml = "g";
    EXPECT_EQ(Service::videoImageUrl(video), "g") << "cover html comes before cover img for videos";
    video.previewUrl = "a";
    EXPECT_EQ(Service::videoImageUrl(video), "a");
}

TEST(ServiceTexts, BitrateAndVideoQuality) {
    struct Case {
        std::string input;
        std::string text;
        UIColor colour;
    };
    // The text is the input with "kbps" added, except that a blank gives nothing and "1000" reads
    // "Lossless"; even "abc" becomes "abckbps". The colour goes by number: 128 to 192 is low, 193
    // to 320 is high, 500 and 1000 have their own, and the rest get the default. The rows 127,
    // 128, 192, 193, 320 and 321 pin the edges.
    const Case bitrates[] = {
        {"", "", ConstantsColor::bitrateDefault()},
        {"  ", "", ConstantsColor::bitrateDefault()},
        {"1000", "Lossless", ConstantsColor::bitrateLossless()},
        {"500", "500kbps", ConstantsColor::bitrate500()},
        {"320", "320kbps", ConstantsColor::bitrateHigh()},
        {" 320", " 320kbps", ConstantsColor::bitrateHigh()},
        {"256", "256kbps", ConstantsColor::bitrateHigh()},
        {"128", "128kbps", ConstantsColor::bitrateLow()},
        {"192", "192kbps", ConstantsColor::bitrateLow()},
        {"193", "193kbps", ConstantsColor::bitrateHigh()},
        {"321", "321kbps", ConstantsColor::bitrateDefault()},
        {"127", "127kbps", ConstantsColor::bitrateDefault()},
        {"abc", "abckbps", ConstantsColor::bitrateDefault()},
    };
    for (const Case& c : bitrates) {
        EXPECT_EQ(Service::bitrateText(c.input), c.text) << c.input;
        EXPECT_EQ(Service::bitrateColor(c.input), c.colour) << c.input;
    }
    // Here the colour goes by the exact string, unlike the bitrates: " 720" gets the default
    // colour, while " 320" above still counts as 320.
    const Case qualities[] = {
        {"", "", ConstantsColor::videoQualityDefault()},
        {"360", "360p", ConstantsColor::video360()},
        {"480", "480p", ConstantsColor::video480()},
        {"720", "720p", ConstantsColor::video720()},
        {"1080", "1080p", ConstantsColor::video1080()},
        {"240", "240p", ConstantsColor::videoQualityDefault()},
        {" 720", " 720p", ConstantsColor::videoQualityDefault()},
    };
    for (const Case& c : qualities) {
        EXPECT_EQ(Service::videoQualityText(c.input), c.text) << c.input;
        EXPECT_EQ(Service::videoQualityColor(c.input), c.colour) << c.input;
    }
}

TEST(ServiceTexts, DurationsAndVideoNames) {
    // Hours appear from 3600 seconds on. For 40000, 11 hours take 39600, and the remaining 400 are
    // 6 minutes and 40 seconds, hence "11:06:40".
    const std::pair<int64_t, const char*> durations[] = {
        {0, "00:00"},    {9, "00:09"},       {59, "00:59"},      {65, "01:05"},       {600, "10:00"},
        {3599, "59:59"}, {3600, "01:00:00"}, {3725, "01:02:05"}, {36000, "10:00:00"}, {40000, "11:06:40"},
    };
    for (const auto& [seconds, text] : durations) {
        EXPECT_EQ(Service::durationText(seconds), text) << seconds;
    }
    {
        // The block ends the capture right after this one call. The returned text is dropped
        // because only the logged breakdown matters here.
        Foundation::LogCapture output;
        Service::durationText(3725);
        EXPECT_NE(output.text().find("1 Hours, 2 Minutes, 5 Seconds"), std::string::npos);
    }

    // An empty video has no title, but its artist reads "Unknown". Further down, videoArtist wins
    // over albumArtist, musicTitle wins over videoTitle, and a blank musicArtist is passed over.
    SongEntity video;
    EXPECT_EQ(Service::videoTitle(video), "");
    EXPECT_EQ(Service::videoArtist(video), "Unknown");
    video.albumArtist = "C";
    video.videoTitle = "V";
    EXPECT_EQ(Service::videoArtist(video), "C");
    EXPECT_EQ(Service::videoTitle(video), "V");
    video.videoArtist = "B";
    video.musicArtist = " ";
    video.musicTitle = "M";
    EXPECT_EQ(Service::videoArtist(video), "B");
    EXPECT_EQ(Service::videoTitle(video), "M");
}

TEST_F(ServiceBindingTest, BlankOrUnreadableCoverShowsThePlaceholderWithoutNetwork) {
    SongEntity song;
    song.musicTitle = "Bài ca";
    song.musicArtist = "Ca sĩ";
    song.coverImg = "  ";
    Service::bindSongHeaderWithBackground(song, title, artist, background, image);
    EXPECT_EQ(title->text(), "Bài ca");
    EXPECT_EQ(artist->text(), "Ca sĩ");
    EXPECT_EQ(image->image(), placeholder);
    EXPECT_EQ(background->image(), placeholder);

    song.coverImg = " " + coverUrl();  // a leading space is kept and does not read as a URL
    Service::bindSongHeader(song, title, artist, image);
    EXPECT_EQ(image->image(), placeholder);
    // The loader must be idle before its list and the stub's are found empty, or a request still
    // on its way could be missed.
    lvt::testing::waitFor([] { return ImageLoader::RemoteImageLoader::shared()->pendingCount() == 0; },
                          "idle");
    EXPECT_TRUE(requested().empty());
    EXPECT_TRUE(stub->requests().empty());
}

TEST_F(ServiceBindingTest, CoverShowsThePlaceholderFirstThenTheImage) {
    SongEntity song;
    song.musicImg = coverUrl();
    // The bitrate label may be null, for rows that do not show one.
    Service::bindSong(song, title, artist, nullptr, image, true);
    // Checked before the run loop gets a turn, so the placeholder must be set during the call
    // itself.
    EXPECT_EQ(image->image(), placeholder);
    ASSERT_TRUE(lvt::testing::waitFor([&] { return image->image() != placeholder; }, "the cover"));
    EXPECT_EQ(image->image()->size().width, 3);
    EXPECT_EQ(requested(), std::vector<std::string>{coverUrl()});
}

// A stored cover file of `side` x `side` red pixels, named relative to the Documents folder.
std::string storedCover(const std::string& name, int side) {
    const auto folder = Foundation::FileManager::defaultManager().documentsDirectory() / "covers";
    // Does nothing if the folder is already there, so one test can store several covers.
    std::filesystem::create_directories(folder);
    EXPECT_TRUE(CoreGraphics::CGImageWritePNG(
        *CoreGraphics::CGImage::filled(side, side, UIColor::red().cgColor()), folder / name));
    return "covers/" + name;
}

TEST_F(ServiceBindingTest, LocalImagesWinOverCoversAndOfflineVideosLoadNothing) {
    // The song has a web cover and a stored file at once. The empty request list at the end shows
    // that the web cover was not asked for in any of these bindings.
    SongEntity song;
    song.coverImg = coverUrl();
    song.isOnline = false;
    song.localImg = storedCover("red.png", 2);
    song.localCover = lvt::LocalCover::file;
    Service::bindMiniPlayerSong(song, title, artist, image);
    EXPECT_EQ(image->image(), placeholder) << "the placeholder while the cover is decoded";
    lvt::testing::awaitLocalImages();
    const auto shown = image->image();
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->cgImage()->width(), 2);
    EXPECT_EQ(shown->cgImage()->pixel(0, 0), UIColor::red().cgColor());
    Service::bindSongWithLocalImageAndBackground(song, title, artist, background, image);
    EXPECT_EQ(background->image(), shown) << "the cover decoded once, then taken from the cache at once";
    EXPECT_EQ(image->image(), shown);

    // 3725 seconds become "01:02:05", and 1550 listens become "1.5k", not "1.6k".
    song.musicLength = "3725";
    song.musicListen = "1550";
    Service::bindOfflineVideoItem(song, title, artist, extra, duration, image);
    EXPECT_EQ(duration->text(), "01:02:05");
    EXPECT_EQ(extra->text(), "1.5k");
    // The path still names a readable file, yet the placeholder shows: localCover decides whether
    // the file is used, not the path alone.
    song.localCover = lvt::LocalCover::none;
    Service::bindOfflineVideoItem(song, title, artist, extra, duration, image);
    EXPECT_EQ(image->image(), placeholder);
    song.localCover = lvt::LocalCover::file;
    song.localImg = "covers/missing.png";  // a cover that cannot be read shows as the default artwork
    // This view still shows the red cover from the earlier binding, so the check proves that an
    // unreadable file replaces the old picture and does not leave it standing.
    Service::bindMiniPlayerSong(song, title, artist, background);
    lvt::testing::awaitLocalImages();
    EXPECT_EQ(background->image(), placeholder);
    EXPECT_TRUE(requested().empty());
}

// A view bound to another song before its cover came shows the other song's cover, never the first's.
TEST_F(ServiceBindingTest, AReboundViewNeverShowsTheCoverOfItsEarlierSong) {
    SongEntity first;
    first.isOnline = false;
    first.localImg = storedCover("first.png", 3);
    first.localCover = lvt::LocalCover::file;
    // A copy that differs only in its file. The widths, 3 and 5 pixels, tell the two covers apart.
    SongEntity second = first;
    second.localImg = storedCover("second.png", 5);
    Service::bindSongWithLocalImage(first, title, artist, image);
    // Bound again without waiting in between, so the first cover has not yet been delivered to the
    // view when the second is asked for.
    Service::bindSongWithLocalImage(second, title, artist, image);
    lvt::testing::awaitLocalImages();
    ASSERT_NE(image->image(), nullptr);
    EXPECT_EQ(image->image()->cgImage()->width(), 5);
    // The first decoding was not waited for any more: its cover may or may not be in the cache, but a
    // later binding of the view never takes it.
    Service::bindSongWithLocalImage(second, title, artist, image);
    EXPECT_EQ(image->image()->cgImage()->width(), 5);
}

// A stored cover is decoded at the size its view draws it (points at the screen's scale of 2), once for
// each size: the lock screen's picture is another entry of the same cache.
TEST_F(ServiceBindingTest, StoredCoversAreDecodedAtTheSizeTheirViewDrawsThem) {
    SongEntity song;
    song.isOnline = false;
    song.localImg = storedCover("big.png", 80);
    song.localCover = lvt::LocalCover::file;
    // The frame has to be set before binding, because the decoding size is taken from it: 10
    // points at scale 2 make 20 pixels, although the file has 80.
    image->setFrame({0, 0, 10, 10});
    Service::bindSongWithLocalImage(song, title, artist, image);
    lvt::testing::awaitLocalImages();
    ASSERT_NE(image->image(), nullptr);
    EXPECT_EQ(image->image()->cgImage()->width(), 20);
    EXPECT_EQ(image->image()->cgImage()->height(), 20);
    auto& cache = ImageLoader::RemoteImageLoader::shared()->memoryCache();
    EXPECT_EQ(cache.count(), 1u);
    // The cost follows the decoded size: 20 x 20 x 8 is 3200, where the stored 80 x 80 would come
    // to 51200.
    EXPECT_EQ(cache.totalCost(), 20u * 20u * 8u);

    const auto first = image->image();
    auto other = UIKit::make<UIImageView>(UIKit::CGRect{0, 0, 10, 10});
    Service::bindSongWithLocalImage(song, title, artist, other);
    EXPECT_EQ(other->image(), first) << "from the cache, at once";
    std::shared_ptr<UIImage> lockScreen;
    // This size is taken as pixels: 50 gives a picture 50 wide, not 100. The callback writes to a
    // local variable, so the wait below must finish before the test returns.
    Service::loadLocalCover(song, UIKit::CGSize{50, 50},
                            [&](std::shared_ptr<UIImage> cover) { lockScreen = cover; });
    EXPECT_EQ(lockScreen, nullptr) << "decoded on the work queue";
    lvt::testing::awaitLocalImages();
    ASSERT_NE(lockScreen, nullptr);
    EXPECT_EQ(lockScreen->cgImage()->width(), 50);
    // The lock screen's size adds a second entry; the second view of 10 points added none.
    EXPECT_EQ(cache.count(), 2u);
}

TEST_F(ServiceBindingTest, RowsAndTilesOfSongsAndVideos) {
    SongEntity song;
    song.musicTitle = "Bài";
    song.musicAlbum = "Album";
    song.musicArtist = "Ca sĩ";
    song.musicBitrate = "500";
    // The last argument chooses the title: false shows the album, true the song's own title. The
    // image view may be null.
    Service::bindSong(song, title, artist, extra, nullptr, false);
    EXPECT_EQ(title->text(), "Album");
    EXPECT_EQ(extra->text(), "500kbps");
    EXPECT_EQ(extra->textColor(), ConstantsColor::bitrate500());
    Service::bindSong(song, title, artist, nullptr, nullptr, true);
    EXPECT_EQ(title->text(), "Bài");

    struct Case {
        std::string length, listens, duration, count;
    };
    // The whole string must be a number. For lengths "+59" counts as 59, but "3m" and " 59" fall
    // back to "00:00". For listens "999" and "12.5" stay as they are, 1000000 becomes "1.0m", and
    // " 12" or "12x" leave the count empty.
    const Case videos[] = {
        {"65", "999", "01:05", "999"},    {"3m", "", "00:00", ""},    {"+59", "1000000", "00:59", "1.0m"},
        {" 59", "12.5", "00:00", "12.5"}, {"59", " 12", "00:59", ""}, {"59", "12x", "00:59", ""},
    };
    for (const Case& c : videos) {
        song.musicLength = c.length;
        song.musicListen = c.listens;
        Service::bindVideoItem(song, title, artist, extra, duration, image);
        EXPECT_EQ(duration->text(), c.duration) << c.length;
        EXPECT_EQ(extra->text(), c.count) << c.listens;
    }
    EXPECT_EQ(title->text(), "Bài");

    song.isPlay = true;
    Service::bindPlayingVideoItem(song, title, artist, extra, duration, image);
    EXPECT_EQ(title->textColor(), ConstantsColor::primary());
    // Views are reused, so a song that is not playing must set the title back to black, or the
    // highlight of the earlier binding would remain.
    song.isPlay = false;
    Service::bindPlayingVideoItem(song, title, artist, extra, duration, image);
    EXPECT_EQ(title->textColor(), UIColor::black());
}

TEST_F(ServiceBindingTest, LocalImageFromTheDocumentsFolder) {
    const auto documents = Foundation::FileManager::defaultManager().documentsDirectory();
    std::filesystem::copy_file(lvt::testing::fixturePath("uikit/pixels.png"), documents / "cover.png");
    // Service::cover() returns the picture directly, so nothing is awaited here. Without a size
    // the file keeps its own width of 3, and a blank or missing name gives the placeholder.
    const auto coverOf = [](const std::string& fileName) {
        SongEntity song;
        song.localImg = fileName;
        song.localCover = lvt::LocalCover::file;
        return Service::cover(song, std::nullopt);
    };
    EXPECT_EQ(coverOf("cover.png")->size().width, 3);
    EXPECT_EQ(coverOf(" "), placeholder);
    EXPECT_EQ(coverOf("missing.png"), placeholder);
}
