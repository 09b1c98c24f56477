/*
 * Tests the small value types that describe a presentation, size, centre position, presentation
 * type and transition type, and then what they lead to. Sizes and centres are first computed alone
 * from a parent size or context frame. The same values are then combined by presenting a sheet and
 * reading its frame. Last come the transition types, with the animation objects they create and
 * the choice a Presenter makes between them for showing and dismissing.
 */
#include <gtest/gtest.h>

#include "PresentationFixture.h"
#include "ui/CoverFromCornerAnimation.h"
#include "ui/CoverHorizontalAnimation.h"
#include "ui/CoverVerticalAnimation.h"
#include "ui/CoverVerticalFromTopAnimation.h"
#include "ui/CrossDissolveAnimation.h"
#include "ui/FlipHorizontalAnimation.h"
#include "uikit/UIScreen.h"

using namespace UIKit;
using lvt::Corner;
using lvt::ModalCenterPosition;
using lvt::ModalSize;
using lvt::PresentationType;
using lvt::Presenter;
using lvt::TransitionType;

namespace {

TEST(ModalSize, ValuesAlongEachAxis) {
    struct Case {
        const char* name;
        ModalSize size;
        CGSize parent;
        float width;
        float height;
    };
    // Fractions are cut off for fluid and half: 375 / 2 = 187.5 gives 187 and 667 / 2 = 333.5
    // gives 333. Custom and full sizes keep theirs. A side margin counts on both sides: 375 - 2 *
    // 20 = 335. In the last case the width of 400 is limited to 375 although the parent is only
    // 100 wide, so the limit does not come from the parent.
    const Case cases[] = {
        {"fluid 0.5", ModalSize::fluid(0.5f), {375, 667}, 187, 333},
        {"side margin 20", ModalSize::sideMargin(20), {375, 667}, 335, 627},
        {"custom 270.5", ModalSize::custom(270.5f), {375, 667}, 270.5f, 270.5f},
        {"default", ModalSize::defaultSize(), {375, 667}, 315, 440},
        {"half", ModalSize::half(), {375, 667}, 187, 333},
        {"full", ModalSize::full(), {375.5, 667.5}, 375.5f, 667.5f},
        {"portrait 400 x landscape 300", ModalSize::customOrientation(400, 300), {100, 100}, 375, 400},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.size.widthForParent(c.parent), c.width) << c.name;
        EXPECT_EQ(c.size.heightForParent(c.parent), c.height) << c.name;
    }
}

TEST(ModalSize, CustomOrientationFollowsTheDevice) {
    auto size = ModalSize::customOrientation(200, 300);
    struct Case {
        UIDeviceOrientation orientation;
        float expected;
    };
    // Only the two landscape orientations select the second value. A portrait one comes last, so
    // the shared device is not left in landscape, which would change customOrientation sizes in
    // tests that run later.
    for (auto c :
         {Case{UIDeviceOrientation::landscapeLeft, 300}, Case{UIDeviceOrientation::landscapeRight, 300},
          Case{UIDeviceOrientation::faceUp, 200}, Case{UIDeviceOrientation::unknown, 200},
          Case{UIDeviceOrientation::portraitUpsideDown, 200}}) {
        UIDevice::current().setOrientation(c.orientation);
        EXPECT_EQ(size.widthForParent({1000, 1000}), c.expected) << int(c.orientation);
    }
}

TEST(ModalCenterPosition, CentresInAContextFrame) {
    const CGRect context{10, 20, 375, 667};
    struct Case {
        const char* name;
        ModalCenterPosition position;
        std::optional<CGPoint> centre;
    };
    // With the context at (10, 20), the centre is x = 10 + 187.5 and y = 20 + 333.5. topCenter
    // lies one point above the quarter line, 20 + 166.75 - 1 = 185.75, and bottomCenter at three
    // quarters, 20 + 500.25 = 520.25. A custom centre is not shifted by the context's origin, and
    // customOrigin has no centre to give.
    const Case cases[] = {
        {"center", ModalCenterPosition::center(), CGPoint{197.5, 353.5}},
        {"topCenter", ModalCenterPosition::topCenter(), CGPoint{197.5, 185.75}},
        {"bottomCenter", ModalCenterPosition::bottomCenter(), CGPoint{197.5, 520.25}},
        {"custom", ModalCenterPosition::custom({5, 6}), CGPoint{5, 6}},
        {"customOrigin", ModalCenterPosition::customOrigin({5, 6}), std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.position.centerPoint(context), c.centre) << c.name;
}

TEST(ValueEquality, CasesAndCarriedValues) {
    EXPECT_EQ(ModalSize::custom(2), ModalSize::custom(2));
    EXPECT_NE(ModalSize::custom(2), ModalSize::fluid(2));
    EXPECT_NE(ModalSize::customOrientation(1, 2), ModalSize::customOrientation(1, 3));
    EXPECT_EQ(ModalSize::half(), ModalSize::half());
    EXPECT_EQ(ModalCenterPosition::customOrigin({1, 2}), ModalCenterPosition::customOrigin({1, 2}));
    // Equal numbers are not enough: a point used as an origin differs from the same point used as
    // a centre.
    EXPECT_NE(ModalCenterPosition::customOrigin({1, 2}), ModalCenterPosition::custom({1, 2}));
    // Two dynamic types compare equal whatever their centres, unlike the custom types below.
    EXPECT_EQ(PresentationType::dynamic(ModalCenterPosition::center()),
              PresentationType::dynamic(ModalCenterPosition::topCenter()));
    auto custom = [](ModalCenterPosition c) {
        return PresentationType::custom(ModalSize::full(), ModalSize::custom(250), c);
    };
    EXPECT_EQ(custom(ModalCenterPosition::center()), custom(ModalCenterPosition::center()));
    EXPECT_NE(custom(ModalCenterPosition::center()), custom(ModalCenterPosition::topCenter()));
    EXPECT_NE(PresentationType::popup(), PresentationType::alert());
    EXPECT_EQ(PresentationType::topHalf(), PresentationType::topHalf());
}

// Frames of the presented view in a 375 x 667 container, as the presentation controller lays it out.
class PresentedFrames : public lvt::testing::PresentationTest {};

TEST_F(PresentedFrames, EachPresentationTypeInTheWholeContainer) {
    struct Case {
        const char* name;
        PresentationType type;
        CGRect frame;
    };
    // Origins are the centre minus half the size and are not rounded: the popup has x = 187.5 -
    // 157.5 = 30 and y = 333.5 - 220 = 113.5. For topHalf the centre is at 165.75 and half the
    // height is 166.5, which gives y = -0.75. The last case names its origin, so no centre is
    // involved.
    const Case cases[] = {
        {"popup", PresentationType::popup(), {30, 113.5, 315, 440}},
        {"alert", PresentationType::alert(), {52.5, 243.5, 270, 180}},
        {"topHalf", PresentationType::topHalf(), {0, -0.75, 375, 333}},
        {"bottomHalf", PresentationType::bottomHalf(), {0, 333.75, 375, 333}},
        {"fullScreen", PresentationType::fullScreen(), {0, 0, 375, 667}},
        {"bottom sheet of 250",
         PresentationType::custom(ModalSize::full(), ModalSize::custom(250),
                                  ModalCenterPosition::customOrigin({0, 417})),
         {0, 417, 375, 250}},
    };
    for (const auto& c : cases) {
        SetUp();
        present(Presenter::create(c.type), false);
        EXPECT_EQ(sheet->view()->frame(), c.frame) << c.name;
        // The centre is checked besides the frame, since both must describe the same placement.
        EXPECT_EQ(sheet->view()->center().y, c.frame.origin.y + c.frame.size.height / 2) << c.name;
    }
}

TEST_F(PresentedFrames, DynamicTakesTheFittingSizeAndAContextFrameBoundsTheLayout) {
    // Reports a fixed fitting size with fractions, which the dynamic type has to take over
    // unrounded: x = 187.5 - 100.125 = 87.375 and y = 333.5 - 50.25 = 283.25.
    struct Fitting : UIView {
        CGSize systemLayoutSizeFitting(CGSize) const override { return {200.25, 100.5}; }
    };
    sheet->setView(make<Fitting>());
    present(Presenter::create(PresentationType::dynamic(ModalCenterPosition::center())), false);
    EXPECT_EQ(sheet->view()->frame(), (CGRect{87.375, 283.25, 200.25, 100.5}));
    sheet->dismiss(false);

    auto presenter = Presenter::create(PresentationType::bottomHalf());
    presenter->contextFrameForPresentation = CGRect{0, 100, 375, 400};
    // A new controller, because the earlier one still has the Fitting view.
    sheet = make<UIViewController>();
    present(presenter, false);
    // Half of the context's height of 400 is 200, and the lower half starts at y = 100 + 200 =
    // 300.
    EXPECT_EQ(sheet->view()->frame(), (CGRect{0, 300, 375, 200}));
    // The chrome is confined to the context frame, while the background view still covers the
    // whole container.
    EXPECT_EQ(controller()->chromeView()->frame(), (CGRect{0, 100, 375, 400}));
    EXPECT_EQ(controller()->backgroundView()->frame(), (CGRect{0, 0, 375, 667}));
}

TEST(TransitionType, EachCaseGivesItsAnimation) {
    struct Case {
        const char* name;
        TransitionType type;
        CGRect start;  // of a 100 x 50 view at (10, 20) in a 375 x 667 container
    };
    // To the left and above, the view starts just outside the edge: x = 0 - 100, y = 0 - 50. To
    // the right and below it starts its own size beyond the edge: x = 375 + 100 = 475, y = 667 +
    // 50 = 717. Corner transitions combine one shift on each axis.
    const Case cases[] = {
        {"coverVertical", TransitionType::coverVertical(), {10, 717, 100, 50}},
        {"coverVerticalFromTop", TransitionType::coverVerticalFromTop(), {10, -50, 100, 50}},
        {"fromRight", TransitionType::coverHorizontalFromRight(), {475, 20, 100, 50}},
        {"fromLeft", TransitionType::coverHorizontalFromLeft(), {-100, 20, 100, 50}},
        {"topLeft", TransitionType::coverFromCorner(Corner::topLeft), {-100, -50, 100, 50}},
        {"topRight", TransitionType::coverFromCorner(Corner::topRight), {475, -50, 100, 50}},
        {"bottomLeft", TransitionType::coverFromCorner(Corner::bottomLeft), {-100, 717, 100, 50}},
        {"bottomRight", TransitionType::coverFromCorner(Corner::bottomRight), {475, 717, 100, 50}},
    };
    for (const auto& c : cases) {
        auto a = c.type.animation();
        ASSERT_TRUE(a) << c.name;
        // No context is needed for the duration, which comes from the animation's options.
        EXPECT_EQ(a->transitionDuration(nullptr), 0.4) << c.name;
        EXPECT_EQ(a->startFrame({0, 0, 375, 667}, {10, 20, 100, 50}), c.start) << c.name;
        EXPECT_NE(a, c.type.animation()) << c.name << ": a new object each time";
    }
    EXPECT_TRUE(
        std::dynamic_pointer_cast<lvt::CoverVerticalAnimation>(TransitionType::coverVertical().animation()));
    EXPECT_TRUE(
        std::dynamic_pointer_cast<lvt::CrossDissolveAnimation>(TransitionType::crossDissolve().animation()));
    EXPECT_TRUE(std::dynamic_pointer_cast<lvt::FlipHorizontalAnimation>(
        TransitionType::flipHorizontal().animation()));
    // A custom transition is the exception to new objects: it hands back the very animation it was
    // given, so that object's options, here 0.5 s, apply.
    auto own = std::make_shared<lvt::CoverVerticalAnimation>(lvt::AnimationOptions::spring(0.5, 0, 0.8, 1));
    EXPECT_EQ(TransitionType::custom(own).animation(), own);
    EXPECT_EQ(own->transitionDuration(nullptr), 0.5);
}

TEST(PresenterTransitions, ChoiceOfTheAnimationObjects) {
    struct Case {
        const char* name;
        PresentationType type;
        std::optional<TransitionType> present;
        std::optional<TransitionType> dismiss;
        // References, because std::type_info cannot be copied; the objects that typeid yields last
        // until the program ends.
        const std::type_info& presenting;
        const std::type_info& dismissing;
    };
    // With nothing set, the presentation type decides, and topHalf comes from above. A transition
    // set alone serves both ways, whereas a dismissal set alone leaves the way in at its default.
    // When both are set, each way uses its own.
    const Case cases[] = {
        {"bottomHalf, nothing set", PresentationType::bottomHalf(), std::nullopt, std::nullopt,
         typeid(lvt::CoverVerticalAnimation), typeid(lvt::CoverVerticalAnimation)},
        {"topHalf, nothing set", PresentationType::topHalf(), std::nullopt, std::nullopt,
         typeid(lvt::CoverVerticalFromTopAnimation), typeid(lvt::CoverVerticalFromTopAnimation)},
        {"only the transition", PresentationType::popup(), TransitionType::crossDissolve(), std::nullopt,
         typeid(lvt::CrossDissolveAnimation), typeid(lvt::CrossDissolveAnimation)},
        {"only the dismissal", PresentationType::popup(), std::nullopt, TransitionType::flipHorizontal(),
         typeid(lvt::CoverVerticalAnimation), typeid(lvt::FlipHorizontalAnimation)},
        {"both", PresentationType::topHalf(), TransitionType::coverHorizontalFromLeft(),
         TransitionType::crossDissolve(), typeid(lvt::CoverHorizontalAnimation),
         typeid(lvt::CrossDissolveAnimation)},
    };
    for (const auto& c : cases) {
        auto p = Presenter::create(c.type);
        p->transitionType = c.present;
        p->dismissTransitionType = c.dismiss;
        // The null controllers show that the choice rests on the presenter's own fields alone.
        auto in = p->animationControllerForPresented(nullptr, nullptr, nullptr);
        auto out = p->animationControllerForDismissed(nullptr);
        ASSERT_TRUE(in && out) << c.name;
        // typeid on the object compares the exact class, where a dynamic cast would also accept a
        // derived one.
        EXPECT_EQ(typeid(*in), c.presenting) << c.name;
        EXPECT_EQ(typeid(*out), c.dismissing) << c.name;
    }
}

}  // namespace
