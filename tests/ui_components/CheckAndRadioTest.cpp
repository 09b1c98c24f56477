/*
 * Checks how the check box and the two kinds of radio button turn bounds, colours and state into
 * layers or images, and how touches change the check box. Most tests read paths and colours
 * straight from the shape layers, while the image radio test samples pixels of the generated
 * picture. A new colour or state has to show at once; a new frame reaches the paths on the next
 * layout.
 */
#include <gtest/gtest.h>

#include "WindowFixture.h"
#include "ui/CheckboxButton.h"
#include "ui/ImageRadioButton.h"
#include "ui/RadioButton.h"
#include "uikit/UITouchInjection.h"

namespace lvt {
namespace {

using namespace UIKit;
using CoreGraphics::CGPathElement;

class CheckAndRadioTest : public testing::WindowTest {};

TEST_F(CheckAndRadioTest, CheckBoxGeometryOnAWideControl) {
    auto box = make<CheckboxButton>(CGRect{0, 0, 30, 20});
    // The box is a centred square of the shorter side less 1 point at each edge: 20 - 2 = 18, x =
    // (30 - 18) / 2 = 6 and y = 1.
    EXPECT_EQ(box->containerFrame(), (CGRect{6, 1, 18, 18}));
    auto container = box->containerLayer()->path()->elements;
    ASSERT_EQ(container.size(), 1u);
    EXPECT_EQ(container[0].kind, CGPathElement::Kind::rect);
    // The check is laid out on a 33-unit grid scaled to the container inset by another point, 18 -
    // 2 = 16 wide with its origin at (7, 2). Its first point (7, 18) thus lands at x = 7 + 7 * 16
    // / 33, about 10.39.
    const double u = 16.0 / 33;
    auto check = box->checkLayer()->path()->elements;
    ASSERT_EQ(check.size(), 3u);
    EXPECT_DOUBLE_EQ(check[0].point.x, 7 + 7 * u);
    EXPECT_DOUBLE_EQ(check[0].point.y, 2 + 18 * u);
    EXPECT_DOUBLE_EQ(check[2].point.x, 7 + 27 * u);
    EXPECT_DOUBLE_EQ(check[2].point.y, 2 + 10 * u);
    box->setCircular(true);
    EXPECT_EQ(box->containerLayer()->path()->elements[0].kind, CGPathElement::Kind::ellipse);
    // The check mark is drawn above the box.
    const auto& sublayers = box->layer()->sublayers();
    // Has to stop the test on failure, since the unsigned size() - 2 below would wrap around.
    ASSERT_GE(sublayers.size(), 2u);
    EXPECT_EQ(sublayers[sublayers.size() - 2], box->containerLayer());
    EXPECT_EQ(sublayers.back(), box->checkLayer());
}

TEST_F(CheckAndRadioTest, CheckBoxColours) {
    auto box = make<CheckboxButton>(CGRect{0, 0, 30, 30});
    box->setContainerColor(UIColor::blue());
    box->setCheckColor(UIColor::white());
    EXPECT_EQ(box->checkLayer()->strokeColor(), UIColor::clear().cgColor());
    box->setOn(true);
    // Switching on colours only the mark; the container stays clear until filling is asked for,
    // which then takes effect without another toggle.
    EXPECT_EQ(box->containerLayer()->fillColor(), UIColor::clear().cgColor());
    EXPECT_EQ(box->checkLayer()->strokeColor(), UIColor::white().cgColor());
    box->setContainerFillsOnToggleOn(true);
    EXPECT_EQ(box->containerLayer()->fillColor(), UIColor::blue().cgColor());
    box->setOn(false);
    EXPECT_EQ(box->containerLayer()->fillColor(), UIColor::clear().cgColor());
    EXPECT_EQ(box->checkLayer()->strokeColor(), UIColor::clear().cgColor());
    EXPECT_EQ(box->containerLayer()->strokeColor(), UIColor::blue().cgColor());
}

TEST_F(CheckAndRadioTest, TouchEndingWithinTheGrownBoundsToggles) {
    auto box = make<CheckboxButton>(CGRect{100, 100, 30, 30});
    root->view()->addSubview(box);
    int changes = 0;
    box->addAction([&](UIControl&, const UIEvent*) { ++changes; }, UIControlEventValueChanged);
    // The centre is at x 115 and the right edge at 130, so the two drags end at 208.5 and 211:
    // 78.5 points out still toggles, 81 points out does not.
    const CGPoint centre = TouchInjector::centerInWindow(box);
    // Ends 79 points beyond the right edge, then 81.
    ASSERT_TRUE(TouchInjector::pan(centre, {{15 + 79 - 0.5, 0}}));
    EXPECT_TRUE(box->on());
    EXPECT_EQ(changes, 1);
    ASSERT_TRUE(TouchInjector::pan(centre, {{15 + 81, 0}}));
    EXPECT_TRUE(box->on());
    EXPECT_EQ(changes, 1);
    ASSERT_TRUE(TouchInjector::tap(box));
    EXPECT_FALSE(box->on());
    EXPECT_EQ(changes, 2);
    // Set in code: no event.
    box->setOn(true);
    EXPECT_EQ(changes, 2);
}

TEST_F(CheckAndRadioTest, CheckBoxFollowsItsBoundsOnLayout) {
    auto box = make<CheckboxButton>(CGRect{0, 0, 20, 20});
    box->setFrame({0, 0, 40, 40});
    box->layoutIfNeeded();
    EXPECT_EQ(box->containerLayer()->path()->elements[0].rect, (CGRect{1, 1, 38, 38}));
}

TEST_F(CheckAndRadioTest, RadioRingAndDot) {
    auto radio = make<RadioButton>(CGRect{0, 0, 24, 24});
    radio->layoutIfNeeded();
    auto ring = radio->outerCircleLayer()->path()->elements.at(0);
    // A stroke is centred on its path, so the 3-point line needs an inset of 1.5 to stay inside
    // the 24-point bounds. It covers 0 to 3, which leaves a 3-point gap before the dot at 6.
    EXPECT_EQ(ring.rect, (CGRect{1.5, 1.5, 21, 21}));
    EXPECT_DOUBLE_EQ(ring.radius, 10.5);
    EXPECT_DOUBLE_EQ(radio->outerCircleLayer()->lineWidth(), 3);
    auto dot = radio->innerCircleLayer()->path()->elements.at(0);
    EXPECT_EQ(dot.rect, (CGRect{6, 6, 12, 12}));
    EXPECT_DOUBLE_EQ(dot.radius, 6);
    EXPECT_EQ(radio->innerCircleLayer()->fillColor(), UIColor::clear().cgColor());
    radio->setSelected(true);
    EXPECT_EQ(radio->innerCircleLayer()->fillColor(), UIColor::green().cgColor());
    radio->setInnerCircleCircleColor(UIColor::red());
    EXPECT_EQ(radio->innerCircleLayer()->fillColor(), UIColor::red().cgColor());
    radio->setOuterCircleColor(UIColor::blue());
    EXPECT_EQ(radio->outerCircleLayer()->strokeColor(), UIColor::blue().cgColor());
    radio->setSelected(false);
    EXPECT_EQ(radio->innerCircleLayer()->fillColor(), UIColor::clear().cgColor());
}

TEST_F(CheckAndRadioTest, ImageRadioGroupDrawsTheSelectedButtonFilled) {
    ImageRadioButtonsController group;
    group.radioSize = 20;
    // Both ends are red so that the centre pixel has one exact expected colour wherever it falls
    // in the gradient.
    group.startGradColorForSelected = UIColor::red();
    group.endGradColorForSelected = UIColor::red();
    for (long tag : {1, 2}) {
        auto b = make<ImageRadioButton>(CGRect{0, 0, 100, 40});
        b->setTag(tag);
        group.radioButtons.push_back(b);
    }
    auto centrePixel = [](const ImageRadioButton& b) {
        auto img = b._imageView->image()->cgImage();
        return img->pixel(img->width() / 2, img->height() / 2);
    };
    group.selectedIndex = 9;  // matches no tag: all unselected
    group.updateButtons();
    for (const auto& b : group.radioButtons) {
        ASSERT_TRUE(b->_imageView);
        EXPECT_EQ(b->_imageView->frame(), (CGRect{0, 0, 40, 40}));  // 20 points at scale 2, drawn at 1
        EXPECT_DOUBLE_EQ(b->titleEdgeInsets.left, 50);
        EXPECT_DOUBLE_EQ(centrePixel(*b).alpha, 0);
    }
    group.select(*group.radioButtons[1]);
    // The selection is the button's tag, not its position: the button at position 1 has tag 2.
    EXPECT_EQ(group.selectedIndex, 2);
    EXPECT_EQ(centrePixel(*group.radioButtons[1]), UIColor::red().cgColor());
    EXPECT_DOUBLE_EQ(centrePixel(*group.radioButtons[0]).alpha, 0);
}

}  // namespace
}  // namespace lvt
