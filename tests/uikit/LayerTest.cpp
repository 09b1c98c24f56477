/*
 * Checks layers and paths mostly through their getters, without a window. It covers layer
 * defaults, how a view passes its properties on to its layer, and how a view subclass picks
 * another layer class. The gradient is first evaluated in unit coordinates, then rendered through
 * an image context that must be begun before and ended after the drawing. Sublayer moves,
 * transform equality and path geometry follow.
 */
#include <gtest/gtest.h>

#include "quartzcore/CALayer.h"
#include "uikit/UIBezierPath.h"
#include "uikit/UIGraphics.h"
#include "uikit/UIImage.h"
#include "uikit/UIView.h"

using namespace UIKit;
using CoreGraphics::CGColor;

TEST(Layer, DefaultsAndViewMirroring) {
    auto layer = QuartzCore::CALayer::layer();
    EXPECT_EQ(layer->borderColor(), (CGColor{0, 0, 0, 1}));
    EXPECT_EQ(layer->shadowColor(), (CGColor{0, 0, 0, 1}));
    EXPECT_EQ(layer->shadowOpacity(), 0);
    EXPECT_EQ(layer->shadowOffset(), (CGSize{0, -3}));
    EXPECT_EQ(layer->shadowRadius(), 3);
    EXPECT_EQ(layer->contentsScale(), 1);
    layer->setBorderColor(std::nullopt);
    EXPECT_FALSE(layer->borderColor());

    auto view = make<UIView>(CGRect{10, 20, 30, 40});
    view->setBackgroundColor(UIColor::red());
    view->setClipsToBounds(true);
    EXPECT_EQ(view->layer()->frame(), (CGRect{10, 20, 30, 40}));
    EXPECT_EQ(view->layer()->backgroundColor(), UIColor::red().cgColor());
    EXPECT_TRUE(view->layer()->masksToBounds());
    // What is set on the layer itself stays until the view sets that property.
    view->layer()->setBackgroundColor(CGColor{0, 0, 1, 1});
    view->layer()->setTransform(QuartzCore::CATransform3DMakeScale(2, 2, 1));
    view->setFrame({0, 0, 50, 50});
    view->setAlpha(0.5);
    EXPECT_EQ(view->layer()->backgroundColor(), (CGColor{0, 0, 1, 1}));
    EXPECT_EQ(view->layer()->transform(), QuartzCore::CATransform3DMakeScale(2, 2, 1));
    EXPECT_EQ(view->layer()->opacity(), 0.5f);
}

TEST(Layer, ViewsCanChooseTheirLayerClass) {
    struct GradientView : UIView {
        std::shared_ptr<QuartzCore::CALayer> makeLayer() const override {
            return QuartzCore::CAGradientLayer::layer();
        }
    };
    // The override can only take effect if makeLayer is called once the object is complete; called
    // from the UIView constructor, virtual dispatch would pick the base version.
    auto view = make<GradientView>();
    EXPECT_TRUE(std::dynamic_pointer_cast<QuartzCore::CAGradientLayer>(view->layer()));
}

TEST(Layer, GradientInterpolatesAlongItsLineAndRendersIntoAnImage) {
    auto g = QuartzCore::CAGradientLayer::layer();
    EXPECT_EQ(g->colorAt({0.5, 0.5}), (CGColor{0, 0, 0, 0})) << "no colours: clear";
    g->setColors({{1, 0, 0, 1}, {0, 0, 1, 1}});
    // With no points set, the line runs from y 0 to y 1 and x plays no part: at y 0.5 the mix is
    // {0.5, 0, 0.5, 1}.
    EXPECT_EQ(g->colorAt({0.9, 0}), (CGColor{1, 0, 0, 1}));
    EXPECT_EQ(g->colorAt({0.1, 0.5}), (CGColor{0.5, 0, 0.5, 1}));
    EXPECT_EQ(g->colorAt({0, 2}), (CGColor{0, 0, 1, 1})) << "clamped past the end";
    g->setStartPoint({0, 0.5});
    g->setEndPoint({1, 0.5});
    g->setFrame({0, 0, 10, 4});

    UIGraphicsBeginImageContextWithOptions({10, 4}, false, 1);
    g->render(*UIGraphicsGetCurrentContext());
    auto image = UIGraphicsGetImageFromCurrentImageContext();
    UIGraphicsEndImageContext();
    // Pixel 0 of 10 has its centre at 0.05 of the line, so its red is about 0.95; pixel 9 mirrors
    // that for blue.
    auto left = image->cgImage()->pixel(0, 2), right = image->cgImage()->pixel(9, 2);
    EXPECT_GT(left.red, 0.9);
    EXPECT_GT(right.blue, 0.9);
    EXPECT_EQ(left.alpha, 1);
}

TEST(Layer, SublayersReparentAndTransformsCompareWithinTolerance) {
    auto a = QuartzCore::CALayer::layer(), b = QuartzCore::CALayer::layer(), s = QuartzCore::CALayer::layer();
    a->addSublayer(s);
    // The second add has to detach s from a, as a layer has a single superlayer.
    b->addSublayer(s);
    EXPECT_TRUE(a->sublayers().empty());
    EXPECT_EQ(s->superlayer(), b);
    using namespace QuartzCore;
    auto t = CATransform3DMakeScale(2, 2, 1);
    EXPECT_EQ(CATransform3DRotate(t, 1.0, 0, 0, 0), t) << "a zero axis changes nothing";
    // The sine of a floating-point full turn is tiny but not zero, so this equality needs the
    // tolerance.
    auto turned = CATransform3DRotate(CATransform3DIdentity, M_PI * 2, 0, 0, 1);
    EXPECT_EQ(turned, CATransform3DIdentity);
}

TEST(BezierPath, RoundedRectRadiusIsClampedAndElementsAreInspectable) {
    // The radius is limited to half the shorter side: min(50, 40 / 2, 20 / 2) is 10.
    auto p = UIBezierPath::withRoundedRect({0, 0, 40, 20}, 50);
    ASSERT_EQ(p->cgPath().elements.size(), 1u);
    EXPECT_EQ(p->cgPath().elements[0].radius, 10);
    UIBezierPath line;
    line.moveTo({0, 0});
    line.addLineTo({10, 5});
    EXPECT_EQ(line.bounds(), (CGRect{0, 0, 10, 5}));
}
