/*
 * Renders small view trees to bitmaps and checks the colour or alpha of chosen pixels. Most tests
 * build their views with box, put them in a window with windowWith, call snapshot at scale 1 and
 * read pixels back, so one point is one pixel and the expected values can be worked out by hand. A
 * clear window is used where the alpha itself is tested, a white one where blending is. Other
 * tests cover snapshot scales, unusable images and frames, and drawing through an image renderer
 * instead of a window.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <limits>

#include "support/TestSupport.h"
#include "uikit/UIButton.h"
#include "uikit/UIGraphics.h"
#include "uikit/UIGraphicsImageRenderer.h"
#include "uikit/UIImage.h"
#include "uikit/UIImageView.h"
#include "uikit/UIVisualEffectView.h"
#include "uikit/UIWindow.h"

using namespace UIKit;
using CoreGraphics::CGColor;
using CoreGraphics::CGImage;

namespace {

// One and a half steps of an 8-bit channel, about 0.006. A value such as 0.5 cannot be stored
// exactly: it becomes 127 or 128 of 255, that is 0.498 or 0.502, and both pass.
constexpr double eps = 1.5 / 255;

// A window of `size` with a white or clear background and the given views in it.
std::shared_ptr<UIWindow> windowWith(CGSize size, std::vector<std::shared_ptr<UIView>> views,
                                     std::optional<UIColor> background = UIColor::white()) {
    auto window = make<UIWindow>(CGRect{{0, 0}, size});
    window->setBackgroundColor(background);
    // The order of the list is the drawing order, so a later view covers an earlier one.
    for (auto& v : views)
        window->addSubview(v);
    return window;
}

std::shared_ptr<UIView> box(const CGRect& frame, const UIColor& colour) {
    auto v = make<UIView>(frame);
    v->setBackgroundColor(colour);
    return v;
}

// Left half red, right half blue: 20 x 10 pixels.
std::shared_ptr<UIImage> twoColourImage() {
    std::vector<std::uint8_t> rgba;
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 20; ++x) {
            const bool left = x < 10;
            // Pixels go in row by row, four bytes each in the order red, green, blue, alpha, which
            // makes 20 * 10 * 4 = 800 bytes. Changing the loops means changing the size passed to
            // CGImage too.
            rgba.insert(rgba.end(), {static_cast<std::uint8_t>(left ? 255 : 0), 0,
                                     static_cast<std::uint8_t>(left ? 0 : 255), 255});
        }
    return UIImage::fromCGImage(std::make_shared<CGImage>(20, 10, rgba));
}

}  // namespace

TEST(Render, RoundedViewIsFilledInsideClearAtItsCornerAndPartlyCoveredOnItsEdge) {
    auto view = box({0, 0, 100, 40}, UIColor::red());
    view->layer()->setCornerRadius(10);
    // The window has no background, so an alpha of 0 in the corners shows that nothing was drawn
    // there; over white the alpha would be 1 everywhere.
    auto window = windowWith({100, 40}, {view}, std::nullopt);
    auto image = window->snapshot(1);
    EXPECT_EQ(image->pixel(50, 20), (CGColor{1, 0, 0, 1}));
    EXPECT_EQ(image->pixel(0, 0).alpha, 0);
    EXPECT_EQ(image->pixel(99, 39).alpha, 0);
    bool partial = false;
    std::string row;
    // Row 3 crosses the rounded corner, whose circle has its centre at (10, 10) and radius 10. At
    // the row's middle, y 3.5, the edge lies at x = 10 - sqrt(100 - 6.5 * 6.5), about 2.4, so
    // pixel 2 is partly covered. The loop accepts any such pixel, and the row's alphas are printed
    // when there is none.
    for (int x = 0; x < 10; ++x) {
        const double a = image->pixel(x, 3).alpha;
        row += std::to_string(a) + " ";
        partial = partial || (a > 0.1 && a < 0.9);
    }
    EXPECT_TRUE(partial) << row;
}

TEST(Render, PixelsAtChosenPointsFollowTheViewTree) {
    struct Case {
        const char* name;
        // A function rather than a finished window, so each tree is built inside the loop below,
        // under its own trace.
        std::function<std::shared_ptr<UIWindow>()> scene;
        int x, y;
        CGColor expected;
    };
    const Case cases[] = {
        {"half-transparent red over white is the halfway colour",
         [] {
             // Red stays 0.5 * 1 + 0.5 * 1 = 1, while green and blue become 0.5 * 0 + 0.5 * 1 =
             // 0.5.
             auto v = box({0, 0, 20, 20}, UIColor::red());
             v->setAlpha(0.5);
             return windowWith({20, 20}, {v});
         },
         10,
         10,
         {1, 0.5, 0.5, 1}},
        {"a disabled control is drawn dimmed",
         [] {
             // The expected 0.6 in green and blue is the white that shows through, so a disabled
             // control is drawn at an opacity of 0.4.
             auto button = make<UIButton>(CGRect{0, 0, 20, 20});
             button->setBackgroundColor(UIColor::red());
             button->setEnabled(false);
             return windowWith({20, 20}, {button});
         },
         10,
         10,
         {1, 0.6, 0.6, 1}},
        {"a disabled control's alpha dims it further",
         [] {
             // The two factors multiply: 0.4 * 0.5 = 0.2, which lets 0.8 of the white through. The
             // control's own alpha must not replace the dimming, nor the dimming the alpha.
             auto control = make<UIControl>(CGRect{0, 0, 20, 20});
             control->setBackgroundColor(UIColor::red());
             control->setEnabled(false);
             control->setAlpha(0.5);
             return windowWith({20, 20}, {control});
         },
         10,
         10,
         {1, 0.8, 0.8, 1}},
        {"a control enabled again is drawn whole",
         [] {
             auto button = make<UIButton>(CGRect{0, 0, 20, 20});
             button->setBackgroundColor(UIColor::red());
             button->setEnabled(false);
             button->setEnabled(true);
             return windowWith({20, 20}, {button});
         },
         10,
         10,
         {1, 0, 0, 1}},
        {"a hidden view draws nothing",
         [] {
             auto v = box({0, 0, 20, 20}, UIColor::red());
             v->setHidden(true);
             return windowWith({20, 20}, {v});
         },
         10,
         10,
         {1, 1, 1, 1}},
        {"a child outside its clipping parent draws nothing",
         [] {
             // The child's frame is in the parent's coordinates and starts where the 10-point-wide
             // parent ends. Pixel 15 therefore lies inside the child but outside the parent, and
             // clipping alone decides its colour.
             auto parent = box({0, 0, 10, 20}, UIColor::blue());
             parent->setClipsToBounds(true);
             parent->addSubview(box({10, 0, 10, 20}, UIColor::red()));
             return windowWith({20, 20}, {parent});
         },
         15,
         10,
         {1, 1, 1, 1}},
        {"a child outside a parent that does not clip draws",
         [] {
             auto parent = box({0, 0, 10, 20}, UIColor::blue());
             parent->addSubview(box({10, 0, 10, 20}, UIColor::red()));
             return windowWith({20, 20}, {parent});
         },
         15,
         10,
         {1, 0, 0, 1}},
        {"later siblings draw over earlier ones",
         [] {
             return windowWith({20, 20},
                               {box({0, 0, 20, 20}, UIColor::red()), box({5, 5, 10, 10}, UIColor::blue())});
         },
         10,
         10,
         {0, 0, 1, 1}},
        {"a view inserted below a sibling draws under it",
         [] {
             // Both views fill the window, so the sampled pixel shows whichever is drawn last. The
             // same holds for the index, back and front cases below.
             auto top = box({0, 0, 20, 20}, UIColor::red());
             auto window = windowWith({20, 20}, {top});
             window->insertSubviewBelow(box({0, 0, 20, 20}, UIColor::blue()), top);
             return window;
         },
         10,
         10,
         {1, 0, 0, 1}},
        {"a view inserted at the first index draws under the others",
         [] {
             auto window = windowWith({20, 20}, {box({0, 0, 20, 20}, UIColor::red())});
             window->insertSubview(box({0, 0, 20, 20}, UIColor::blue()), 0);
             return window;
         },
         10,
         10,
         {1, 0, 0, 1}},
        {"a view sent to the back draws under its siblings",
         [] {
             auto blue = box({0, 0, 20, 20}, UIColor::blue());
             auto window = windowWith({20, 20}, {box({0, 0, 20, 20}, UIColor::red()), blue});
             window->sendSubviewToBack(blue);
             return window;
         },
         10,
         10,
         {1, 0, 0, 1}},
        {"a view brought to the front draws over its siblings",
         [] {
             auto blue = box({0, 0, 20, 20}, UIColor::blue());
             auto window = windowWith({20, 20}, {blue, box({0, 0, 20, 20}, UIColor::red())});
             window->bringSubviewToFront(blue);
             return window;
         },
         10,
         10,
         {0, 0, 1, 1}},
        {"a scrolled parent moves its children by its bounds origin",
         [] {
             auto parent = box({0, 0, 20, 20}, UIColor::white());
             parent->addSubview(box({10, 0, 10, 20}, UIColor::red()));
             // A bounds origin of 10 shifts the children left by 10, so the red child at x 10 to
             // 20 appears at 0 to 10. Without the shift, pixel 5 would be white.
             parent->setBounds({10, 0, 20, 20});
             return windowWith({20, 20}, {parent});
         },
         5,
         10,
         {1, 0, 0, 1}},
        {"a transform scales about the centre",
         [] {
             auto v = box({5, 5, 10, 10}, UIColor::red());
             // The frame's centre is (10, 10), so doubling 10 x 10 gives 20 x 20 from the origin.
             // Pixel (1, 1) is outside the unscaled frame, and scaling about the top left corner
             // would miss it too.
             v->setTransform(CoreGraphics::CGAffineTransform::makeScale(2, 2));
             return windowWith({20, 20}, {v});
         },
         1,
         1,
         {1, 0, 0, 1}},
        {"a border is drawn inside the edge over the subviews",
         [] {
             auto v = box({0, 0, 20, 20}, UIColor::white());
             // The child covers the whole parent, so red at x 1 is possible only if the 4-point
             // border is drawn after the subviews.
             v->addSubview(box({0, 0, 20, 20}, UIColor::blue()));
             v->layer()->setBorderWidth(4);
             v->layer()->setBorderColor(CGColor{1, 0, 0, 1});
             return windowWith({20, 20}, {v});
         },
         1,
         10,
         {1, 0, 0, 1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto p = c.scene()->snapshot(1)->pixel(c.x, c.y);
        EXPECT_NEAR(p.red, c.expected.red, eps);
        EXPECT_NEAR(p.green, c.expected.green, eps);
        EXPECT_NEAR(p.blue, c.expected.blue, eps);
        EXPECT_NEAR(p.alpha, c.expected.alpha, eps);
    }
}

TEST(Render, GradientLayerIsMonotonicAlongItsAxis) {
    auto g = QuartzCore::CAGradientLayer::layer();
    g->setFrame({0, 0, 100, 10});
    g->setColors({{0, 0, 0, 1}, {1, 1, 1, 1}});
    g->setStartPoint({0, 0.5});
    g->setEndPoint({1, 0.5});
    auto v = make<UIView>(CGRect{0, 0, 100, 10});
    v->layer()->addSublayer(g);
    auto image = windowWith({100, 10}, {v})->snapshot(1);
    // Neighbours may be equal, since rounding to 8 bits can give two columns the same value; only
    // a step down fails.
    for (int x = 1; x < 100; ++x)
        EXPECT_GE(image->pixel(x, 5).red, image->pixel(x - 1, 5).red) << x;
    // The first pixel's centre is at 0.005 of the axis and the last one's at 0.995, so neither end
    // is exactly black or white.
    EXPECT_LT(image->pixel(0, 5).red, 0.02);
    EXPECT_GT(image->pixel(99, 5).red, 0.98);
}

TEST(Render, ShadowDarkensOnlyTheSideOfItsOffset) {
    auto v = box({20, 20, 20, 20}, UIColor::white());
    v->layer()->setShadowOpacity(0.8f);
    v->layer()->setShadowOffset({0, 6});
    v->layer()->setShadowRadius(3);
    // The view covers y 20 to 40 and its shadow, moved down by 6, covers 26 to 46. Row 43 is below
    // the view but within the shadow. Row 17 is 9 points above the shadow's top, too far for a
    // radius of 3 to tint it. At row 30 the view hides its own shadow.
    auto image = windowWith({60, 60}, {v})->snapshot(1);
    EXPECT_LT(image->pixel(30, 43).red, 0.9);  // below
    EXPECT_EQ(image->pixel(30, 17).red, 1);    // above
    EXPECT_EQ(image->pixel(30, 30).red, 1);    // the view itself
}

TEST(Render, ImageContentModesPlaceTheImage) {
    // A 20 x 10 image in a 40 x 40 view.
    struct Case {
        UIViewContentMode mode;
        bool clips;
        int x, y;
        double alpha;  // expected alpha at (x, y) of the snapshot (clear window)
    };
    // Points are relative to the view. Aspect fit scales by 2 to 40 x 20, leaving bars of 10 above
    // and below. Aspect fill scales by 4 to 80 x 40, running from x -20 to 60, so x 45 is picture
    // beyond the view's edge. Center keeps 20 x 10, placed at y 15 to 25, so y 12 is clear and y
    // 20 is not.
    const Case cases[] = {
        {UIViewContentMode::scaleAspectFit, false, 20, 5, 0},    // letterbox bar above
        {UIViewContentMode::scaleAspectFit, false, 20, 35, 0},   // and below
        {UIViewContentMode::scaleAspectFit, false, 20, 20, 1},   // the picture
        {UIViewContentMode::scaleAspectFill, true, 20, 2, 1},    // covers top to bottom
        {UIViewContentMode::scaleAspectFill, true, 70, 20, 0},   // and is clipped at the side
        {UIViewContentMode::scaleAspectFill, false, 45, 20, 1},  // unclipped it spills over
        {UIViewContentMode::center, false, 20, 12, 0},          {UIViewContentMode::center, false, 20, 20, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.mode) * 1000 + c.x * 10 + c.y);
        // The view starts at x 30 to leave clear window on both sides, where an unclipped picture
        // can spill and be seen.
        auto imageView = make<UIImageView>(CGRect{30, 0, 40, 40});
        imageView->setImage(twoColourImage());
        imageView->setContentMode(c.mode);
        imageView->setClipsToBounds(c.clips);
        auto snapshot = windowWith({100, 40}, {imageView}, std::nullopt)->snapshot(1);
        EXPECT_NEAR(snapshot->pixel(30 + c.x, c.y).alpha, c.alpha, eps);
    }
}

TEST(Render, BrokenOrMissingImagesDrawNothing) {
    // A PNG's signature and header chunk take 33 bytes, so 40 bytes keep the dimensions but no
    // pixel data. Decoding has to fail as a whole rather than give an image of the right size with
    // nothing in it.
    const std::string truncated =
        CoreGraphics::CGImagePNGData(*CGImage::filled(8, 8, {1, 0, 0, 1})).substr(0, 40);
    EXPECT_FALSE(UIImage::fromData(truncated));
    EXPECT_FALSE(UIImage::fromData(std::string("not an image at all")));
    auto empty = make<UIImageView>(CGRect{0, 0, 10, 10});
    empty->setImage(UIImage::fromData(truncated));
    auto pixelless = make<UIImageView>(CGRect{10, 0, 10, 10});
    // This image has a size and a scale but is given no pixels, so drawing has to cope with more
    // than an absent image.
    pixelless->setImage(std::make_shared<UIImage>(CGSize{10, 10}, 1));
    auto snapshot = windowWith({20, 10}, {empty, pixelless}, std::nullopt)->snapshot(1);
    for (int x : {5, 15})
        EXPECT_EQ(snapshot->pixel(x, 5).alpha, 0);
}

TEST(Render, FramesThatAreNotFiniteOrHugeDrawNothing) {
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    auto window = windowWith({20, 20}, {}, std::nullopt);
    // The huge frame must stay last: it is the one removed through subviews().back() further down.
    for (CGRect frame : {CGRect{0, 0, inf, 10}, CGRect{nan, 0, 10, 10}, CGRect{0, 0, -10, -10},
                         CGRect{-1e9, -1e9, 2e9, 2e9}}) {
        auto v = box(frame, UIColor::red());
        // The shadow and the rounded corners send the same odd geometry through those drawing
        // steps as well, not just through the background fill.
        v->layer()->setShadowOpacity(1);
        v->layer()->setCornerRadius(4);
        window->addSubview(v);
    }
    auto image = window->snapshot(1);
    ASSERT_EQ(image->width(), 20);
    // Only the huge finite view covers the window; the others draw nothing.
    EXPECT_EQ(image->pixel(10, 10), (CGColor{1, 0, 0, 1}));
    window->subviews().back()->removeFromSuperview();
    EXPECT_EQ(window->snapshot(1)->pixel(10, 10).alpha, 0);
}

TEST(Render, SnapshotScalesAndRefusesScalesThatAreNotPositive) {
    auto window = windowWith({30, 20}, {box({0, 0, 15, 20}, UIColor::red())});
    for (int scale : {1, 2, 3}) {
        auto image = window->snapshot(scale);
        EXPECT_EQ(image->width(), 30 * scale);
        EXPECT_EQ(image->height(), 20 * scale);
        // The red box ends at point 15, which is a whole pixel at each of these scales: at scale
        // 2, column 29 is red and column 30 white. With no partly covered column, exact comparison
        // works.
        EXPECT_EQ(image->pixel(15 * scale - 1, 0), (CGColor{1, 0, 0, 1}));
        EXPECT_EQ(image->pixel(15 * scale, 0), (CGColor{1, 1, 1, 1}));
    }
    // A refused scale still gives an image object, of width 0. NaN is listed because it compares
    // false with everything, so a check for scale <= 0 alone would let it through.
    for (double bad : {0.0, -2.0, std::numeric_limits<double>::quiet_NaN()})
        EXPECT_EQ(window->snapshot(bad)->width(), 0);
}

TEST(Render, RendererAndDrawHierarchyDrawAViewIntoAnImage) {
    auto view = box({0, 0, 20, 10}, UIColor::blue());
    view->addSubview(box({10, 0, 10, 10}, UIColor::red()));
    auto renderer = UIGraphicsImageRenderer::forView(*view, 2);
    // The renderer makes its context current while the closure runs, and drawHierarchy draws into
    // the current context. Once the closure is done that context is gone, so the later call
    // returns false.
    auto image = renderer.image(
        [&](CoreGraphics::CGContext&) { EXPECT_TRUE(view->drawHierarchy(view->bounds(), true)); });
    ASSERT_TRUE(image);
    EXPECT_EQ(image->size(), (CGSize{20, 10}));
    EXPECT_EQ(image->scale(), 2);
    // Size is in points, but cgImage pixels are counted at scale 2: column 5 is point 2.5, in the
    // blue part, and column 35 is point 17.5, in the red child.
    EXPECT_EQ(image->cgImage()->pixel(5, 5), (CGColor{0, 0, 1, 1}));
    EXPECT_EQ(image->cgImage()->pixel(35, 5), (CGColor{1, 0, 0, 1}));
    // Without a current context there is nothing to draw into.
    EXPECT_FALSE(view->drawHierarchy(view->bounds(), false));
    // The PNG decodes to the same pixels.
    auto decoded = UIImage::fromData(UIImagePNGRepresentation(*image));
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->cgImage()->rgba(), image->cgImage()->rgba());
    const auto path = lvt::testing::testDataFolder() / "view.png";
    ASSERT_TRUE(CoreGraphics::CGImageWritePNG(*image->cgImage(), path));
    EXPECT_TRUE(UIImage::fromFile(path));
}

TEST(Render, BlurEffectViewSoftensWhatLiesBeneath) {
    auto effect = make<UIVisualEffectView>(UIBlurEffect::effectWithStyle(UIBlurEffectStyle::regular));
    effect->setFrame({0, 0, 40, 20});
    // The black box meets the white background at x 20, and the effect, added last, covers only
    // rows 0 to 19. Columns 18 and 21 lie on either side of that edge, so row 10 shows it blurred
    // and row 30 untouched.
    auto window = windowWith({40, 40}, {box({0, 0, 20, 40}, UIColor::black()), effect});
    auto image = window->snapshot(1);
    EXPECT_GT(image->pixel(18, 10).red, 0.1);  // the edge under the effect is soft
    EXPECT_LT(image->pixel(21, 10).red, 0.9);
    EXPECT_EQ(image->pixel(18, 30).red, 0);  // and sharp outside it
    EXPECT_EQ(image->pixel(21, 30).red, 1);
}
