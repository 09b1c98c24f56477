// What a look at a view tree tells as changed since the last one, so that a window draws again only what
// changed, and a rasterized layer that keeps its picture until something in it changes.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "quartzcore/CALayerChanges.h"
#include "uikit/UIButton.h"
#include "uikit/UILabel.h"
#include "uikit/UIScrollView.h"
#include "uikit/UISlider.h"
#include "uikit/UIWindow.h"

using namespace UIKit;
using QuartzCore::CALayerChanges;

namespace {

// A view that counts its drawings.
class CountingView : public UIView {
  public:
    using UIView::UIView;
    // Counts instead of painting, so a test can tell a reused picture from a fresh drawing.
    void draw(const CGRect&) override { ++drawings; }
    int drawings = 0;
};

// A window of 200 by 200 points holding a box at (20, 20) with a label, a button with a shape layer, a
// slider and a scrolled list, and a hidden view.
class LayerChangeTest : public ::testing::Test {
  protected:
    // Builds everything anew, and the table test calls it again for each case. The first look
    // marks the whole window, so it is used up here and later looks tell only what a test changes.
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
        // At y 100 in a list 60 points tall, the row starts out of sight until the list is
        // scrolled.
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
        changes.reset();
        const auto first = changes.take(*window->layer());
        ASSERT_EQ(first.size(), 1u);
        EXPECT_EQ(first.front(), (CGRect{0, 0, 200, 200})) << "the whole window at the first look";
    }

    // The bounding box of what changed since the last look (zero when nothing did).
    CGRect changed() {
        // Looking uses up the marks, so a second call without a new change gives a zero rectangle.
        CGRect all;
        bool any = false;
        for (const auto& r : changes.take(*window->layer())) {
            // The first rectangle is taken as it is; a union with the default one could stretch
            // the box to the origin.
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
    CALayerChanges changes;
};

// Each case starts from a fresh tree, makes its change and compares the marked area with the place
// expected in window coordinates: the label at (10, 10) in the box at (20, 20) is at (30, 30).
// Where a repeat means the same value, the change is made again to see that nothing is marked.
TEST_F(LayerChangeTest, EveryChangeToWhatIsDrawnIsFoundAtItsPlaceAndTheSameValueAgainIsNoChange) {
    struct Case {
        std::string what;
        std::function<void()> change;
        CGRect covered;  // in the window
    };
    const std::vector<Case> cases{
        {"a label's text", [&] { label->setText("hai"); }, {30, 30, 80, 20}},
        {"a label's colour", [&] { label->setTextColor(UIColor::red()); }, {30, 30, 80, 20}},
        {"a label highlighted by its field", [&] { label->isHighlighted = true; }, {30, 30, 80, 20}},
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
             // Both the old place, y 30 to 50, and the new one, y 32 to 52, need drawing, hence a
             // height of 22.
             label->setFrame({10, 12, 80, 20});
         },
         {30, 30, 80, 22}},
        {"a view shown", [&] { hidden->setHidden(false); }, {140, 100, 30, 30}},
        {"a list scrolled",
         [&] {
             // Offset 90 brings the row to y 10 of the list; the list's visible area is expected,
             // not its 600 points of content.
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
        c.change();
        const CGRect found = changed();
        EXPECT_TRUE(found.contains(c.covered)) << "found " << found.origin.x << "," << found.origin.y << " "
                                               << found.size.width << "x" << found.size.height;
        EXPECT_LE(found.size.width * found.size.height, 2 * 160 * 160) << "not the whole window";
        // Asking for a display marks the button each time, and the other case adds one more view,
        // so neither can be repeated without a mark.
        if (c.what == "a display asked for" || c.what == "a view added")
            continue;
        c.change();
        EXPECT_TRUE(changes.take(*window->layer()).empty()) << "the same value again";
    }
}

TEST_F(LayerChangeTest, WhatCannotBeSeenIsNoChangeAndManyChangesComeAsTheirBounds) {
    inHidden->setText("không thấy");
    row->setBackgroundColor(UIColor::blue());  // below the list's 60 points
    EXPECT_TRUE(changes.take(*window->layer()).empty());

    for (int i = 0; i < 20; ++i)
        box->addSubview(make<UIView>(CGRect{i * 5.0, i * 5.0, 4, 4}));
    // Each square is a change of its own, yet one rectangle comes back. The last square ends at 95
    // + 4 = 99 in the box, so the bounds run from 20 to 119 in the window.
    const auto found = changes.take(*window->layer());
    ASSERT_EQ(found.size(), 1u);
    EXPECT_TRUE(found.front().contains(CGRect{20, 20, 99, 99}));

    // Another window is drawn whole.
    auto other = make<UIWindow>(CGRect{0, 0, 50, 50});
    // The same object has just looked at the first window; a different root layer has no earlier
    // state to compare with.
    EXPECT_EQ(changes.take(*other->layer()), std::vector<CGRect>{(CGRect{0, 0, 50, 50})});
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

    CALayerChanges::setRasterized(holder->layer(), true);
    EXPECT_EQ(window->snapshot(2)->rgba(), plain->rgba());
    EXPECT_EQ(CALayerChanges::picturesMade(*holder->layer()), 1);
    // Making the kept picture draws the view once; the next snapshot must add nothing.
    const int drawn = inner->drawings;
    EXPECT_EQ(drawn, drawnPlain + 1);
    window->snapshot(2);
    EXPECT_EQ(inner->drawings, drawn) << "the kept picture, not the views again";

    // A change beside it keeps the picture; one inside makes another.
    auto beside = make<UIView>(CGRect{0, 0, 5, 5});
    // A sibling of the holder, outside its layer's subtree, so the kept picture stays valid.
    window->addSubview(beside);
    beside->setBackgroundColor(UIColor::blue());
    window->snapshot(2);
    EXPECT_EQ(CALayerChanges::picturesMade(*holder->layer()), 1);
    inner->setBackgroundColor(UIColor::green());
    const auto changed = window->snapshot(2);
    EXPECT_EQ(CALayerChanges::picturesMade(*holder->layer()), 2);
    EXPECT_EQ(inner->drawings, drawn + 1);
    // A picture fits one scale: the third comes from 3 in place of 2, with no change in the tree.
    window->snapshot(3);
    EXPECT_EQ(CALayerChanges::picturesMade(*holder->layer()), 3) << "another scale";
    CALayerChanges::setRasterized(holder->layer(), false);
    // The picture taken while rasterized must equal a plain drawing of the same tree, now that
    // keeping is off.
    EXPECT_EQ(changed->rgba(), window->snapshot(2)->rgba());
}

// Rasterized layers made and let go one after another (a screen built again for each song) leave no
// kept picture behind: each goes after its layer, by the next look at the window.
TEST(RasterizedLayer, LetsItsPictureGoAfterTheLayer) {
    auto window = make<UIWindow>(CGRect{0, 0, 60, 60});
    CALayerChanges changes;
    changes.take(*window->layer());
    // The count is not tied to one window, so the test measures against what is there already.
    const std::size_t before = CALayerChanges::rasterizedCount();
    for (int i = 0; i < 40; ++i) {
        auto holder = make<UIView>(CGRect{10, 10, 40, 40});
        holder->setBackgroundColor(UIColor::white());
        window->addSubview(holder);
        CALayerChanges::setRasterized(holder->layer(), true);
        window->snapshot(2);
        ASSERT_EQ(CALayerChanges::picturesMade(*holder->layer()), 1);
        // Still one more than before on the last round, so the pictures of earlier rounds are gone
        // by now.
        EXPECT_EQ(CALayerChanges::rasterizedCount(), before + 1);
        // The window would otherwise keep the view and its layer alive past the end of the round.
        holder->removeFromSuperview();
    }
    // The last round has no later one to clear up after it, so this look does.
    changes.take(*window->layer());
    EXPECT_EQ(CALayerChanges::rasterizedCount(), before);
}

}  // namespace
