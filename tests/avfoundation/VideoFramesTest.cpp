// Video pictures of a real clip on the virtual clock: the picture due, seeks, readiness, late pictures
// passed over, bad files, sound-only media, and the picture in a view's snapshot.
//
// colours.mp4: 3 s of 96x54 pictures at 10 per second, red in the first second, green in the second,
// blue in the third; a key frame every 2 s; a silent sound track.

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>

#include "avfoundation/AVPlayer.h"
#include "avfoundation/AVPlayerLayer.h"
#include "avfoundation/NullAudioSink.h"
#include "foundation/NotificationCenter.h"
#include "foundation/RunLoop.h"
#include "support/TestSupport.h"
#include "uikit/UIColor.h"
#include "uikit/UIImage.h"
#include "uikit/UIWindow.h"

using namespace AVFoundation;
using CoreGraphics::CGColor;
using CoreMedia::CMTime;
using CoreMedia::CMTimeGetSeconds;
using Foundation::RunLoop;

namespace {

const CGColor kRed{1, 0, 0, 1};
const CGColor kGreen{0, 1, 0, 1};
const CGColor kBlue{0, 0, 1, 1};

Foundation::URL fileURL(const std::filesystem::path& path) {
    return Foundation::URL::fileURLWithPath(path.string());
}

Foundation::URL fixtureURL(const std::string& name) {
    return fileURL(lvt::testing::fixturePath("media/" + name));
}

// Colours of decoded video come back within a few steps of what was encoded.
::testing::AssertionResult near(const CGColor& actual, const CGColor& expected) {
    const double tolerance = 12.0 / 255;
    if (std::abs(actual.red - expected.red) <= tolerance &&
        std::abs(actual.green - expected.green) <= tolerance &&
        std::abs(actual.blue - expected.blue) <= tolerance && actual.alpha == 1)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "colour " << actual.red * 255 << ", " << actual.green * 255
                                         << ", " << actual.blue * 255 << ", alpha " << actual.alpha;
}

CGColor middleOf(const CoreGraphics::CGImage& image) {
    return image.pixel(image.width() / 2, image.height() / 2);
}

// A player of one file with a null sound output, and a layer showing it unless told otherwise.
struct Playback {
    explicit Playback(const Foundation::URL& url, bool withLayer = true)
        : item(std::make_shared<AVPlayerItem>(url)),
          player(std::make_shared<AVPlayer>(item)),
          layer(withLayer ? AVPlayerLayer::playerLayer(player) : nullptr),
          sink(std::make_shared<NullAudioSink>()) {
        player->setAudioSink(sink);
    }

    // Plays until the clock runs, then pauses when asked to (the clock stays at zero until advanced).
    bool start(bool paused = false) {
        player->play();
        const bool ready =
            lvt::testing::waitFor([&] { return item->isPlaybackLikelyToKeepUp(); }, "the item to be ready");
        if (paused)
            player->pause();
        return ready;
    }

    // Waits for the layer to show the picture of `at` seconds.
    bool showsPictureAt(double at) const {
        return lvt::testing::waitFor(
            [&] {
                return layer->isReadyForDisplay() &&
                       std::abs(CMTimeGetSeconds(layer->currentFrameTime()) - at) < 1e-3;
            },
            "the picture at " + std::to_string(at) + " s");
    }

    std::shared_ptr<AVPlayerItem> item;
    std::shared_ptr<AVPlayer> player;
    std::shared_ptr<AVPlayerLayer> layer;
    std::shared_ptr<NullAudioSink> sink;
};

TEST(VideoFrames, TheLayerShowsTheColourDueAtEachSecondOfTheClip) {
    Playback p(fixtureURL("colours.mp4"));
    EXPECT_FALSE(p.layer->isReadyForDisplay());
    EXPECT_EQ(p.layer->dumpText(), "video not ready");
    EXPECT_EQ(p.item->presentationSize(), (CoreGraphics::CGSize{0, 0})) << "unknown before the item is ready";

    ASSERT_TRUE(p.start());
    EXPECT_EQ(p.item->presentationSize(), (CoreGraphics::CGSize{96, 54}));
    ASSERT_TRUE(p.showsPictureAt(0));
    EXPECT_TRUE(near(middleOf(*p.layer->currentFrame()), kRed));

    struct Case {
        double at;
        CGColor colour;
        const char* dump;
    };
    for (const Case c : {Case{0.5, kRed, "video 96x54 at 0.500"}, Case{1.5, kGreen, "video 96x54 at 1.500"},
                         Case{2.5, kBlue, "video 96x54 at 2.500"}}) {
        SCOPED_TRACE(c.at);
        RunLoop::main().advance(c.at - CMTimeGetSeconds(p.item->currentTime()));
        ASSERT_TRUE(p.showsPictureAt(c.at));
        const auto frame = p.layer->currentFrame();
        EXPECT_EQ(frame->width(), 96);
        EXPECT_EQ(frame->height(), 54);
        EXPECT_TRUE(near(middleOf(*frame), c.colour));
        EXPECT_TRUE(near(frame->pixel(0, 0), c.colour)) << "the whole picture is one colour";
        EXPECT_EQ(p.layer->dumpText(), c.dump);
    }
}

TEST(VideoFrames, ASeekShowsThePictureAtItsTargetNotTheKeyFrameBeforeIt) {
    Playback p(fixtureURL("colours.mp4"));
    ASSERT_TRUE(p.start(true));
    struct Case {
        double target;
        CGColor colour;
    };
    // 1.5 s decodes on from the red key frame at 0; 0.5 s goes back.
    for (const Case c : {Case{1.5, kGreen}, Case{0.5, kRed}, Case{2.7, kBlue}}) {
        SCOPED_TRACE(c.target);
        bool done = false;
        p.player->seek(CoreMedia::CMTimeMakeWithSeconds(c.target, 600), CoreMedia::kCMTimeZero,
                       CoreMedia::kCMTimeZero, [&](bool finished) { done = finished; });
        ASSERT_TRUE(lvt::testing::waitFor([&] { return done; }, "the seek"));
        ASSERT_TRUE(p.showsPictureAt(c.target));
        EXPECT_TRUE(near(middleOf(*p.layer->currentFrame()), c.colour));
    }
}

TEST(VideoFrames, PicturesAreConvertedOnlyWhileALayerShowsThePlayerAndLateOnesArePassedOver) {
    Playback p(fixtureURL("colours.mp4"), false);
    ASSERT_TRUE(p.start());
    RunLoop::main().advance(1.5);
    // The worker has played the sound past the first second: it went past those pictures too.
    ASSERT_TRUE(lvt::testing::pollFor([&] { return p.sink->framesWritten() >= 22050; }, "a second of sound"));

    auto layer = AVPlayerLayer::playerLayer(p.player);
    p.layer = layer;
    EXPECT_EQ(layer->framesShown(), 0) << "nothing converted without a layer";
    ASSERT_TRUE(p.showsPictureAt(1.5));
    EXPECT_TRUE(near(middleOf(*layer->currentFrame()), kGreen));

    // A jump of a second skips ten pictures: only the one due is converted.
    const int before = layer->framesShown();
    RunLoop::main().advance(1.0);
    ASSERT_TRUE(p.showsPictureAt(2.5));
    EXPECT_LE(layer->framesShown() - before, 2);
}

TEST(VideoFrames, ReplacingTheItemDropsThePictureAndSoundOnlyMediaShowNone) {
    Playback p(fixtureURL("colours.mp4"));
    ASSERT_TRUE(p.start());
    ASSERT_TRUE(p.showsPictureAt(0));

    // The MP3 carries a cover picture, which is no video.
    for (const char* file : {"sample.mp3", "sample.m4a"}) {
        SCOPED_TRACE(file);
        auto item = std::make_shared<AVPlayerItem>(fixtureURL(file));
        p.player->replaceCurrentItem(item);
        EXPECT_FALSE(p.layer->isReadyForDisplay());
        int ends = 0;
        auto token = Foundation::NotificationCenter::defaultCenter().addObserver(
            AVPlayerItemDidPlayToEndTimeNotification, item.get(),
            [&](const Foundation::Notification&) { ++ends; });
        p.player->play();
        ASSERT_TRUE(lvt::testing::waitFor([&] { return item->isPlaybackLikelyToKeepUp(); }, "ready"));
        RunLoop::main().advance(CMTimeGetSeconds(item->duration()) + 0.5);
        ASSERT_TRUE(lvt::testing::waitFor([&] { return ends == 1; }, "the end"));
        EXPECT_EQ(item->presentationSize(), (CoreGraphics::CGSize{0, 0}));
        EXPECT_FALSE(p.layer->isReadyForDisplay());
        EXPECT_EQ(p.layer->dumpText(), "video not ready");
    }
}

TEST(VideoFrames, FilesThatDoNotDecodeFailTheItemAndShowNothing) {
    const auto folder = lvt::testing::testDataFolder();
    // The clip's index is at its end: its first half cannot be read.
    const std::string clip = lvt::testing::readFixture("media/colours.mp4");
    std::ofstream(folder / "half.mp4", std::ios::binary) << clip.substr(0, clip.size() / 2);
    std::ofstream(folder / "page.mp4") << "<!DOCTYPE html><html><body>Not found</body></html>\n";

    for (const char* file : {"half.mp4", "page.mp4"}) {
        SCOPED_TRACE(file);
        Playback p(fileURL(folder / file));
        p.player->play();
        ASSERT_TRUE(lvt::testing::waitFor([&] { return p.item->status() == AVPlayerItemStatus::failed; },
                                          "the failure"));
        ASSERT_TRUE(p.item->error());
        EXPECT_EQ(p.item->error()->domain, AVFoundationErrorDomain);
        RunLoop::main().advance(2);
        EXPECT_FALSE(p.layer->isReadyForDisplay());
        EXPECT_EQ(p.item->presentationSize(), (CoreGraphics::CGSize{0, 0}));
    }
}

TEST(VideoFrames, AViewBackedByAPlayerLayerDrawsThePictureInItsSnapshot) {
    struct VideoView : UIKit::UIView {
        using UIView::UIView;
        std::shared_ptr<QuartzCore::CALayer> makeLayer() const override {
            return AVPlayerLayer::playerLayer();
        }
    };
    auto window = UIKit::make<UIKit::UIWindow>(CoreGraphics::CGRect{0, 0, 120, 120});
    window->setBackgroundColor(UIKit::UIColor::white());
    auto view = UIKit::make<VideoView>(CoreGraphics::CGRect{10, 10, 100, 100});
    window->addSubview(view);
    auto layer = std::dynamic_pointer_cast<AVPlayerLayer>(view->layer());
    ASSERT_TRUE(layer);

    Playback p(fixtureURL("colours.mp4"), false);
    layer->setPlayer(p.player);
    p.layer = layer;
    ASSERT_TRUE(p.start(true));
    bool done = false;
    p.player->seek(CMTime(3, 2), CoreMedia::kCMTimeZero, CoreMedia::kCMTimeZero, [&](bool f) { done = f; });
    ASSERT_TRUE(lvt::testing::waitFor([&] { return done; }, "the seek"));
    ASSERT_TRUE(p.showsPictureAt(1.5));
    EXPECT_NE(window->dump().find("[video 96x54 at 1.500]"), std::string::npos) << window->dump();

    // Aspect fit: 100 x 56.25 points in the middle of the 100-point square, white above and below.
    const auto picture = window->snapshot(2);
    const auto png = lvt::testing::testDataFolder() / "video-view.png";
    ASSERT_TRUE(CoreGraphics::CGImageWritePNG(*picture, png));
    auto read = UIKit::UIImage::fromFile(png);
    ASSERT_TRUE(read);
    const auto& shot = *read->cgImage();
    EXPECT_TRUE(near(shot.pixel(120, 120), kGreen));
    EXPECT_TRUE(near(shot.pixel(25, 120), kGreen)) << "the picture fills the width";
    EXPECT_TRUE(near(shot.pixel(120, 30), CGColor{1, 1, 1, 1})) << "above the picture";
    EXPECT_TRUE(near(shot.pixel(120, 210), CGColor{1, 1, 1, 1})) << "below the picture";

    layer->setVideoGravity(AVLayerVideoGravityResizeAspectFill);
    EXPECT_TRUE(near(window->snapshot(2)->pixel(120, 30), kGreen)) << "aspect fill covers the square";
}

}  // namespace
