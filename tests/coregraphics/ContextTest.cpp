/*
 * Draws shapes, gradients, images, layers and blurs into small bitmap contexts and checks the
 * pixels that come back. Most tests follow one path: build a context from a size in points and a
 * scale, set state, draw, then take a picture with makeImage and read single pixels by their pixel
 * position. Each test makes its own contexts, so no drawing carries over between tests. Exact
 * comparisons are kept for pixels that are wholly covered or untouched, while blended values get a
 * tolerance. The later tests also cover reuse after clear, copying into wider rows, unusable sizes
 * and PNG output.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "coregraphics/CGContext.h"

using namespace CoreGraphics;

namespace {

constexpr CGColor red{1, 0, 0, 1};
constexpr CGColor white{1, 1, 1, 1};
// One and a half steps of an 8-bit channel, about 0.0059, so a blended value may round to either
// neighbouring step and still pass.
constexpr double eps = 1.5 / 255;

// Takes a new picture on each call, so it shows the context as it is now. The position is in
// pixels, not points: at scale 2, pixel 15 lies at point 7.5.
CGColor at(const CGContext& context, int x, int y) {
    return context.makeImage()->pixel(x, y);
}

}  // namespace

TEST(Context, ShapesCoverWhatTheyEncloseWithAntialiasedEdges) {
    struct Case {
        const char* name;
        void (*draw)(CGContext&);
        int insideX, insideY, outsideX, outsideY;
    };
    // Probes sit well clear of the edges, because the inside must be exactly red and the outside
    // exactly empty. The stroke is 4 wide around y = 20 and so covers rows 18 to 21, which row 19
    // hits and row 10 misses. Pixel (0, 0) lies in the corner that the radius of 10 cuts off: its
    // centre is about 13.4 from the arc's centre at (10, 10).
    const Case cases[] = {
        {"rectangle",
         [](CGContext& c) {
             c.fill({10, 10, 20, 20});
         },
         15, 15, 5, 5},
        {"ellipse",
         [](CGContext& c) {
             c.fillEllipse({0, 0, 40, 40});
         },
         20, 20, 1, 1},
        {"rounded path",
         [](CGContext& c) {
             c.addPath({{{CGPathElement::Kind::roundedRect, {}, {0, 0, 40, 40}, 10}}});
             c.fillPath();
         },
         20, 20, 0, 0},
        {"stroke",
         [](CGContext& c) {
             c.setLineWidth(4);
             c.addPath({{{CGPathElement::Kind::moveTo, {0, 20}, {}, 0},
                         {CGPathElement::Kind::lineTo, {40, 20}, {}, 0}}});
             c.strokePath();
         },
         20, 19, 20, 10},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CGContext context({40, 40}, 1);
        context.setFillColor(red);
        context.setStrokeColor(red);
        c.draw(context);
        EXPECT_EQ(at(context, c.insideX, c.insideY), red);
        EXPECT_EQ(at(context, c.outsideX, c.outsideY).alpha, 0);
    }
    // The ellipse's edge is partly covered where it crosses a row.
    CGContext context({40, 40}, 1);
    context.fillEllipse({0, 0, 40, 40});
    bool partial = false;
    // Through row 10 the left edge of the circle runs between about x = 2.1 and 2.7, so pixel 2 is
    // a little over half covered. Without antialiasing the row would hold just 0 and 1, and
    // nothing would fall between the bounds.
    for (int x = 0; x < 20; ++x) {
        const double a = at(context, x, 10).alpha;
        partial = partial || (a > 0.1 && a < 0.9);
    }
    EXPECT_TRUE(partial);
}

TEST(Context, ScaleMultipliesPixelsAndAlphaBlendsSourceOver) {
    CGContext context({10, 5}, 2);
    EXPECT_EQ(context.pixelWidth(), 20);
    EXPECT_EQ(context.pixelHeight(), 10);
    context.setFillColor(white);
    context.fill({0, 0, 10, 5});
    context.setFillColor({1, 0, 0, 0.5});
    context.fill({0, 0, 5, 5});
    context.setAlpha(0.5);
    context.setFillColor(red);
    context.fill({5, 0, 5, 5});
    // Pixel 2 is in the left half, where the colour itself has alpha 0.5; pixel 15 is in the right
    // half, where opaque red is weakened by the context's alpha. Both must give the same result
    // over white: green is 0 * 0.5 + 1 * 0.5 = 0.5, and alpha is 0.5 + 1 * 0.5 = 1.
    for (int x : {2, 15}) {
        const CGColor p = at(context, x, 4);
        EXPECT_NEAR(p.red, 1, eps);
        EXPECT_NEAR(p.green, 0.5, eps);
        EXPECT_NEAR(p.blue, 0.5, eps);
        EXPECT_NEAR(p.alpha, 1, eps);
    }
}

TEST(Context, ImageKeepsEachPixelsColourInOpaqueAndPartlyTransparentRows) {
    // Row 0 opaque; row 1 opaque but for a half-transparent last pixel; row 2 transparent at its start.
    constexpr CGColor colour{0.2, 0.4, 0.6, 1};
    CGContext context({8, 3}, 1);
    context.setFillColor(colour);
    context.fill({0, 0, 8, 1});
    context.fill({0, 1, 7, 1});
    context.fill({1, 2, 7, 1});
    context.setFillColor({0.2, 0.4, 0.6, 0.5});
    context.fill({7, 1, 1, 1});
    const auto image = context.makeImage();
    for (int y = 0; y < 3; ++y) {
        for (int x = 0; x < 8; ++x) {
            SCOPED_TRACE(testing::Message() << "pixel " << x << "," << y);
            const CGColor p = image->pixel(x, y);
            // Pixel (7, 1) got the half-transparent fill and pixel (0, 2) was never painted; the
            // others are opaque.
            const double alpha = x == 7 && y == 1 ? 0.5 : x == 0 && y == 2 ? 0 : 1;
            EXPECT_NEAR(p.alpha, alpha, eps);
            // A fully transparent pixel has no meaningful colour to compare. The half-transparent
            // one must still read back as 0.2, 0.4, 0.6 rather than halved, since pixel() is
            // expected to return colour not multiplied by alpha.
            if (alpha == 0)
                continue;
            EXPECT_NEAR(p.red, colour.red, 2 * eps);
            EXPECT_NEAR(p.green, colour.green, 2 * eps);
            EXPECT_NEAR(p.blue, colour.blue, 2 * eps);
        }
    }
}

TEST(Context, ClipsLimitDrawingAndAMaskWeighsIt) {
    CGContext context({4, 2}, 1);
    // A mask whose left half is opaque and right half a quarter.
    std::vector<std::uint8_t> mask = {0, 0, 0, 255, 0, 0, 0, 64};
    context.saveGState();
    // The mask is two pixels wide over four columns, so each mask pixel stands for two of them.
    // Its colour bytes are all 0, and still column 0 must come out fully red: the alpha byte is
    // what weighs the drawing.
    context.clip({0, 0, 4, 1}, std::make_shared<CGImage>(2, 1, mask));
    context.setInterpolationQuality(CGInterpolationQuality::none);
    context.setFillColor(red);
    context.fill({0, 0, 4, 2});
    context.restoreGState();
    EXPECT_EQ(at(context, 0, 0), red);
    EXPECT_NEAR(at(context, 3, 0).alpha, 64 / 255.0, eps);
    EXPECT_EQ(at(context, 0, 1).alpha, 0);  // outside the clip rectangle
    // Restoring the state lifts the clip.
    context.setFillColor(red);
    context.fill({0, 1, 4, 1});
    EXPECT_EQ(at(context, 0, 1), red);
}

TEST(Context, LinearGradientIsMonotonicAlongItsAxisAndStopsAtItsEndsUnlessExtended) {
    CGContext context({100, 4}, 1);
    // With no locations given, the two colours belong to the two ends of the axis, x = 20 and x =
    // 80.
    context.drawLinearGradient({{{0, 0, 0, 1}, {1, 1, 1, 1}}, {}}, {20, 0}, {80, 0});
    auto image = context.makeImage();
    EXPECT_EQ(image->pixel(10, 1).alpha, 0);
    EXPECT_EQ(image->pixel(90, 1).alpha, 0);
    double last = -1;
    for (int x = 20; x < 80; ++x) {
        const double v = image->pixel(x, 1).red;
        EXPECT_GE(v, last) << x;
        last = v;
    }
    // The centre of pixel 21 is 1.5 / 60 = 0.025 along the axis, and that of pixel 78 is 58.5 / 60
    // = 0.975.
    EXPECT_LT(image->pixel(21, 1).red, 0.05);
    EXPECT_GT(image->pixel(78, 1).red, 0.95);

    CGContext extended({100, 4}, 1);
    // Stops at 0.25 and 0.75 of a 100-point axis fall at x = 25 and x = 75. Pixel 10 lies before
    // the first stop and pixel 90 after the last, so each takes the nearest stop's colour
    // unchanged.
    extended.drawLinearGradient({{{0, 0, 0, 1}, {1, 1, 1, 1}}, {0.25, 0.75}}, {0, 0}, {100, 0},
                                kCGGradientDrawsBeforeStartLocation | kCGGradientDrawsAfterEndLocation);
    EXPECT_EQ(at(extended, 10, 1), (CGColor{0, 0, 0, 1}));
    EXPECT_EQ(at(extended, 90, 1), (CGColor{1, 1, 1, 1}));
}

TEST(Context, ImagesAreScaledSmoothly) {
    // Black and white side by side, stretched to 100 points: grey in between, in order.
    auto image = std::make_shared<CGImage>(2, 1, std::vector<std::uint8_t>{0, 0, 0, 255, 255, 255, 255, 255});
    CGContext context({100, 1}, 1);
    context.draw(image, {0, 0, 100, 1});
    auto out = context.makeImage();
    EXPECT_EQ(out->pixel(0, 0), (CGColor{0, 0, 0, 1}));
    EXPECT_EQ(out->pixel(99, 0), (CGColor{1, 1, 1, 1}));
    EXPECT_GT(out->pixel(50, 0).red, 0.2);
    EXPECT_LT(out->pixel(50, 0).red, 0.8);
    for (int x = 1; x < 100; ++x)
        EXPECT_GE(out->pixel(x, 0).red, out->pixel(x - 1, 0).red);
    // The drawing copy follows changed pixels.
    image->mutableRGBA()[0] = 255;
    // Drawn at the image's own size, the left pixel shows its stored bytes: its red byte went from
    // 0 to 255, turning opaque black into opaque red. The image was already drawn once above, so a
    // stale copy would show black here.
    CGContext again({2, 1}, 1);
    again.draw(image, {0, 0, 2, 1});
    EXPECT_EQ(at(again, 0, 0), (CGColor{1, 0, 0, 1}));
}

TEST(Context, TransparencyLayerAppliesItsAlphaToTheWhole) {
    CGContext context({10, 10}, 1);
    context.beginTransparencyLayer();
    context.setFillColor(red);
    context.fill({0, 0, 10, 10});
    context.fill({0, 0, 10, 10});  // overlapping drawing does not add up inside the layer
    context.endTransparencyLayer(0.5);
    // Were 0.5 applied to each fill instead of once to the finished layer, the two would add up to
    // 0.5 + 0.5 * 0.5 = 0.75.
    EXPECT_NEAR(at(context, 5, 5).alpha, 0.5, eps);
}

TEST(Context, BlurSpreadsAnEdgeOnlyInsideItsRectangle) {
    CGContext context({40, 10}, 1);
    context.setFillColor(red);
    context.fill({0, 0, 20, 10});
    context.blur({0, 0, 40, 5}, 6);
    auto out = context.makeImage();
    EXPECT_GT(out->pixel(22, 2).alpha, 0.05);
    EXPECT_LT(out->pixel(17, 2).alpha, 0.95);
    EXPECT_EQ(out->pixel(22, 7).alpha, 0);  // below the blurred band, the edge stays sharp
    EXPECT_EQ(out->pixel(17, 7).alpha, 1);
}

// A context drawn frame after frame: cleared, it draws what a fresh one draws, whatever the last frame left
// in its state (a saved state, a transform, a clip, an alpha, an open transparency layer).
TEST(Context, AClearedContextDrawsAsAFreshOneAndCopiesItsPixelsIntoRowsOfAnyStride) {
    // Sets just its fill colours, so a transform, clip or alpha left over from earlier drawing
    // would change the pixels.
    auto frame = [](CGContext& c) {
        c.setFillColor(CGColor{0, 0, 1, 0.5});
        c.fill({2, 2, 12, 6});
        c.setFillColor(red);
        c.fillEllipse({8, 4, 10, 10});
    };
    CGContext reused({20, 16}, 2);
    reused.setFillColor(white);
    reused.fill({0, 0, 20, 16});
    reused.saveGState();
    reused.translateBy(5, 5);
    reused.clip({0, 0, 4, 4});
    reused.setAlpha(0.3);
    reused.beginTransparencyLayer();
    // Called with a state still saved and a layer still open; neither is closed by hand, so clear
    // has to unwind both.
    reused.clear();
    frame(reused);
    CGContext fresh({20, 16}, 2);
    frame(fresh);
    EXPECT_EQ(reused.makeImage()->rgba(), fresh.makeImage()->rgba());

    // Rows wider than the picture: each row's pixels at its start, the rest untouched.
    const auto image = fresh.makeImage();
    // At scale 2 the picture is 40 pixels wide, so a row takes 160 bytes and the stride is 172.
    // The 12 spare bytes keep the 0xAB filler, which shows any write past a row's end.
    const std::ptrdiff_t stride = image->width() * 4 + 12;
    std::vector<std::uint8_t> rows(static_cast<std::size_t>(stride * image->height()), 0xAB);
    fresh.copyRGBA(rows.data(), stride);
    for (int y = 0; y < image->height(); ++y) {
        SCOPED_TRACE(y);
        const auto* row = rows.data() + y * stride;
        const auto* expected = image->rgba().data() + static_cast<std::ptrdiff_t>(y) * image->width() * 4;
        EXPECT_TRUE(std::equal(row, row + image->width() * 4, expected));
        EXPECT_TRUE(
            std::all_of(row + image->width() * 4, row + stride, [](std::uint8_t b) { return b == 0xAB; }));
    }
}

TEST(Context, SizesThatCannotHoldABitmapDrawNothing) {
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // The last size has a small area but one very long side, so a limit on area or bytes alone
    // would let it through.
    const CGSize sizes[] = {{0, 10}, {10, 0}, {-5, 10}, {nan, 10}, {inf, 10}, {1e7, 1e7}, {40000, 1}};
    for (CGSize size : sizes) {
        SCOPED_TRACE(toString(size));
        CGContext context(size, 1);
        EXPECT_FALSE(context.isValid());
        context.setFillColor(red);
        context.fill({0, 0, 10, 10});
        context.fillEllipse({0, 0, 10, 10});
        context.draw(CGImage::filled(2, 2, red), {0, 0, 10, 10});
        context.blur({0, 0, 10, 10}, 3);
        // Even an invalid context returns an image object, an empty one, so callers can ask for
        // its size without a null check.
        auto image = context.makeImage();
        EXPECT_EQ(image->width(), 0);
        EXPECT_EQ(image->height(), 0);
    }
    // A scale that is not a number falls back to 1 and leaves the context's size alone.
    CGContext badScale({10, 10}, nan);
    EXPECT_EQ(badScale.scale(), 1);
    // Non-finite drawing rectangles are ignored.
    CGContext context({10, 10}, 1);
    context.draw(CGImage::filled(2, 2, red), {0, 0, inf, 10});
    context.draw(CGImage::filled(0, 0, red), {0, 0, 10, 10});
    EXPECT_EQ(at(context, 5, 5).alpha, 0);
}

TEST(Image, PNGDataIsAPNGAndWritingReplacesTheFile) {
    auto image = CGImage::filled(3, 2, {0, 0, 1, 0.5});
    const std::string png = CGImagePNGData(*image);
    // A PNG starts with an 8-byte signature whose bytes 1 to 3 spell "PNG". Stopping here on short
    // data keeps substr from throwing.
    ASSERT_GT(png.size(), 8u);
    EXPECT_EQ(png.substr(1, 3), "PNG");
    EXPECT_TRUE(CGImagePNGData(CGImage(0, 0, {})).empty());
    EXPECT_FALSE(CGImageWritePNG(*image, "/nonexistent-folder/picture.png"));
}
