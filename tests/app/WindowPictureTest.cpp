// A window's picture drawn again only where its layers marked a change holds what the picture drawn
// whole would, blurs and shadows across the edges of what changed included.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "WindowPicture.h"
#include "quartzcore/CALayerChanges.h"
#include "uikit/UILabel.h"
#include "uikit/UIVisualEffectView.h"
#include "uikit/UIWindow.h"

using namespace UIKit;

namespace {

// Stripes under a blur over the top half, a label on the blur, a view with a shadow and a label below.
class WindowPictureTest : public ::testing::Test {
  protected:
    void SetUp() override {
        window = make<UIWindow>(CGRect{0, 0, 200, 300});
        window->setBackgroundColor(UIColor::white());
        for (int i = 0; i < 5; ++i) {
            auto stripe = make<UIView>(CGRect{0, i * 30.0, 200, 30});
            stripe->setBackgroundColor(i % 2 ? UIColor::red() : UIColor::blue());
            stripes.push_back(stripe);
            window->addSubview(stripe);
        }
        auto blur = make<UIVisualEffectView>(UIBlurEffect::effectWithStyle(UIBlurEffectStyle::dark));
        blur->setFrame({0, 0, 200, 150});
        window->addSubview(blur);
        onBlur = make<UILabel>(CGRect{10, 120, 80, 20});
        onBlur->setText("00:01");
        onBlur->setTextColor(UIColor::white());
        window->addSubview(onBlur);
        card = make<UIView>(CGRect{20, 180, 60, 40});
        card->setBackgroundColor(UIColor::green());
        card->layer()->setShadowOpacity(0.6f);
        card->layer()->setShadowRadius(6);
        window->addSubview(card);
        below = make<UILabel>(CGRect{100, 250, 90, 20});
        below->setText("Bài hát");
        window->addSubview(below);
        frame = std::make_unique<CoreGraphics::CGContext>(window->bounds().size, 2);
        window->render(*frame);
        changes.take(*window->layer());
    }

    std::shared_ptr<UIWindow> window;
    std::vector<std::shared_ptr<UIView>> stripes;
    std::shared_ptr<UILabel> onBlur, below;
    std::shared_ptr<UIView> card;
    std::unique_ptr<CoreGraphics::CGContext> frame, pieces;
    QuartzCore::CALayerChanges changes;
};

TEST_F(WindowPictureTest, DrawnAgainWhereItChangedItHoldsWhatItWouldDrawnWholeAndDrawsLittleMore) {
    struct Case {
        std::string what;
        std::function<void()> change;
        double mostOfThePicture;  // the share of its pixels drawn again, at most
    };
    const std::vector<Case> cases{
        {"a clock on the blur", [&] { onBlur->setText("00:02"); }, 0.25},
        {"what lies under the blur", [&] { stripes[2]->setBackgroundColor(UIColor::yellow()); }, 0.6},
        {"a view with a shadow moved",
         [&] {
             card->setFrame({30, 190, 60, 40});
         },
         0.25},
        {"a label hidden", [&] { below->setHidden(true); }, 0.1},
        {"two changes far apart",
         [&] {
             onBlur->setText("00:03");
             below->setText("Bài khác");
         },
         0.35},
        {"nothing", [] {}, 0},
    };
    const double pixels = static_cast<double>(frame->pixelWidth()) * frame->pixelHeight();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        c.change();
        auto changed = changes.take(*window->layer());
        const auto areas =
            lvt::WindowPicture::repaint(*window, std::move(changed), changes.blurReach(), *frame, pieces);
        double drawn = 0;
        for (const auto& a : areas)
            drawn += static_cast<double>(a.width) * a.height;
        EXPECT_LE(drawn / pixels, c.mostOfThePicture);
        EXPECT_EQ(frame->makeImage()->rgba(), lvt::WindowPicture::paint(*window, 2)->rgba());
    }
}

// A window of another size shows the picture whole at its largest with its proportions kept, in the
// middle, black bars beside it; a changed part scaled in by itself leaves the window as the whole picture
// scaled in would.
TEST_F(WindowPictureTest, InAWindowOfAnotherSizeThePictureIsScaledWholeBetweenBarsAndItsChangesScaledAlike) {
    using Placement = lvt::WindowPicture::Placement;
    const struct {
        const char* what;
        int width, height;
        Placement expected;
    } cases[] = {
        {"its own size", 400, 600, {1, 0, 0, 400, 600}},
        {"narrower", 200, 600, {0.5, 0, 150, 200, 300}},
        {"wider, as tall", 1000, 600, {1, 300, 0, 400, 600}},
        {"larger", 800, 1300, {2, 0, 50, 800, 1200}},
        {"a sliver", 3, 600, {0.0075, 0, 297, 3, 5}},
        // Factors whose blends do not fall on whole pixels.
        {"smaller by an uneven factor", 260, 500, {0.65, 0, 55, 260, 390}},
        {"larger by an uneven factor", 620, 1000, {1.55, 0, 35, 620, 930}},
    };
    const auto sameAs = [](const Placement& a, const Placement& b) {
        return a.factor == b.factor && a.x == b.x && a.y == b.y && a.width == b.width && a.height == b.height;
    };
    const auto black = [](const std::uint8_t* p) {
        return p[0] == 0 && p[1] == 0 && p[2] == 0 && p[3] == 255;
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const Placement placed = lvt::WindowPicture::place(400, 600, c.width, c.height);
        EXPECT_TRUE(sameAs(placed, c.expected)) << placed.factor << " " << placed.x << "," << placed.y << " "
                                                << placed.width << "x" << placed.height;
        EXPECT_EQ(placed.isExact(400, 600), c.width == 400 && c.height == 600);

        const std::ptrdiff_t stride = c.width * 4;
        std::vector<std::uint8_t> shown(static_cast<std::size_t>(stride * c.height), 0x5a);
        lvt::WindowPicture::paintBars(placed, shown.data(), c.width, c.height, stride);
        const auto all = lvt::WindowPicture::copyScaled(*frame, {0, 0, 400, 600}, placed, shown.data(),
                                                        c.width, c.height, stride);
        EXPECT_TRUE(all.x == placed.x && all.y == placed.y && all.width == placed.width &&
                    all.height == placed.height);
        int outside = 0, bars = 0;
        for (int y = 0; y < c.height; ++y)
            for (int x = 0; x < c.width; ++x)
                if (x < placed.x || x >= placed.x + placed.width || y < placed.y ||
                    y >= placed.y + placed.height) {
                    ++outside;
                    bars += black(&shown[static_cast<std::size_t>(y * stride + x * 4)]);
                }
        EXPECT_EQ(bars, outside);
        // The middle of the green card is green where the window shows it (blue first in memory).
        const int x = placed.x + static_cast<int>(50 * 2 * placed.factor);
        const int y = placed.y + static_cast<int>(200 * 2 * placed.factor);
        if (placed.factor >= 0.25) {
            const std::uint8_t* p = &shown[static_cast<std::size_t>(y * stride + x * 4)];
            EXPECT_TRUE(p[0] < 40 && p[1] > 200 && p[2] < 40)
                << int{p[2]} << "," << int{p[1]} << "," << int{p[0]};
        }

        // Changed parts scaled in one by one, as the whole picture scaled in.
        below->setText("Bài khác");
        card->setFrame({40, 170, 60, 40});
        const auto areas = lvt::WindowPicture::repaint(*window, changes.take(*window->layer()),
                                                       changes.blurReach(), *frame, pieces);
        ASSERT_FALSE(areas.empty());
        for (const auto& area : areas)
            lvt::WindowPicture::copyScaled(*frame, area, placed, shown.data(), c.width, c.height, stride);
        std::vector<std::uint8_t> whole(shown.size(), 0x5a);
        lvt::WindowPicture::paintBars(placed, whole.data(), c.width, c.height, stride);
        lvt::WindowPicture::copyScaled(*frame, {0, 0, 400, 600}, placed, whole.data(), c.width, c.height,
                                       stride);
        EXPECT_TRUE(shown == whole);
        below->setText("Bài hát");
        card->setFrame({20, 180, 60, 40});
        lvt::WindowPicture::repaint(*window, changes.take(*window->layer()), changes.blurReach(), *frame,
                                    pieces);
    }
}

// A change whose edge falls where the window's scaling starts afresh (a part scaled in ending on a whole
// block of the window's pixels, 64 wide): the window's pixels just past it still blend the changed pixels
// and show them as the whole picture scaled in does.
TEST(WindowPictureScaling, TheWindowsPixelsJustPastAChangedPartShowItAsTheWholePictureScaledWould) {
    // Twice as large: each pixel of the window blends the two pixels of the picture nearest it.
    const struct {
        const char* what;
        // Pixels of the picture, their right and lower edges scaled onto a block's.
        lvt::WindowPicture::Area changed;
    } cases[] = {
        {"in the corner", {0, 0, 32, 32}},
        {"away from the corner", {40, 100, 24, 28}},
    };
    constexpr int width = 800, height = 1200;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        CoreGraphics::CGContext picture({200, 300}, 2);
        picture.setFillColor({1, 1, 1, 1});
        picture.fill({0, 0, 200, 300});
        const auto placed = lvt::WindowPicture::place(400, 600, width, height);
        const std::ptrdiff_t stride = width * 4;
        std::vector<std::uint8_t> shown(static_cast<std::size_t>(stride * height), 0);
        const auto scaleIn = [&](std::vector<std::uint8_t>& into, const lvt::WindowPicture::Area& area) {
            lvt::WindowPicture::copyScaled(picture, area, placed, into.data(), width, height, stride);
        };
        scaleIn(shown, {0, 0, 400, 600});

        picture.setFillColor({0.8, 0.1, 0.1, 1});
        picture.fill({c.changed.x / 2.0, c.changed.y / 2.0, c.changed.width / 2.0, c.changed.height / 2.0});
        scaleIn(shown, c.changed);
        std::vector<std::uint8_t> whole(shown.size(), 0);
        scaleIn(whole, {0, 0, 400, 600});
        long differing = 0;
        for (std::size_t i = 0; i < shown.size(); i += 4)
            differing += !std::equal(shown.begin() + static_cast<std::ptrdiff_t>(i),
                                     shown.begin() + static_cast<std::ptrdiff_t>(i) + 4,
                                     whole.begin() + static_cast<std::ptrdiff_t>(i));
        EXPECT_EQ(differing, 0);
    }
}

}  // namespace
