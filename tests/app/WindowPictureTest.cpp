// A window's picture drawn again only where its layers marked a change holds what the picture drawn
// whole would, blurs and shadows across the edges of what changed included.

#include <gtest/gtest.h>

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

}  // namespace
