/*
 * Tests GIF decoding and playback with tiny files built in memory. encode() turns a list of
 * FrameRecipe into GIF bytes through giflib, GIFImage::fromData() decodes them, and pixel() reads
 * one composed pixel back as text. The manager tests put a decoded image into an image view and
 * move the run loop's clock by hand, so frame changes follow the stored delays and not real time.
 * They share one GIFManager, which is asked about playback view by view.
 */
#include <gif_lib.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "foundation/RunLoop.h"
#include "gifview/GIFImage.h"
#include "gifview/GIFManager.h"

using namespace GIFView;
using Foundation::RunLoop;

namespace {

// A 2x2 GIF written with giflib: palette 0 red, 1 green, 2 blue, 3 (transparent where asked).
struct FrameRecipe {
    std::vector<GifByteType> pixels;  // 4 indexes, or 1 for a frame covering pixel (1, 1) only
    // GIF stores delays in hundredths of a second, so 25 reads back as 0.25 s.
    int delayHundredths;
    int disposal = DISPOSAL_UNSPECIFIED;
    // When set, pixels with this palette index leave whatever lies under them.
    int transparent = NO_TRANSPARENT_COLOR;
};

// Write callback for giflib: UserData is the string passed to EGifOpen, and returning the full
// length reports that all bytes were taken.
int writeBytes(GifFileType* gif, const GifByteType* data, int length) {
    static_cast<std::string*>(gif->UserData)->append(reinterpret_cast<const char*>(data), length);
    return length;
}

// Builds a complete GIF. The calls follow the order of the file format: screen and palette, then
// the optional loop block, then for each frame its control block before its image, because a
// control block applies to the image after it.
std::string encode(const std::vector<FrameRecipe>& frames, std::optional<int> loops = std::nullopt) {
    std::string out;
    int error = 0;
    GifFileType* gif = EGifOpen(&out, writeBytes, &error);
    GifColorType colours[4] = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {0, 0, 0}};
    ColorMapObject* map = GifMakeMapObject(4, colours);
    EGifSetGifVersion(gif, true);
    EGifPutScreenDesc(gif, 2, 2, 2, 0, map);
    if (loops) {
        // The loop count follows the sub-block id 1, low byte first: 300 would be stored as 44 and
        // 1. Two bytes limit it to 65535, and 0 means endless.
        GifByteType netscape[] = {1, static_cast<GifByteType>(*loops & 0xff),
                                  static_cast<GifByteType>(*loops >> 8)};
        EGifPutExtensionLeader(gif, APPLICATION_EXT_FUNC_CODE);
        EGifPutExtensionBlock(gif, 11, "NETSCAPE2.0");
        EGifPutExtensionBlock(gif, 3, netscape);
        EGifPutExtensionTrailer(gif);
    }
    for (const auto& f : frames) {
        GraphicsControlBlock gcb{f.disposal, false, f.delayHundredths, f.transparent};
        GifByteType ext[4];
        EGifGCBToExtension(&gcb, ext);
        EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, 4, ext);
        // Four pixels fill the screen; a single one is placed at (1, 1) and leaves the other three
        // pixels to the earlier frames.
        bool whole = f.pixels.size() == 4;
        EGifPutImageDesc(gif, whole ? 0 : 1, whole ? 0 : 1, whole ? 2 : 1, whole ? 2 : 1, false, nullptr);
        // EGifPutLine wants a non-const pointer, and the recipe is const, so it gets a copy.
        auto pixels = f.pixels;
        EGifPutLine(gif, pixels.data(), static_cast<int>(pixels.size()));
    }
    EGifCloseFile(gif, &error);
    // EGifPutScreenDesc made its own copy of the map, so this one still has to be freed here.
    GifFreeMapObject(map);
    return out;
}

// Red, green and blue of pixel (x, y) of a frame, as "r,g,b,a".
std::string pixel(const GIFImage& gif, std::size_t frame, int x, int y) {
    const auto& rgba = gif.frames()[frame]->cgImage()->rgba();
    // Rows follow each other at a fixed width of 2 with four bytes a pixel: pixel (1, 1) starts at
    // (1 * 2 + 1) * 4 = 12.
    std::size_t i = (static_cast<std::size_t>(y) * 2 + x) * 4;
    return std::to_string(rgba[i]) + "," + std::to_string(rgba[i + 1]) + "," + std::to_string(rgba[i + 2]) +
           "," + std::to_string(rgba[i + 3]);
}

}  // namespace

TEST(GIFImage, FramesAndDelaysAreDecoded) {
    auto gif =
        GIFImage::fromData(encode({{{0, 0, 0, 0}, 10}, {{1, 1, 1, 1}, 25}, {{2, 2, 2, 2}, 0}}, 0), 0.8);
    ASSERT_NE(gif, nullptr);
    ASSERT_EQ(gif->frames().size(), 3u);
    EXPECT_EQ(gif->delays(), (std::vector<double>{0.1, 0.25, 0.1})) << "a zero delay reads as 100 ms";
    EXPECT_EQ(pixel(*gif, 0, 0, 0), "255,0,0,255");
    EXPECT_EQ(pixel(*gif, 1, 1, 1), "0,255,0,255");
    EXPECT_EQ(pixel(*gif, 2, 0, 1), "0,0,255,255");
    EXPECT_EQ(gif->fileLoopCount(), 0);
    EXPECT_EQ(gif->size().width, 2);
    EXPECT_DOUBLE_EQ(gif->levelOfIntegrity(), 0.8);
}

TEST(GIFImage, PartialFramesComposeByDisposal) {
    // Frame 1 paints pixel (1,1) blue over the red frame 0; its disposal decides what frame 2 starts from.
    struct Case {
        int disposal;
        const char* underFrame2;  // pixel (1,1) of frame 2, which is transparent there
    };
    // Frame 2 is one transparent pixel at (1, 1), so it shows what the disposal of frame 1 left
    // there: the blue itself, a cleared pixel with alpha 0, or the red of frame 0 brought back.
    for (const Case& c : {Case{DISPOSE_DO_NOT, "0,0,255,255"}, Case{DISPOSE_BACKGROUND, "0,0,0,0"},
                          Case{DISPOSE_PREVIOUS, "255,0,0,255"}}) {
        SCOPED_TRACE(c.disposal);
        auto gif = GIFImage::fromData(
            encode({{{0, 0, 0, 0}, 10}, {{2}, 10, c.disposal}, {{3}, 10, DISPOSAL_UNSPECIFIED, 3}}));
        ASSERT_NE(gif, nullptr);
        // Disposal takes effect only after a frame has been shown, so frame 1 looks the same in
        // all three cases.
        EXPECT_EQ(pixel(*gif, 1, 1, 1), "0,0,255,255");
        EXPECT_EQ(pixel(*gif, 1, 0, 0), "255,0,0,255");
        EXPECT_EQ(pixel(*gif, 2, 1, 1), c.underFrame2);
    }
}

TEST(GIFImage, BytesThatAreNoGIFGiveNothing) {
    const std::string whole = encode({{{0, 0, 0, 0}, 10}});
    // The half file begins like a real GIF, so a good header is not enough: the result is null and
    // not a partly decoded image.
    for (const std::string& bytes : {std::string(), std::string("GIF89a"), std::string("\x89PNG\r\n", 6),
                                     whole.substr(0, whole.size() / 2)}) {
        EXPECT_EQ(GIFImage::fromData(bytes), nullptr);
    }
    EXPECT_EQ(GIFImage::named("missing.gif"), nullptr);
}

TEST(GIFManager, FramesAdvanceOnTheVirtualClockAndLoop) {
    auto gif = GIFImage::fromData(encode({{{0, 0, 0, 0}, 10}, {{1, 1, 1, 1}, 20}, {{2, 2, 2, 2}, 10}}));
    auto view = UIKit::make<UIKit::UIImageView>();
    auto& manager = GIFManager::shared();
    setGifImage(view, gif, manager, -1);
    EXPECT_EQ(view->image(), gif->frames()[0]);
    EXPECT_TRUE(manager.isAnimating(view));
    // The frames last 0.1, 0.2 and 0.1 s. The steps reach 0.09 (frame 0), 0.101 (frame 1), 0.301
    // (frame 2) and 0.401 s (frame 0 again).
    RunLoop::main().advance(0.09);
    EXPECT_EQ(manager.currentFrame(view), 0u);
    RunLoop::main().advance(0.011);  // a little slack against the sum of steps
    EXPECT_EQ(view->image(), gif->frames()[1]);
    RunLoop::main().advance(0.2);
    EXPECT_EQ(view->image(), gif->frames()[2]);
    RunLoop::main().advance(0.1);
    EXPECT_EQ(view->image(), gif->frames()[0]) << "endless loop";
    manager.stopAnimating(view);
    RunLoop::main().advance(1);
    EXPECT_EQ(manager.currentFrame(view), 0u);
    EXPECT_FALSE(manager.isAnimating(view));
}

TEST(GIFManager, ALoopCountStopsOnTheLastFrame) {
    auto gif = GIFImage::fromData(encode({{{0, 0, 0, 0}, 10}, {{1, 1, 1, 1}, 10}}));
    auto view = UIKit::make<UIKit::UIImageView>();
    setGifImage(view, gif, GIFManager::shared(), 2);
    // Two loops of 0.2 s end at 0.4 s: at 0.35 the second pass is still running, and at 0.45
    // playback is over with the last frame left in the view.
    RunLoop::main().advance(0.35);
    EXPECT_TRUE(GIFManager::shared().isAnimating(view));
    RunLoop::main().advance(0.1);
    EXPECT_FALSE(GIFManager::shared().isAnimating(view));
    EXPECT_EQ(view->image(), gif->frames()[1]);
    EXPECT_EQ(GIFManager::shared().loopCount(view), 2);

    auto other = GIFImage::fromData(encode({{{2, 2, 2, 2}, 10}}));
    setGifImage(view, other);  // a new image replaces the old one at once
    EXPECT_EQ(view->image(), other->frames()[0]);
    EXPECT_EQ(GIFManager::shared().gifImage(view), other);
}
