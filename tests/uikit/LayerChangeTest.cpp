// What a change to a view or a layer marks on its tree's root, so that a window draws again only what
// changed, and a rasterized layer that keeps its picture until something in it changes.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "quartzcore/CALayer.h"
#include "uikit/UIButton.h"
#include "uikit/UILabel.h"
#include "uikit/UIScrollView.h"
#include "uikit/UISlider.h"
#include "uikit/UIWindow.h"

using namespace UIKit;

namespace {

// A view that counts its drawings.
class CountingView : public UIView {
  public:
    using UIView::UIView;
    void draw(const CGRect&) override { ++drawings; }
    int drawings = 0;
};

// A window of 200 by 200 points holding a box at (20, 20) with a label, a button with a shape layer, a
// slider and a scrolled list, and a hidden view.
class LayerChangeTest : public ::testing::Test {
  protected:
    void SetUp() override {
        window = make<UIWindow>(CGRect{0, 0, 200, 200});
        box = make<UIView>(CGRect{20, 20, 160, 160});
        label = make<UILabel>(CGRect{10, 10, 80, 20});
        label->setText("một");
        button = make<UIButton>(CGRect{10, 40, 30, 30});
        tick = QuartzCore::CAShapeLayer::layer();
        tick->setFrame({0, 0, 30, 30});
        button->layer()->addSublayer(tick);
        slider = make<UISlider>(CGRect{50, 40, 100, 30});
        list = make<UIScrollView>(CGRect{10, 80, 100, 60});
        list->setContentSize({100, 600});
        row = make<UIView>(CGRect{0, 100, 100, 20});
        row->setBackgroundColor(UIColor::red());
        list->addSubview(row);
        hidden = make<UIView>(CGRect{120, 80, 30, 30});
        hidden->setHidden(true);
        inHidden = make<UILabel>(CGRect{0, 0, 30, 30});
        hidden->addSubview(inHidden);
        for (const auto& v : std::vector<std::shared_ptr<UIView>>{label, button, slider, list, hidden})
            box->addSubview(v);
        window->addSubview(box);
        window->layer()->takeDirtyRects();
    }

    // The bounding box of what the root holds as changed (zero when nothing), taken.
    CGRect taken() {
        CGRect all;
        bool any = false;
        for (const auto& r : window->layer()->takeDirtyRects()) {
            all = any ? all.unionWith(r) : r;
            any = true;
        }
        return all;
    }

    std::shared_ptr<UIWindow> window;
    std::shared_ptr<UIView> box, row, hidden;
    std::shared_ptr<UILabel> label, inHidden;
    std::shared_ptr<UIButton> button;
    std::shared_ptr<QuartzCore::CAShapeLayer> tick;
    std::shared_ptr<UISlider> slider;
    std::shared_ptr<UIScrollView> list;
};

TEST_F(LayerChangeTest, EveryChangeToWhatIsDrawnMarksItsPlaceInTheWindowAndTheSameValueAgainMarksNothing) {
    struct Case {
        std::string what;
        std::function<void()> change;
        CGRect covered;  // in the window
    };
    const std::vector<Case> cases{
        {"a label's text", [&] { label->setText("hai"); }, {30, 30, 80, 20}},
        {"a label's colour", [&] { label->setTextColor(UIColor::red()); }, {30, 30, 80, 20}},
        {"a button chosen", [&] { button->setSelected(true); }, {30, 60, 30, 30}},
        {"a button highlighted", [&] { button->setHighlighted(true); }, {30, 60, 30, 30}},
        {"a tick's fill",
         [&] {
             tick->setFillColor(CoreGraphics::CGColor{0, 0, 1, 1});
         },
         {30, 60, 30, 30}},
        {"a slider's value", [&] { slider->setValue(0.7f); }, {70, 60, 100, 30}},
        {"a view's background", [&] { box->setBackgroundColor(UIColor::white()); }, {20, 20, 160, 160}},
        {"a view moved",
         [&] {
             label->setFrame({10, 12, 80, 20});
         },
         {30, 30, 80, 22}},
        {"a view shown", [&] { hidden->setHidden(false); }, {140, 100, 30, 30}},
        {"a list scrolled",
         [&] {
             list->setContentOffset({0, 90});
         },
         {30, 100, 100, 60}},
        {"a view added",
         [&] {
             box->addSubview(make<UIView>(CGRect{0, 0, 5, 5}));
         },
         {20, 20, 5, 5}},
        {"a view removed", [&] { label->removeFromSuperview(); }, {30, 30, 80, 20}},
        {"a display asked for", [&] { button->setNeedsDisplay(); }, {30, 60, 30, 30}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        SetUp();
        const auto generation = QuartzCore::CALayer::displayGeneration();
        c.change();
        EXPECT_GT(QuartzCore::CALayer::displayGeneration(), generation);
        const CGRect marked = taken();
        EXPECT_TRUE(marked.contains(c.covered)) << "marked " << marked.origin.x << "," << marked.origin.y
                                                << " " << marked.size.width << "x" << marked.size.height;
        // Done again, the same value changes nothing.
        const auto after = QuartzCore::CALayer::displayGeneration();
        c.change();
        if (c.what != "a display asked for" && c.what != "a view added") {
            EXPECT_EQ(QuartzCore::CALayer::displayGeneration(), after);
            EXPECT_TRUE(window->layer()->takeDirtyRects().empty());
        }
    }
}

TEST_F(LayerChangeTest, WhatCannotBeSeenMarksNothingAndManyChangesAreMergedIntoTheirBounds) {
    inHidden->setText("không thấy");
    row->setBackgroundColor(UIColor::blue());  // scrolled into view? no: below the list's 60 points
    list->setContentOffset({0, 0});
    EXPECT_TRUE(window->layer()->takeDirtyRects().empty());

    for (int i = 0; i < 20; ++i)
        box->addSubview(make<UIView>(CGRect{i * 5.0, i * 5.0, 4, 4}));
    const auto marked = window->layer()->takeDirtyRects();
    ASSERT_LE(marked.size(), QuartzCore::CALayer::maximumDirtyRects);
    CGRect all = marked.front();
    for (const auto& r : marked)
        all = all.unionWith(r);
    EXPECT_TRUE(all.contains(CGRect{20, 20, 99, 99}));
}

TEST(RasterizedLayer, DrawsItsKeptPictureUntilSomethingInItChangesAndLooksAsItWouldDrawn) {
    auto window = make<UIWindow>(CGRect{0, 0, 60, 60});
    auto holder = make<UIView>(CGRect{10, 10, 40, 40});
    holder->setBackgroundColor(UIColor::white());
    auto inner = make<CountingView>(CGRect{5, 5, 20, 20});
    inner->setBackgroundColor(UIColor::red());
    holder->addSubview(inner);
    window->addSubview(holder);
    const auto plain = window->snapshot(2);
    const int drawnPlain = inner->drawings;

    holder->layer()->setShouldRasterize(true);
    EXPECT_FALSE(holder->layer()->hasRasterizedPicture());
    EXPECT_EQ(window->snapshot(2)->rgba(), plain->rgba());
    EXPECT_TRUE(holder->layer()->hasRasterizedPicture());
    const int drawn = inner->drawings;
    EXPECT_EQ(drawn, drawnPlain + 1);
    window->snapshot(2);
    EXPECT_EQ(inner->drawings, drawn) << "the kept picture, not the views again";

    // A change inside makes it draw again; one beside it does not.
    auto beside = make<UIView>(CGRect{0, 0, 5, 5});
    window->addSubview(beside);
    beside->setBackgroundColor(UIColor::blue());
    EXPECT_TRUE(holder->layer()->hasRasterizedPicture());
    inner->setBackgroundColor(UIColor::green());
    EXPECT_FALSE(holder->layer()->hasRasterizedPicture());
    const auto changed = window->snapshot(2);
    EXPECT_EQ(inner->drawings, drawn + 1);
    holder->layer()->setShouldRasterize(false);
    EXPECT_EQ(changed->rgba(), window->snapshot(2)->rgba());
}

}  // namespace
