/*
 * Checks a set of small UIKit subclasses: labels that pad or align their text, a two-colour
 * gradient view, a slider, a progress bar, a navigation bar and an action sheet cell. The views
 * are made directly and asked for their rectangles, layers or transforms. The navigation bar keeps
 * its offset and height in state shared by its instances, so its tests depend on which bar is made
 * first.
 */
#include <gtest/gtest.h>

#include "WindowFixture.h"
#include "ui/ButtonPopupCollectionViewCell.h"
#include "ui/CustomProgress.h"
#include "ui/CustomSlider.h"
#include "ui/CustomUINavigationBar.h"
#include "ui/GradientView.h"
#include "ui/PaddingLabel.h"
#include "ui/VerticalAlignLabel.h"

namespace lvt {
namespace {

using namespace UIKit;

class LabelsAndBarsTest : public testing::WindowTest {};

TEST_F(LabelsAndBarsTest, PaddingLabelGrowsByItsInsetsAndDrawsInsideThem) {
    auto label = make<PaddingLabel>(CGRect{0, 0, 200, 60});
    label->setText("Lyravontel");
    // The qualified call skips the override and gives the size of the bare text, to which the
    // insets add 8 + 8 and 4 + 4.
    const CGSize natural = label->UILabel::intrinsicContentSize();
    label->topInset = 4;
    label->bottomInset = 4;
    label->leftInset = 8;
    label->rightInset = 8;
    EXPECT_EQ(label->intrinsicContentSize(), (CGSize{natural.width + 16, natural.height + 8}));
    label->drawText(label->bounds());
    EXPECT_GE(label->lastDrawnTextRect().origin.x, 8);
    EXPECT_LE(label->lastDrawnTextRect().maxX(), 192);
}

TEST_F(LabelsAndBarsTest, VerticalAlignLabelPlacesItsText) {
    struct Case {
        VerticalAlignLabel::VerticalAlignment alignment;
        UIUserInterfaceLayoutDirection direction;
        CGFloat y;
        bool atRight;
    };
    const auto ltr = UIUserInterfaceLayoutDirection::leftToRight;
    for (const Case& c : {Case{VerticalAlignLabel::VerticalAlignment::top, ltr, 0, false},
                          Case{VerticalAlignLabel::VerticalAlignment::middle, ltr, 0.5, false},
                          Case{VerticalAlignLabel::VerticalAlignment::bottom, ltr, 1, false},
                          Case{VerticalAlignLabel::VerticalAlignment::bottom,
                               UIUserInterfaceLayoutDirection::rightToLeft, 1, true}}) {
        UIView::setUserInterfaceLayoutDirection(c.direction);
        auto label = make<VerticalAlignLabel>(CGRect{0, 0, 200, 60});
        label->setText("Một dòng");
        label->verticalAlignment = c.alignment;
        const CGRect r = label->textRect(label->bounds(), 1);
        // The factor shares out the free height: 0 puts the text at the top, 0.5 in the middle and
        // 1 at the bottom.
        EXPECT_DOUBLE_EQ(r.origin.y, c.y * (60 - r.size.height));
        EXPECT_DOUBLE_EQ(r.origin.x, c.atRight ? 200 - r.size.width : 0);
        label->drawText(label->bounds());
        EXPECT_DOUBLE_EQ(label->lastDrawnTextRect().origin.y, r.origin.y);
    }
    // The direction is global to UIView; without this, later tests would lay out right to left.
    UIView::setUserInterfaceLayoutDirection(ltr);
}

TEST_F(LabelsAndBarsTest, GradientRunsTopToBottomOrLeftToRight) {
    auto view = make<GradientView>(CGRect{0, 0, 100, 100});
    view->setHorizontal(false);
    view->setFirstColor(UIColor::red());
    view->setSecondColor(UIColor::blue());
    // Fetched once and read again after the switch to horizontal, so the view has to update this
    // layer in place.
    auto layer = view->gradientLayer();
    EXPECT_EQ(layer->colorAt({0.5, 0}), UIColor::red().cgColor());
    EXPECT_EQ(layer->colorAt({0.5, 1}), UIColor::blue().cgColor());
    view->setHorizontal(true);
    EXPECT_EQ(layer->startPoint(), (CGPoint{0, 0.5}));
    EXPECT_EQ(layer->endPoint(), (CGPoint{1, 0.5}));
    EXPECT_EQ(layer->colorAt({0, 0.5}), UIColor::red().cgColor());
    EXPECT_EQ(layer->colorAt({1, 0.5}), UIColor::blue().cgColor());
}

TEST_F(LabelsAndBarsTest, SliderTrackIsSixPointsThick) {
    // Heights below and above a usual slider's show that the track does not depend on the bounds.
    for (CGFloat height : {10.0, 31.0, 80.0}) {
        auto slider = make<CustomSlider>();
        slider->setFrame({0, 0, 200, height});
        EXPECT_DOUBLE_EQ(slider->trackRect(slider->bounds()).size.height, 6);
        EXPECT_EQ(slider->maximumTrackTintColor, UIColor::clear());
        EXPECT_TRUE(slider->isContinuous);
    }
}

TEST_F(LabelsAndBarsTest, ProgressIsThreeTimesThickWithRoundedEnds) {
    auto bar = make<CustomProgress>();
    EXPECT_EQ(bar->transform(), CGAffineTransform::makeScale(1, 3));
    EXPECT_DOUBLE_EQ(bar->layer()->cornerRadius(), 2);
    EXPECT_TRUE(bar->clipsToBounds());
    // Only the bar made without a frame is stretched; one made with a frame keeps its own
    // thickness.
    EXPECT_TRUE(make<CustomProgress>(CGRect{0, 0, 100, 2})->transform().isIdentity());
}

TEST_F(LabelsAndBarsTest, NavigationBarOffsetFixedByTheFirstBarByFrame) {
    auto bar = make<CustomUINavigationBar>(CGRect{0, 0, 375, 64});
    // The offset is the bar's height beyond 44 points, 64 - 44 = 20, and the bar is moved up by
    // half of it.
    EXPECT_DOUBLE_EQ(CustomUINavigationBar::heightOffset(), 20);
    EXPECT_EQ(bar->transform(), CGAffineTransform::makeTranslation(0, -10));
    bar->layoutIfNeeded();
    // A second pass must give the same background frame, y -10 and height 64 + 20 = 84; a shift
    // that added up on each layout would show here.
    bar->setNeedsLayout();
    bar->layoutIfNeeded();
    // Keeps the test from passing when no subview has the background's class name.
    bool found = false;
    for (const auto& sub : bar->subviews())
        if (sub->className() == "_UIBarBackground") {
            found = true;
            EXPECT_DOUBLE_EQ(sub->frame().origin.y, -10);
            EXPECT_DOUBLE_EQ(sub->frame().size.height, 84);
        }
    EXPECT_TRUE(found);
    // The offset stays as the first bar fixed it, so a height of 80 does not change the shift, but
    // the stored height follows the latest bar made by frame.
    auto later = make<CustomUINavigationBar>(CGRect{0, 0, 375, 80});
    EXPECT_EQ(later->transform(), CGAffineTransform::makeTranslation(0, -10));
    EXPECT_DOUBLE_EQ(CustomUINavigationBar::navigationBarHeight(), 80);
}

TEST_F(LabelsAndBarsTest, NavigationBarFromAnInterfaceFileFirstUsesHeight50) {
    // Needs the shared offset to be unset when the test starts. The height counts as 50 here, so
    // the offset is 50 - 44 = 6 and the shift 3, which the later 64-point bar has to take over.
    auto fromFile = make<CustomUINavigationBar>(NSCoder{});
    EXPECT_EQ(fromFile->transform(), CGAffineTransform::makeTranslation(0, -3));
    auto byFrame = make<CustomUINavigationBar>(CGRect{0, 0, 375, 64});
    EXPECT_EQ(byFrame->transform(), CGAffineTransform::makeTranslation(0, -3));
    EXPECT_DOUBLE_EQ(CustomUINavigationBar::navigationBarHeight(), 64);
}

TEST_F(LabelsAndBarsTest, ActionSheetCellShowsIconAndName) {
    auto icon = UIImage::filled({24, 24}, UIColor::red());
    // The cell is given only the icon's name, so the image has to be registered under it before
    // configure runs.
    UIImage::registerNamed("ic_like", icon);
    auto cell = make<ButtonPopupCollectionViewCell>(CGRect{0, 0, 80, 80});
    auto image = make<UIImageView>();
    auto label = make<UILabel>();
    cell->imageButton = image;
    cell->lblButtonName = label;
    cell->configure(ButtonPopupEntity("ic_like", "Yêu thích", ButtonFuntion::btnLike));
    EXPECT_EQ(image->image(), icon);
    EXPECT_EQ(label->text(), "Yêu thích");
}

}  // namespace
}  // namespace lvt
