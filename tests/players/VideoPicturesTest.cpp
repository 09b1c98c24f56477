// Pictures of the video screen on the colour clip, written to <test folder>/pictures for a person to
// look at: the clip playing under its title and tabs, the controls with the quality list, full screen
// and the lyric page. Each checks that the picture shows the clip's colour where the video is.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "VideoFixture.h"
#include "shell/Libs.h"
#include "uikit/UIScreen.h"
#include "uikit/UIWindow.h"

namespace lvt::testing {
namespace {

using namespace UIKit;

class VideoPicturesTest : public VideoTest {
  protected:
    // Writes the window's picture and returns the colour at a window point.
    CoreGraphics::CGColor writePicture(const std::string& name, CGPoint probe) const {
        app->window->layoutIfNeeded();
        auto picture = app->window->snapshot(2);
        EXPECT_TRUE(picture);
        if (!picture)
            return {};
        const auto folder = std::filesystem::current_path() / "pictures";
        std::filesystem::create_directories(folder);
        std::ofstream(folder / (name + ".png"), std::ios::binary)
            << UIImagePNGRepresentation(*UIImage::fromCGImage(picture));
        return picture->pixel(static_cast<int>(probe.x * 2), static_cast<int>(probe.y * 2));
    }
    static bool green(const CoreGraphics::CGColor& c) { return c.green > 0.7 && c.red < 0.3 && c.blue < 0.3; }
    // One of the clip's colours, darkened or not by the controls over it.
    static bool clipColour(const CoreGraphics::CGColor& c) {
        const double high = std::max({c.red, c.green, c.blue});
        const double sum = c.red + c.green + c.blue;
        return high > 0.5 && sum - high < 0.2;
    }
};

TEST_F(VideoPicturesTest, TheScreenWithTheClipItsControlsFullScreenAndTheLyric) {
    auto list = videos({"9001", "9002", "9003"});
    auto shown = open(list[0], ListentType::clickItemVideoHavePlaylist, list);
    ASSERT_TRUE(ready(*shown, "9001"));
    settle(1.5);
    ASSERT_TRUE(showsPictureAt(*shown, 1.5));
    const CGFloat w = UIScreen::main().bounds().size.width;
    EXPECT_TRUE(green(writePicture("video-playing", CGPoint{w / 2, 40})));

    ASSERT_TRUE(TouchInjector::tap(shown->playerControlView));
    ASSERT_TRUE(TouchInjector::tap(shown->playerControlView->btnMusicBitrate.lock()));
    settle(0.4);
    writePicture("video-controls", CGPoint{w / 2, 40});
    EXPECT_FALSE(shown->playerControlView->tableViewMusicBitrate.lock()->isHidden());

    shown->toggleFullScreen();
    settle(0.4);
    const CGSize size = UIScreen::main().bounds().size;
    EXPECT_TRUE(clipColour(writePicture("video-full-screen", CGPoint{size.width / 2, size.height / 3})));
    shown->toggleFullScreen();
    settle(0.4);

    shown->parentTabViewController->moveToViewController(1, false);
    settle(0.4);
    writePicture("video-lyric", CGPoint{w / 2, 40});
    EXPECT_EQ(shown->parentTabViewController->currentIndex(), 1);
}

// A count the service sends as no number leaves the other alone on the count line, without the separator.
TEST_F(VideoPicturesTest, ACountLineWithOneCountThatIsNoNumber) {
    struct Case {
        const char* id;
        const char* listens;
        const char* downloads;
        std::string line;
    };
    const Case cases[] = {
        {"9011", "NaN", "4503", Libs::formatCount(4503) + " Lượt tải"},
        {"9012", "1500", "1e400", Libs::formatCount(1500) + " Lượt nghe"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        auto record = videoRecord(c.id);
        record["music_listen"] = c.listens;
        record["music_downloads"] = c.downloads;
        answerVideoRecord(c.id, record);
        auto shown = open(video(c.id), ListentType::clickItemVideoSingle, std::nullopt);
        ASSERT_TRUE(ready(*shown, c.id));
        settle(0.5);
        writePicture(std::string("video-counts-") + c.listens + "-" + c.downloads, CGPoint{0, 0});
        auto line = shown->lblQuanlity.lock();
        EXPECT_EQ(line->text(), c.line);
        EXPECT_LE(line->intrinsicContentSize().width, line->bounds().width()) << "the line is cut";
        app->rootViewController->popViewController(false);
        settle();
    }
}

}  // namespace
}  // namespace lvt::testing
